#pragma once
// A scene object: name, tag, active flag, transform hierarchy and components.
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace cc {

class World;

class GameObject : public Lifetime {
  public:
    GameObject(World& world, std::string name);
    ~GameObject() override;

    World& world() const { return *world_; }
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool compareTag(const std::string& t) const { return tag_ == t; }
    std::uint64_t creationId() const { return creationId_; }

    // Active state. Deactivating an object silences everything below it.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool on);
    // Set by Destroy(); the object is still reachable until the end of the frame.
    bool destroying() const { return destroying_; }

    // Kept across scene loads (roots only; children follow their root).
    bool keepAlive() const { return keepAlive_; }
    void setKeepAlive(bool on) { keepAlive_ = on; }

    // --- Transform. Rotation is in degrees about the screen axis (z); x and y
    // angles are kept for 3D-looking content but do not affect the 2D layout.
    Vec3 localPosition() const { return localPos_; }
    void setLocalPosition(Vec3 p);
    Vec3 localEulerAngles() const { return localEuler_; }
    void setLocalEulerAngles(Vec3 e);
    float localRotation() const { return localEuler_.z; }
    void setLocalRotation(float deg);
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s);

    Vec3 position() const;
    void setPosition(Vec3 p);
    void translate(Vec3 delta) { setPosition(position() + delta); }
    // World angle of the object's up axis as drawn (a mirrored parent flips it).
    float rotation() const;
    void setRotation(float deg);
    // Product of the scales up the hierarchy; x < 0 means the object is mirrored.
    Vec3 lossyScale() const;
    Vec2 up() const;
    Vec2 right() const;
    const Affine2& worldMatrix() const;
    Vec2 transformPoint(Vec2 local) const { return worldMatrix().point(local); }
    Vec2 inverseTransformPoint(Vec2 world) const { return worldMatrix().inverse().point(world); }
    Vec2 transformDirection(Vec2 local) const { return worldMatrix().vector(local).normalized(); }
    // Changes whenever this object's world pose may have changed.
    std::uint64_t poseVersion() const { return poseVersion_; }
    // Changes whenever this object or one of its parents gets a new parent.
    std::uint64_t hierarchyVersion() const { return hierarchyVersion_; }

    // --- Hierarchy.
    GameObject* parent() const { return parent_; }
    GameObject& root();
    const std::vector<GameObject*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    GameObject* child(int i) const { return children_.at(static_cast<size_t>(i)); }
    int siblingIndex() const;
    void setSiblingIndex(int i);
    void SetParent(GameObject* newParent, bool worldPositionStays = true);
    bool isDescendantOf(const GameObject& other) const;
    // Finds a descendant by a '/'-separated path of names ("Visual/Mouth").
    GameObject* find(const std::string& path) const;
    // Path from the root ("Chunk/Barrel 2/Visual"), for messages.
    std::string path() const;

    // --- Components.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        static const bool noted = (noteComponentClass<T>(), true);
        (void)noted;
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        addComponent(std::move(c));
        return ref;
    }
    Component& addComponent(std::unique_ptr<Component> c);
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (!c->destroying_)
                if (T* t = c->as<T>()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->destroying_)
                if (T* t = c->as<T>()) out.push_back(t);
        return out;
    }
    // This object first, then descendants depth-first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (GameObject* ch : children_)
            if (T* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }
    // The same components in the same order, handed to `f` (no list is made). `f` returns
    // false to stop the walk; the result is false when it stopped. `f` must not change the
    // hierarchy (collect into a Scratch list first when it does).
    template <class T, class F>
    bool EachComponentInChildren(bool includeInactive, F&& f) const {
        if (!includeInactive && !activeInHierarchy_) return true;
        for (auto& c : components_)
            if (!c->destroying_)
                if (T* t = c->template as<T>())
                    if (!f(*t)) return false;
        for (GameObject* ch : children_)
            if (!ch->EachComponentInChildren<T>(includeInactive, f)) return false;
        return true;
    }
    // This object first, then each parent up to the root.
    template <class T>
    T* GetComponentInParent(bool includeInactive = true) const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (includeInactive || o->activeInHierarchy_)
                if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }

  private:
    friend class World;
    friend class Component;
    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto& c : components_)
            if (!c->destroying_)
                if (T* t = c->as<T>()) out.push_back(t);
        for (GameObject* ch : children_) ch->collectInChildren<T>(out, includeInactive);
    }
    void markPoseDirty();
    void markHierarchyChanged();
    void refreshActiveInHierarchy(std::vector<GameObject*>& changed);
    float parentAngle() const;
    float parentMirrorSign() const;

    World* world_;
    std::string name_;
    std::string tag_ = "Untagged";
    std::uint64_t creationId_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // true once attached under an active parent / as active root
    bool destroying_ = false;
    bool keepAlive_ = false;
    bool attached_ = false;  // false while a template is being built

    Vec3 localPos_{};
    Vec3 localEuler_{};
    Vec3 localScale_{1, 1, 1};
    mutable Affine2 world_m_{};
    mutable bool worldDirty_ = true;
    // position().z and rotation(), worked out once per pose (the same sums as always).
    mutable float worldZ_ = 0, worldRotation_ = 0;
    mutable bool zDirty_ = true, rotationDirty_ = true;
    std::uint64_t poseVersion_ = 1;
    std::uint64_t hierarchyVersion_ = 1;

    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    size_t worldIndex_ = 0;
};

}  // namespace cc
