/*
 * Owns the game objects and drives their components through waking, enabling, Start, the frame
 * hooks and destruction. Step advances the clocks, runs queued Starts, fixed steps with physics,
 * Update, routines and LateUpdate, then frees what Destroy queued. Callbacks may reshape the tree
 * during a walk, so walks use snapshots of Ref handles that are tested again, hook lists that find
 * their place by creation id, or slots that are nulled instead of erased. Enabling a component
 * lists its hooks and queues its Start; disabling it unlists them and stops its routines.
 */
#include "platform/World.h"

#include <algorithm>
#include <stdexcept>

#include "platform/PhysicsWorld.h"
#include "platform/PrefStore.h"
#include "platform/TypeRegistry.h"

namespace cc {

namespace {
thread_local World* g_current = nullptr;
thread_local std::vector<World*> g_live;  // worlds alive on this thread, oldest first
// Slack for comparing summed times: a sum can land a hair below the moment it should reach, and
// without this a wait or a fixed step would slip to the next frame.
constexpr double kTimeEpsilon = 1e-7;
}  // namespace

// Two generators come from one seed, so draws from effectsRandom_ do not shift the sequence that
// random_ produces.
World::World(std::uint64_t seed) : random_(seed), effectsRandom_(seed ^ 0x9e3779b97f4a7c15ull) {
    physics_ = std::make_unique<PhysicsWorld>(*this);
    // Switching a whole chunk on or off walks a few hundred objects and components, nested a few
    // calls deep (an OnEnable that switches on more).
    scratchObjects_.reserve(4, 512);
    scratchStack_.reserve(4, 512);
    scratchComponents_.reserve(4, 512);
    g_live.push_back(this);
    g_current = this;
}

World::~World() {
    quitting_ = true;
    routines_.clear();
    // Silent teardown: no callbacks, just release everything.
    for (auto& o : objects_)
        for (auto& c : o->components_) c->markDead();
    // Every component and object is marked dead before the first one is freed, whatever order
    // objects_.clear() deletes them in.
    for (auto& o : objects_) o->markDead();
    singletons_.clear();
    singletonIds_.clear();
    physics_.reset();
    objects_.clear();
    std::erase(g_live, this);
    // Falls back to the youngest world still alive on this thread, or to none.
    if (g_current == this) g_current = g_live.empty() ? nullptr : g_live.back();
}

World* World::current() {
    return g_current;
}

PrefStore& World::prefs() {
    if (externalPrefs_) return *externalPrefs_;
    if (!ownPrefs_) ownPrefs_ = std::make_unique<PrefStore>();
    return *ownPrefs_;
}
void World::makeCurrent() {
    g_current = this;
}

// ---------------------------------------------------------------- objects

void World::registerObject(GameObject* obj) {
    ++structureVersion_;
    // Objects and components draw from one counter. The id is the lasting creation order; the
    // position in objects_ is not, because freeObject moves entries.
    obj->creationId_ = nextCreationId_++;
    ++objectsCreated_;
    // An object made while a tag is open counts toward that tag only, not toward the run.
    if (openTagCount_)
        ++*openTagCount_;
    else if (runActive_)
        ++objectsCreatedInRun_;
    obj->worldIndex_ = objects_.size();
    objects_.emplace_back(obj);
}

World::CreationTag::CreationTag(World& world, std::string tag) : world_(world) {
    // Only the outermost tag counts. With "A" open, opening "B" just raises openTags_ to 2, and an
    // object made then is still counted under "A".
    if (world_.openTags_++ == 0) world_.openTagCount_ = &world_.createdUnderTag_[std::move(tag)];
}

World::CreationTag::~CreationTag() {
    if (--world_.openTags_ == 0) world_.openTagCount_ = nullptr;
}

std::uint64_t World::objectsCreatedUnder(const std::string& tag) const {
    auto it = createdUnderTag_.find(tag);
    return it == createdUnderTag_.end() ? 0 : it->second;
}

GameObject& World::CreateObject(std::string name, GameObject* parent) {
    auto* obj = new GameObject(*this, std::move(name));
    registerObject(obj);
    obj->attached_ = true;
    if (parent) {
        obj->parent_ = parent;
        parent->children_.push_back(obj);
    }
    // Set directly, without activateTree: onComponentAdded wakes a component by itself when it
    // finds this flag set.
    obj->activeInHierarchy_ = !parent || parent->activeInHierarchy_;
    return *obj;
}

GameObject& World::CreateDetached(std::string name) {
    auto* obj = new GameObject(*this, std::move(name));
    // attached_ stays false, so components added to this object are only registered; Reserve,
    // Awake and OnEnable wait for Attach.
    registerObject(obj);
    return *obj;
}

void World::Attach(GameObject& root, GameObject* parent) {
    if (root.attached_) throw std::logic_error("Attach: object is already in the scene");
    ++structureVersion_;
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->attached_ = true;
        for (GameObject* c : o->children_) stack.push_back(c);
    }
    root.parent_ = parent;
    if (parent) parent->children_.push_back(&root);
    root.markPoseDirty();
    root.markHierarchyChanged();
    root.activeInHierarchy_ = false;
    // The whole tree reserves before the first Awake runs, and inactive objects are included.
    // Under an inactive parent the tree stops here and sleeps until a later activateTree.
    reserveTree(root);
    if (root.activeSelf_ && (!parent || parent->activeInHierarchy_)) activateTree(root);
}

void World::reserveTree(GameObject& root) {
    auto stackLease = scratchStack_.take();
    std::vector<GameObject*>& stack = stackLease.list;
    stack.push_back(&root);
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        for (auto& c : o->components_)
            if (!c->destroying_) c->Reserve();
        for (GameObject* ch : o->children_) stack.push_back(ch);
    }
}

void World::DiscardDetached(GameObject& root) {
    if (root.attached_) throw std::logic_error("DiscardDetached: object is in the scene");
    std::vector<GameObject*> all{&root};
    for (size_t i = 0; i < all.size(); ++i)
        for (GameObject* c : all[i]->children_) all.push_back(c);
    for (GameObject* o : all)
        for (auto& c : o->components_) c->markDead();
    // The list holds parents before their children, so walking it backwards frees children first.
    // No OnDisable or OnDestroy is called on this path.
    for (auto it = all.rbegin(); it != all.rend(); ++it) freeObject(*it);
}

void World::onComponentAdded(Component& c) {
    ++structureVersion_;
    c.creationId_ = nextCreationId_++;
    c.componentClass();  // known from here on, even while the component is being torn down
    c.behaviourIndex_ = static_cast<int>(behaviours_.size());
    behaviours_.push_back(&c);
    GameObject& o = c.gameObject();
    // For a detached object, Attach does the remaining steps for the whole tree at once.
    if (!o.attached_) return;
    c.Reserve();
    if (!o.activeInHierarchy_) return;
    // Set before the call, so an activation triggered from inside Awake does not run Awake a
    // second time.
    c.awoken_ = true;
    c.Awake();
    if (c.alive() && !c.destroying_ && c.enabled_ && o.activeInHierarchy_) enableComponent(c);
}

void World::activateTree(GameObject& root) {
    ++structureVersion_;
    // Snapshot first: callbacks may reshape the hierarchy.
    auto orderLease = scratchObjects_.take();
    // Leased for this call because a callback below can re-enter this function, and the nested
    // walk needs lists of its own.
    auto stackLease = scratchStack_.take();
    std::vector<Ref<GameObject>>& order = orderLease.list;
    std::vector<GameObject*>& stack = stackLease.list;
    stack.push_back(&root);
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        // An object switched off itself cuts off its whole subtree, even where the children are
        // switched on.
        if (!o->activeSelf_) continue;
        order.emplace_back(o);
        // Pushed in reverse so that siblings come off the stack in order. For a root with children
        // A and B the order is root, A, everything below A, then B.
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
    }
    // The flags of the whole tree are set before any callback, so an Awake that looks at another
    // object of the tree already finds it active.
    for (auto& r : order) r->activeInHierarchy_ = true;
    for (auto& r : order) {
        // An earlier callback in this loop may have destroyed this object or switched it off
        // again.
        if (!r || !r->activeInHierarchy_) continue;
        auto compsLease = scratchComponents_.take();
        std::vector<Ref<Component>>& comps = compsLease.list;
        // Copied because a callback may add or remove components. One added meanwhile is not in
        // the copy; onComponentAdded wakes it, since the object already counts as active.
        for (auto& c : r->components_) comps.emplace_back(c.get());
        for (auto& c : comps) {
            if (!c || c->destroying_ || !r || !r->activeInHierarchy_) continue;
            if (!c->awoken_) {
                c->awoken_ = true;
                c->Awake();
            }
            // Everything is tested again after Awake, which may have destroyed or disabled the
            // component, or already caused it to be enabled.
            if (c && c->enabled_ && !c->enableCalled_ && r && r->activeInHierarchy_)
                enableComponent(*c);
        }
    }
}

void World::deactivateTree(GameObject& root) {
    ++structureVersion_;
    auto orderLease = scratchObjects_.take();
    auto stackLease = scratchStack_.take();
    std::vector<Ref<GameObject>>& order = orderLease.list;
    std::vector<GameObject*>& stack = stackLease.list;
    stack.push_back(&root);
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        // A branch that is already inactive is skipped whole: its components were disabled when it
        // went inactive.
        if (!o->activeInHierarchy_) continue;
        order.emplace_back(o);
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
    }
    for (auto& r : order) r->activeInHierarchy_ = false;
    for (auto& r : order) {
        if (!r) continue;
        auto compsLease = scratchComponents_.take();
        std::vector<Ref<Component>>& comps = compsLease.list;
        for (auto& c : r->components_) comps.emplace_back(c.get());
        // Tests enableCalled_, not enabled_, so that OnDisable goes only to components that had an
        // OnEnable before it.
        for (auto& c : comps)
            if (c && c->enableCalled_) disableComponent(*c);
    }
}

void World::enableComponent(Component& c) {
    if (c.enableCalled_) return;
    ++structureVersion_;
    // Set before OnEnable so that a nested call returns at once. The hooks are listed before the
    // callback too, so a disable from inside it finds entries to remove; they do not run until
    // started_ is set.
    c.enableCalled_ = true;
    listHooks(c);
    c.OnEnable();
    if (c.alive() && !c.started_) queueStart(c);
}

void World::disableComponent(Component& c) {
    if (!c.enableCalled_) return;
    ++structureVersion_;
    c.enableCalled_ = false;
    // Hook entries and routines go before the callback, so OnDisable does not run alongside the
    // component's earlier routines. A routine that is running at this moment is only marked, and
    // resume() destroys it when it suspends.
    unlistHooks(c);
    stopRoutinesOf(c);
    c.OnDisable();
}

void World::queueStart(Component& c) {
    // A component switched off and on again before its Start keeps its single queue entry.
    if (c.startQueued_ || c.started_) return;
    c.startQueued_ = true;
    pendingStart_.emplace_back(&c);
}

void World::runPendingStarts() {
    // Starts may enable further components; those start in this pass too.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        // Copied out of the list, because a Start that enables more components can grow
        // pendingStart_ and move its storage.
        Ref<Component> r = pendingStart_[i];
        if (!r) continue;
        // Cleared before the tests below, so that a component skipped for being inactive can be
        // queued again by its next enable.
        r->startQueued_ = false;
        if (r->started_ || r->destroying_) continue;
        if (!r->isActiveAndEnabled()) continue;  // re-queued when enabled again
        r->started_ = true;
        r->Start();
    }
    pendingStart_.clear();
}

void World::Destroy(GameObject& obj) {
    if (obj.destroying_) return;
    ++structureVersion_;
    std::vector<GameObject*> stack{&obj};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        // Marks objects only, not their components. Find, FindWithTag and roots skip the subtree
        // from now on, while its components' hooks keep running until the sweep.
        o->destroying_ = true;
        for (GameObject* c : o->children_) stack.push_back(c);
    }
    // Only the top object is queued; destroyTree collects the rest of the subtree when the sweep
    // reaches it.
    pendingDestroyObjects_.emplace_back(&obj);
}

void World::Destroy(Component& c) {
    if (c.destroying_) return;
    ++structureVersion_;
    c.destroying_ = true;
    pendingDestroyComponents_.emplace_back(&c);
}

void World::DestroyImmediate(GameObject& obj) {
    // Tests alive() and not destroying_, so an object already waiting for the sweep can still be
    // freed now. Its queued Ref then reads as null and the sweep passes over it.
    if (!obj.alive()) return;
    destroyTree(obj);
}

void World::DestroyImmediate(Component& c) {
    if (!c.alive()) return;
    removeComponentNow(c);
}

void World::removeComponentNow(Component& c) {
    ++structureVersion_;
    c.destroying_ = true;
    if (c.enableCalled_) disableComponent(c);
    stopRoutinesOf(c);
    // A component that never had Awake gets no OnDestroy. For one that was enabled, OnDisable has
    // already run above.
    if (c.awoken_) c.OnDestroy();
    forgetSingleton(c);
    if (c.hookListed_) unlistHooks(c);
    GameObject& o = c.gameObject();
    auto it = std::find_if(o.components_.begin(), o.components_.end(),
                           [&](auto& p) { return p.get() == &c; });
    if (c.behaviourIndex_ >= 0) {
        // The slot is nulled, not erased: SetApplicationPaused and Quit walk this list by index
        // while callbacks run, and other components remember their own index in it.
        behaviours_[static_cast<size_t>(c.behaviourIndex_)] = nullptr;
        ++deadBehaviours_;
    }
    if (it != o.components_.end()) o.components_.erase(it);  // deletes c
}

void World::destroyTree(GameObject& obj) {
    ++structureVersion_;
    Ref<GameObject> self(&obj);
    // Collect the subtree, parents first.
    std::vector<GameObject*> all{&obj};
    // Walks by index because the list grows as it is read. An object A with children B and C, and
    // D below B, gives A, B, C, D.
    for (size_t i = 0; i < all.size(); ++i) {
        all[i]->destroying_ = true;
        for (GameObject* c : all[i]->children_) all.push_back(c);
    }
    // The callbacks below may free members of the subtree, and the raw pointers in all would not
    // show it.
    std::vector<Ref<GameObject>> refs(all.begin(), all.end());
    // Disable callbacks for what was active, then destroy callbacks.
    if (obj.activeInHierarchy_) deactivateTree(obj);
    for (auto& r : refs) {
        if (!r) continue;
        std::vector<Ref<Component>> comps;
        for (auto& c : r->components_) comps.emplace_back(c.get());
        for (auto& c : comps) {
            if (!c) continue;
            // Marked before OnDestroy, so startRoutine refuses this component from here on.
            c->destroying_ = true;
            stopRoutinesOf(*c);
            if (c->awoken_) c->OnDestroy();
        }
    }
    if (!self) return;  // destroyed from within its own callbacks
    // Detach from the parent.
    if (obj.parent_) {
        auto& v = obj.parent_->children_;
        v.erase(std::find(v.begin(), v.end(), &obj));
        obj.parent_ = nullptr;
    }
    // Free children before parents.
    std::vector<GameObject*> doomed;
    // Collected again after the callbacks, so that only objects still alive are freed.
    for (auto& r : refs)
        if (r) doomed.push_back(r.get());
    // Singletons, hook lists and behaviour slots let go of every component in the subtree before
    // the first object is freed.
    for (GameObject* o : doomed)
        for (auto& c : o->components_) {
            forgetSingleton(*c);
            if (c->hookListed_) unlistHooks(*c);
            if (c->behaviourIndex_ >= 0) {
                behaviours_[static_cast<size_t>(c->behaviourIndex_)] = nullptr;
                ++deadBehaviours_;
            }
            c->markDead();
        }
    // Backwards means children first: A, B, C, D from above is freed as D, C, B, A.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
        (*it)->children_.clear();
        freeObject(*it);
    }
}

void World::freeObject(GameObject* obj) {
    ++structureVersion_;
    for (auto& c : obj->components_) {
        if (c->hookListed_) unlistHooks(*c);
        // destroyTree has already nulled and counted the slot but leaves the index in place.
        // Comparing the slot with the component keeps it from being counted as dead twice.
        if (c->behaviourIndex_ >= 0 &&
            behaviours_[static_cast<size_t>(c->behaviourIndex_)] == c.get()) {
            behaviours_[static_cast<size_t>(c->behaviourIndex_)] = nullptr;
            ++deadBehaviours_;
        }
    }
    size_t idx = obj->worldIndex_;
    size_t last = objects_.size() - 1;
    // The last object takes the freed place, which avoids shifting the list. Freeing index 2 of 5
    // moves the object at 4 to 2, and its worldIndex_ must follow. This breaks creation order, so
    // callers that need that order sort by creationId_.
    if (idx != last) {
        std::swap(objects_[idx], objects_[last]);
        objects_[idx]->worldIndex_ = idx;
    }
    objects_.pop_back();  // deletes obj
}

void World::sweepDestroyed() {
    // Destroy requests made by OnDestroy callbacks are handled in the same sweep.
    while (!pendingDestroyComponents_.empty() || !pendingDestroyObjects_.empty()) {
        // Moved out first, so that requests made by callbacks land in an empty list and do not
        // disturb the loop below; the outer loop picks them up.
        auto comps = std::move(pendingDestroyComponents_);
        pendingDestroyComponents_.clear();
        for (auto& c : comps)
            if (c) removeComponentNow(*c);
        auto objs = std::move(pendingDestroyObjects_);
        pendingDestroyObjects_.clear();
        for (auto& o : objs)
            if (o) destroyTree(*o);
    }
    // Compacts only when over 256 slots are dead and they make up more than a quarter of the list.
    // With 257 dead, 1000 slots are compacted (1028 > 1000), but 2000 slots are not.
    if (deadBehaviours_ > 256 && deadBehaviours_ * 4 > behaviours_.size()) compactBehaviours();
}

void World::compactBehaviours() {
    size_t w = 0;
    for (size_t r = 0; r < behaviours_.size(); ++r) {
        Component* c = behaviours_[r];
        if (!c) continue;
        // Live entries keep their relative order, and each index must change with its slot. The
        // write position never passes the read position, so the list can be packed in place.
        c->behaviourIndex_ = static_cast<int>(w);
        behaviours_[w++] = c;
    }
    behaviours_.resize(w);
    deadBehaviours_ = 0;
}

std::vector<GameObject*> World::roots() const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (o->attached_ && !o->parent_ && !o->destroying_) out.push_back(o.get());
    std::sort(out.begin(), out.end(),
              [](GameObject* a, GameObject* b) { return a->creationId_ < b->creationId_; });
    return out;
}

GameObject* World::Find(const std::string& name) const {
    GameObject* best = nullptr;
    // Keeps the match with the lowest creation id, so the oldest object wins whatever the order of
    // objects_.
    for (auto& o : objects_)
        if (o->name_ == name && o->activeInHierarchy_ && !o->destroying_ &&
            (!best || o->creationId_ < best->creationId_))
            best = o.get();
    return best;
}

std::vector<GameObject*> World::FindWithTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (o->tag_ == tag && o->activeInHierarchy_ && !o->destroying_) out.push_back(o.get());
    std::sort(out.begin(), out.end(),
              [](GameObject* a, GameObject* b) { return a->creationId_ < b->creationId_; });
    return out;
}

void World::UnloadScene() {
    // keepAlive_ is read on roots only; set on a child, it does not save the child from its root's
    // removal.
    for (GameObject* r : roots())
        if (!r->keepAlive_) Destroy(*r);
    sweepDestroyed();
}

// ---------------------------------------------------------------- frame loop

void World::Step() {
    makeCurrent();
    ++time_.frameCount;
    time_.unscaledDeltaTime = Time::kFrameSeconds;
    time_.deltaTime = Time::kFrameSeconds * time_.timeScale;
    // The clocks advance in exact sixtieths, so long runs do not drift.
    time_.unscaledTime = time_.frameCount / 60.0;
    // Summed frame by frame, not derived from frameCount, because timeScale may differ between
    // frames.
    time_.time += static_cast<double>(time_.timeScale) / 60.0;

    // Runs before the fixed steps so that new components have had Start before their first
    // FixedUpdate. The second call below catches those enabled during the fixed steps.
    runPendingStarts();
    fixedAccumulator_ += time_.deltaTime;
    // Time left over carries into the next frame. With frames of 1/60 s and fixed steps of 0.02 s,
    // the first frame runs no step and the next five run one each, which makes 5 steps in 0.1 s.
    while (fixedAccumulator_ + kTimeEpsilon >= time_.fixedDeltaTime) {
        fixedAccumulator_ -= time_.fixedDeltaTime;
        runFixedStep();
    }
    // The slack in the loop test can allow a step slightly early and leave a tiny negative
    // remainder.
    if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;
    runPendingStarts();
    runHook<&Component::Update>(hooks_[kUpdateSlot]);
    runRoutines();
    runHook<&Component::LateUpdate>(hooks_[kLateUpdateSlot]);
    sweepDestroyed();
    input_.beginFrame();
}

void World::runFixedStep() {
    time_.inFixedStep = true;
    float frameDt = time_.deltaTime;
    // Hooks that read deltaTime get the fixed step here; the frame's own value is put back for
    // Update.
    time_.deltaTime = time_.fixedDeltaTime;
    runHook<&Component::FixedUpdate>(hooks_[kFixedUpdateSlot]);
    // Physics moves after every FixedUpdate, so what those hooks set takes effect in this same
    // step.
    physics_->step(time_.fixedDeltaTime);
    time_.deltaTime = frameDt;
    time_.inFixedStep = false;
}

// Visits the enabled, started components of the list in creation order. Components made
// during the pass wait for the next frame; one enabled during the pass is visited when it was
// made after the component whose hook is running (as a walk over every component would).
template <void (Component::*Hook)()>
void World::runHook(HookList& list) {
    const std::uint64_t made = nextCreationId_;
    std::vector<Component*>& v = list.items;
    for (size_t i = 0; i < v.size();) {
        Component* c = v[i];
        // Copied before the call, because the hook may delete its own component and the id is
        // still needed to find the place.
        const std::uint64_t id = c->creationId_;
        // The list is sorted by creation id, so the first component made during the pass ends the
        // walk.
        if (id >= made) break;
        if (c->started_ && !c->destroying_) {
            const std::uint64_t version = list.version;
            (c->*Hook)();
            // Searching by id avoids skipping. In a list of 3, 7, 9, if the hook of 7 removes 3,
            // the list becomes 7, 9 and the search gives index 1, which is 9; simply adding one to
            // the old index would give 2 and miss it.
            if (list.version != version) {
                // The list changed under the hook: go on after this component's place.
                i = static_cast<size_t>(std::upper_bound(v.begin(), v.end(), id,
                                                         [](std::uint64_t x, Component* o) {
                                                             return x < o->creationId_;
                                                         }) -
                                        v.begin());
                continue;
            }
        }
        ++i;
    }
}

void World::listHooks(Component& c) {
    if (c.hookListed_) return;
    c.hookListed_ = true;
    const std::uint8_t hooks = c.componentClass().hooks();
    // The order must match the slot numbers by which Step picks its lists.
    const std::uint8_t bits[kHookSlots] = {kHookUpdate, kHookLateUpdate, kHookFixedUpdate};
    for (int k = 0; k < kHookSlots; ++k) {
        if (!(hooks & bits[k])) continue;
        HookList& list = hooks_[k];
        std::vector<Component*>& v = list.items;
        ++list.version;
        // A newly made component has the highest id and goes at the end. An older one enabled
        // again is inserted in its place, as 7 between 3 and 9, because runHook and unlistHooks
        // search by id.
        if (v.empty() || v.back()->creationId_ < c.creationId_) {
            v.push_back(&c);
        } else {
            auto it = std::lower_bound(
                v.begin(), v.end(), c.creationId_,
                [](Component* x, std::uint64_t id) { return x->creationId_ < id; });
            v.insert(it, &c);
        }
    }
}

void World::unlistHooks(Component& c) {
    if (!c.hookListed_) return;
    c.hookListed_ = false;
    // Searches all the lists without asking the class for its hooks, since setHooks may have
    // changed that answer after the component was listed.
    for (HookList& list : hooks_) {
        std::vector<Component*>& v = list.items;
        auto it =
            std::lower_bound(v.begin(), v.end(), c.creationId_,
                             [](Component* x, std::uint64_t id) { return x->creationId_ < id; });
        if (it != v.end() && *it == &c) {
            v.erase(it);
            ++list.version;
        }
    }
}

void World::SetApplicationPaused(bool paused) {
    if (appPaused_ == paused) return;
    appPaused_ = paused;
    makeCurrent();
    // The count is taken first, so components added by a callback are not told in this pass.
    size_t n = behaviours_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = behaviours_[i];
        if (c && c->awoken_ && !c->destroying_ && c->gameObject().activeInHierarchy())
            c->OnApplicationPause(paused);
    }
}

void World::Quit() {
    makeCurrent();
    size_t n = behaviours_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = behaviours_[i];
        // Unlike a pause, this also reaches components on inactive objects, as long as they have
        // had Awake.
        if (c && c->awoken_ && !c->destroying_) c->OnApplicationQuit();
    }
    quitting_ = true;
    singletons_.clear();
    singletonIds_.clear();
    for (GameObject* r : roots()) destroyTree(*r);
    pendingDestroyObjects_.clear();
    pendingDestroyComponents_.clear();
}

// ---------------------------------------------------------------- routines

RoutineHandle World::startRoutine(Component& owner, Routine r) {
    if (!r.valid() || !owner.isActiveAndEnabled() || owner.destroying_) return {};
    auto s = std::allocate_shared<RoutineState>(coro::FramePool::Allocator<RoutineState>{});
    s->handle = r.release();
    s->owner = &owner;
    s->id = nextRoutineId_++;
    // Stored before the first resume, so that stopRoutinesOf can find the routine if its first
    // stretch disables the owner. That stretch runs inside this call, up to the first wait.
    routines_.push_back(s);
    resume(*s);
    return RoutineHandle(s);
}

void World::resume(RoutineState& s) {
    if (s.finished || !s.handle) return;
    auto& p = s.handle.promise();
    // Clears the old wait, so that a routine which suspends without setting one counts as None and
    // goes on next frame.
    p.wait = WaitState{};
    // While this is set, stopState only marks the routine, because a coroutine frame must not be
    // destroyed while it is executing.
    s.running = true;
    s.handle.resume();
    s.running = false;
    if (s.finished) {
        // Stopped from inside itself (its owner was disabled or destroyed): the frame is
        // suspended again now, so it can go.
        if (s.handle) s.handle.destroy();
        s.handle = {};
        return;
    }
    if (s.handle.done()) {
        s.finished = true;
        // The error lives in the coroutine frame, so it is taken out before the frame is destroyed
        // and thrown on only after the state is cleaned up.
        std::exception_ptr err = s.handle.promise().error;
        s.handle.destroy();
        s.handle = {};
        if (err) std::rethrow_exception(err);
        // A routine waiting for this one goes on in the same frame.
        for (size_t i = 0; i < routines_.size(); ++i) {
            // Held by a copy, because resuming can start routines and move the list's storage.
            // Chains unwind through this recursion: if A waits for B and B for C, the end of C
            // resumes B, and the end of B resumes A.
            std::shared_ptr<RoutineState> waiter = routines_[i];
            if (waiter->finished || !waiter->handle) continue;
            const WaitState& ww = waiter->handle.promise().wait;
            if (ww.kind == WaitState::Kind::Routine && ww.other.get() == &s) resume(*waiter);
        }
        return;
    }
    WaitState& w = s.handle.promise().wait;
    // Measured on scaled time. A wait of 2 s begun at 10.0 ends at 12.0, which takes 240 frames at
    // a timeScale of 0.5; RealSeconds ignores the scale.
    if (w.kind == WaitState::Kind::Seconds) w.until = time_.time + w.seconds;
    if (w.kind == WaitState::Kind::RealSeconds) w.until = time_.unscaledTime + w.seconds;
    if (w.kind == WaitState::Kind::Frame || w.kind == WaitState::Kind::None)
        w.until = time_.frameCount;
}

namespace {
void stopState(RoutineState& s) {
    if (s.finished) return;
    // Set before the frame is destroyed, so that a destructor in the routine that stops it again
    // returns at once.
    s.finished = true;
    if (s.running) return;  // resume() destroys it once it has suspended
    if (s.handle) s.handle.destroy();
    s.handle = {};
}
}  // namespace

void World::stopRoutine(const RoutineHandle& h) {
    if (h.state()) stopState(*h.state());
}

void World::stopRoutinesOf(const Component& owner) {
    // Stopped entries stay in routines_ until runRoutines erases them after its walk, so walks by
    // index keep their places.
    for (auto& s : routines_)
        if (s->owner == &owner) stopState(*s);
}

size_t World::runningRoutines() const {
    return static_cast<size_t>(
        std::count_if(routines_.begin(), routines_.end(), [](auto& s) { return !s->finished; }));
}

void World::runRoutines() {
    // Routines started during this pass have already run up to their first wait, and are first
    // checked in the next frame.
    size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        std::shared_ptr<RoutineState> s = routines_[i];
        if (s->finished || !s->handle) continue;
        const WaitState& w = s->handle.promise().wait;
        bool ready = false;
        switch (w.kind) {
            case WaitState::Kind::None:
            case WaitState::Kind::Frame:
                ready = time_.frameCount > static_cast<int>(w.until);
                break;
            case WaitState::Kind::Seconds:
                ready = time_.time + kTimeEpsilon >= w.until;
                break;
            case WaitState::Kind::RealSeconds:
                ready = time_.unscaledTime + kTimeEpsilon >= w.until;
                break;
            case WaitState::Kind::Until:
                ready = !w.predicate || w.predicate();
                break;
            case WaitState::Kind::Routine:
                // resume() already wakes waiters when a routine ends normally. This case covers a
                // routine that was stopped, which wakes no one, or one that had finished before
                // the wait began.
                ready = !w.other || w.other->finished;
                break;
        }
        if (ready && !s->finished) resume(*s);
    }
    std::erase_if(routines_, [](auto& s) { return s->finished; });
}

// ---------------------------------------------------------------- singletons

void World::setSingleton(TypeId t, Component* c) {
    if (t >= singletons_.size()) singletons_.resize(t + 1);
    // singletonIds_ lists each id in use once, so forgetSingleton need not scan the whole table
    // indexed by type id.
    if (std::find(singletonIds_.begin(), singletonIds_.end(), t) == singletonIds_.end())
        singletonIds_.push_back(t);
    singletons_[t] = Ref<Component>(c);
}

void World::clearSingleton(TypeId t, const Component* c) {
    // Clears only while c still holds the place, so an older holder going away does not remove its
    // replacement.
    if (t < singletons_.size() && singletons_[t].raw() == c) singletons_[t].reset();
}

void World::forgetSingleton(const Component& c) {
    // One component may be set under several type ids, so the search does not stop at the first
    // match.
    for (TypeId t : singletonIds_)
        if (singletons_[t].get() == &c) singletons_[t].reset();
}

// ---------------------------------------------------------------- hash

std::uint64_t World::stateHash() const {
    StateHasher h;
    h.value(time_.frameCount);
    h.value(time_.time);
    // Generator states are included so that two worlds that look alike but would draw different
    // numbers next hash differently.
    h.value(random_.state());
    h.value(effectsRandom_.state());
    std::vector<const GameObject*> objs;
    for (auto& o : objects_)
        if (o->attached_) objs.push_back(o.get());
    // Sorted because the order of objects_ depends on which objects were freed earlier.
    std::sort(objs.begin(), objs.end(),
              [](auto* a, auto* b) { return a->creationId_ < b->creationId_; });
    for (const GameObject* o : objs) {
        h.str(o->name_);
        h.str(o->tag_);
        h.value(o->activeSelf_);
        h.value(o->localPos_);
        h.value(o->localEuler_);
        h.value(o->localScale_);
        // The parent enters by creation id, not by address, since addresses differ between runs; 0
        // is used for no parent.
        h.value(o->parent_ ? o->parent_->creationId_ : 0);
        for (auto& c : o->components_) {
            h.value(c->enabled_);
            const Component& component = *c;
            // A component of an unregistered type adds only its enabled flag and whatever its
            // HashState contributes.
            if (const TypeInfo* t = TypeRegistry::instance().find(typeid(component))) {
                h.str(t->name);
                for (const FieldInfo& f : t->fields) h.str(f.write(*c).dump());
            }
            c->HashState(h);
        }
    }
    return h.result();
}

}  // namespace cc
