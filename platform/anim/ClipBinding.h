#pragma once
// A clip's channels bound to the objects and component fields they drive
// below one animator's object. Targets that are missing are skipped; targets
// destroyed later read as none and are skipped too. Fields are written through
// their typed setters, found once when the clip is bound; binding again reuses
// the storage of earlier bindings, so steady play allocates nothing here.
#include <functional>
#include <memory>
#include <vector>

#include "platform/Ref.h"
#include "platform/anim/AnimationClip.h"

namespace cc {

class GameObject;
class Component;
struct FieldInfo;

class ClipBinding {
  public:
    // Binds `clip` (may be null: binds nothing) below `root`.
    void bind(const std::shared_ptr<const AnimationClip>& clip, GameObject& root);
    void clear();
    // Makes room for binding `clip` later without allocating (target slots and their channel
    // lists). Called for every state of a controller when it is set.
    void reserveFor(const AnimationClip& clip);
    const AnimationClip* clip() const { return clip_.get(); }

    // Writes every channel's value at clip time `t`. Active flags are written
    // last; the caller must re-check its own state afterwards, since switching
    // an object off may disable the animator.
    void apply(float t) const;

  private:
    using Setter = std::function<void(Component&, int, float)>;
    struct TransformTarget {
        Ref<GameObject> object;
        std::vector<const ClipChannel*> channels;
    };
    struct FieldTarget {
        Ref<Component> component;
        const Setter* set = nullptr;
        std::vector<const ClipChannel*> channels;
    };
    struct ActiveTarget {
        Ref<GameObject> object;
        const ClipChannel* channel = nullptr;
    };
    void applyTransform(const TransformTarget& target, float t) const;
    void applyField(const FieldTarget& target, float t) const;

    // Targets in use come first; the rest are kept for the next binding.
    template <class Target>
    static Target& next(std::vector<Target>& v, size_t& used);
    template <class Target>
    static void reserveSlots(std::vector<Target>& v, size_t targets, size_t channels);

    std::shared_ptr<const AnimationClip> clip_;
    std::vector<TransformTarget> transforms_;
    std::vector<FieldTarget> fields_;
    std::vector<ActiveTarget> actives_;
    size_t transformCount_ = 0, fieldCount_ = 0, activeCount_ = 0;
};

}  // namespace cc
