/*
 * Keeps a tree of scene objects whose world pose is worked out only when asked for. Setters store
 * local values and mark the whole subtree stale; the const getters then rebuild matrix, z and
 * angle through the parent chain and cache them. Links between parent and child are plain pointers
 * that do not own, while components are owned. Reordering and reparenting bump the world's
 * structure version, and changes of effective activity are handed to the world, which walks the
 * affected subtree.
 */
#include "platform/GameObject.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string_view>

#include "platform/World.h"

namespace cc {

GameObject::GameObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

GameObject::~GameObject() {
    // Runs before the members are destroyed, so the object is already marked when its components
    // go.
    markDead();
}

void GameObject::SetActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    // While unattached, only the flag is stored; the world is not told.
    if (!attached_) return;
    bool parentActive = !parent_ || parent_->activeInHierarchy_;
    // Under an inactive parent the effective state stays inactive whichever way the flag goes.
    if (!parentActive) return;
    if (on)
        world_->activateTree(*this);
    else
        world_->deactivateTree(*this);
}

// ---------------------------------------------------------------- transform

void GameObject::markPoseDirty() {
    worldDirty_ = zDirty_ = rotationDirty_ = true;
    ++poseVersion_;
    // Recurses even into children that are already stale, because poseVersion_ has to move on
    // every change.
    for (GameObject* c : children_) c->markPoseDirty();
}

void GameObject::markHierarchyChanged() {
    ++hierarchyVersion_;
    for (GameObject* c : children_) c->markHierarchyChanged();
}

void GameObject::setLocalPosition(Vec3 p) {
    localPos_ = p;
    markPoseDirty();
}

void GameObject::setLocalEulerAngles(Vec3 e) {
    localEuler_ = e;
    markPoseDirty();
}

void GameObject::setLocalRotation(float deg) {
    localEuler_.z = deg;
    markPoseDirty();
}

void GameObject::setLocalScale(Vec3 s) {
    localScale_ = s;
    markPoseDirty();
}

const Affine2& GameObject::worldMatrix() const {
    if (worldDirty_) {
        Affine2 local = Affine2::trs(localPos_.xy(), localEuler_.z, {localScale_.x, localScale_.y});
        // The recursion refreshes stale ancestors first, so a clean matrix never rests on an
        // outdated parent.
        world_m_ = parent_ ? parent_->worldMatrix() * local : local;
        worldDirty_ = false;
    }
    return world_m_;
}

Vec3 GameObject::position() const {
    Vec2 p = worldMatrix().point({0, 0});
    if (zDirty_) {
        float z = localPos_.z;
        // Depth is a plain sum of local z values, untouched by parent scale or rotation: 1 under a
        // parent at 2 gives 3.
        for (GameObject* o = parent_; o; o = o->parent_) z += o->localPos_.z;
        worldZ_ = z;
        zDirty_ = false;
    }
    return {p.x, p.y, worldZ_};
}

void GameObject::setPosition(Vec3 p) {
    float z = p.z;
    for (GameObject* o = parent_; o; o = o->parent_) z -= o->localPos_.z;
    Vec2 local = parent_ ? parent_->worldMatrix().inverse().point(p.xy()) : p.xy();
    setLocalPosition({local.x, local.y, z});
}

float GameObject::parentAngle() const {
    return parent_ ? parent_->rotation() : 0.f;
}

float GameObject::parentMirrorSign() const {
    return (parent_ && parent_->worldMatrix().det() < 0) ? -1.f : 1.f;
}

float GameObject::rotation() const {
    if (rotationDirty_) {
        Vec2 u = worldMatrix().vector({0, 1});
        // With a y scale near zero the up axis collapses and has no direction, so the angle is
        // summed from the local angles instead. Otherwise up (0, 1) reads as 0 degrees and (-1, 0)
        // as 90.
        worldRotation_ = u.sqrLength() < 1e-12f ? localEuler_.z + parentAngle()
                                                : std::atan2(-u.x, u.y) * kRad2Deg;
        rotationDirty_ = false;
    }
    return worldRotation_;
}

void GameObject::setRotation(float deg) {
    // A mirrored parent reverses the sense of turning. With a parent at 30 degrees and x scale -1,
    // asking for 50 stores -(50 - 30) = -20, which reads back as 30 + 20 = 50.
    setLocalRotation(parentMirrorSign() * (deg - parentAngle()));
}

Vec3 GameObject::lossyScale() const {
    Vec3 s = localScale_;
    for (GameObject* o = parent_; o; o = o->parent_) {
        s.x *= o->localScale_.x;
        s.y *= o->localScale_.y;
        s.z *= o->localScale_.z;
    }
    return s;
}

Vec2 GameObject::up() const {
    return worldMatrix().vector({0, 1}).normalized();
}
Vec2 GameObject::right() const {
    return worldMatrix().vector({1, 0}).normalized();
}

// ---------------------------------------------------------------- hierarchy

GameObject& GameObject::root() {
    GameObject* o = this;
    while (o->parent_) o = o->parent_;
    return *o;
}

int GameObject::siblingIndex() const {
    if (!parent_) return 0;
    auto& v = parent_->children_;
    return static_cast<int>(std::find(v.begin(), v.end(), this) - v.begin());
}

void GameObject::setSiblingIndex(int i) {
    if (!parent_) return;
    ++world_->structureVersion_;
    auto& v = parent_->children_;
    v.erase(std::find(v.begin(), v.end(), this));
    // The object is already out of the list, so the index counts its final place: moving A to 2 in
    // A, B, C gives B, C, A.
    i = std::clamp(i, 0, static_cast<int>(v.size()));
    v.insert(v.begin() + i, this);
}

bool GameObject::isDescendantOf(const GameObject& other) const {
    // Starts at the object itself, so it counts as its own descendant; SetParent relies on this to
    // refuse self-parenting.
    for (const GameObject* o = this; o; o = o->parent_)
        if (o == &other) return true;
    return false;
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // An object on its way out stays where it is: moving it out of a tree that is being
    // destroyed would leave its new parent pointing at freed memory.
    if (destroying_) return;
    if (newParent && newParent->isDescendantOf(*this))
        throw std::logic_error("SetParent: '" + name_ +
                               "' cannot become a child of its own descendant");
    if (newParent && &newParent->world() != world_)
        throw std::logic_error("SetParent: objects belong to different worlds");

    // Must be read before relinking, since all of these depend on the old parent chain.
    Vec3 worldPos = position();
    float worldRot = rotation();
    Vec3 worldScale = lossyScale();
    bool wasActive = activeInHierarchy_;

    if (parent_) {
        auto& v = parent_->children_;
        v.erase(std::find(v.begin(), v.end(), this));
    }
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);
    ++world_->structureVersion_;
    markPoseDirty();
    markHierarchyChanged();

    if (worldPositionStays) {
        setPosition(worldPos);
        setRotation(worldRot);
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3{1, 1, 1};
        // A parent scale near zero cannot be divided out, so the world scale is then stored as the
        // local one. Normally world 2 under a parent of 4 becomes 0.5.
        auto safeDiv = [](float a, float b) { return std::fabs(b) > 1e-9f ? a / b : a; };
        setLocalScale({safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y),
                       safeDiv(worldScale.z, ps.z)});
    }

    if (!attached_ || (parent_ && !parent_->attached_)) return;
    // The world is called only when the effective state differs from the one before the move.
    bool nowActive = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
    if (nowActive && !wasActive)
        world_->activateTree(*this);
    else if (!nowActive && wasActive)
        world_->deactivateTree(*this);
}

GameObject* GameObject::find(const std::string& path) const {
    const GameObject* cur = this;
    std::string_view rest = path;
    for (;;) {
        size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        const GameObject* next = nullptr;
        // The first live child with the name wins and there is no backtracking: "A/B" fails if the
        // first A has no B, even when a second A does.
        for (GameObject* c : cur->children_)
            if (c->name_ == part && !c->destroying_) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        rest = rest.substr(slash + 1);
    }
    return const_cast<GameObject*>(cur);
}

std::string GameObject::path() const {
    std::string p = name_;
    for (const GameObject* o = parent_; o; o = o->parent_) p = o->name_ + "/" + p;
    return p;
}

// ---------------------------------------------------------------- components

Component& GameObject::addComponent(std::unique_ptr<Component> c) {
    // Taken before the move empties the pointer; it stays valid when the vector grows, because the
    // component itself does not move.
    Component& ref = *c;
    c->gameObject_ = this;
    components_.push_back(std::move(c));
    // Comes last, so the world sees a component that already knows its owner and is in the list.
    world_->onComponentAdded(ref);
    return ref;
}

}  // namespace cc
