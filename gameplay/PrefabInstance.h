#pragma once
// A placeholder through which a level places a copy of a template, with per-placement settings.
// When enabled it places the copy under itself at local position 0 (from the object pool when
// there is one, else a new instance), pushes its rate factor and start delay into the copy, and
// lets a derived kind apply its own settings (ApplyDefaults). When disabled the copy goes back to
// the pool or is destroyed.
#include "platform/Component.h"
#include "platform/Prefab.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"

namespace cc {

class GameObject;

class PrefabInstance : public Component {
  public:
    // --- Fields, in declaration order.
    TemplateRef prefab;        // what to place
    float DtModifier = 1;      // rate factor pushed into the placed copy
    float StartDelay = 0;      // start delay pushed into the placed copy's movers
    Ref<GameObject> instance;  // the placed copy
    bool m_isPooler = false;   // the copy came from the object pool

    static void Fields(FieldList<PrefabInstance>& f) { AddPrefabInstanceFields(f); }
    template <class T>
    static void AddPrefabInstanceFields(FieldList<T>& f) {
        f.template add<TemplateRef>("prefab", &T::prefab);
        f.template add<float>("DtModifier", &T::DtModifier);
        f.template add<float>("StartDelay", &T::StartDelay);
        f.template add<Ref<GameObject>>("instance", &T::instance);
        f.template add<bool>("m_isPooler", &T::m_isPooler);
    }

    // A placed copy exists.
    bool HasInstance() const { return static_cast<bool>(instance); }

    // Settings of a derived kind, applied to a newly placed copy.
    virtual void ApplyDefaults() {}

    // Writes `dtModifier` into this placeholder and every time-scaled component of its copy
    // (active ones), and on into nested placeholders.
    void PushDtModifier(float dtModifier);
    // Writes `startDelay` into this placeholder and every mover of its copy (active ones), and
    // on into nested placeholders.
    void PushStartDelay(float startDelay);

    void OnEnable() override;
    void OnDisable() override;

  private:
    // A new copy: from the pool when there is one, else a new instance; none without a template.
    GameObject* MakeCopy();
};

}  // namespace cc
