#pragma once
// One running game world: every scene object, the frame loop, time, input,
// physics, routines, the random source and the singleton registry.
// Nothing lives at file scope: several worlds may run in one process.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/Counters.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Random.h"
#include "platform/Routine.h"
#include "platform/Scratch.h"
#include "platform/Time.h"
#include "platform/TypeId.h"

namespace cc {

class AudioEngine;
class PhysicsWorld;
class PrefStore;
class StateHasher;

class World {
  public:
    explicit World(std::uint64_t seed = 1);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world that singletons and other static look-ups refer to: the one
    // stepping, else the most recently constructed or made-current one still alive.
    static World* current();
    void makeCurrent();

    // --- Objects.
    // Creates an active, empty object under `parent` (or as a root).
    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
    // Template building: objects made detached and silent, then attached in one go.
    GameObject& CreateDetached(std::string name);
    void Attach(GameObject& detachedRoot, GameObject* parent);
    void DiscardDetached(GameObject& detachedRoot);

    // Destroy at the end of the frame (the object is still reachable until then).
    void Destroy(GameObject& obj);
    void Destroy(Component& c);
    // Destroy right now.
    void DestroyImmediate(GameObject& obj);
    void DestroyImmediate(Component& c);

    std::vector<GameObject*> roots() const;
    GameObject* Find(const std::string& name) const;  // first active object of that name
    std::vector<GameObject*> FindWithTag(const std::string& tag) const;
    size_t objectCount() const { return objects_.size(); }
    // Changes whenever an object or component is made, destroyed (or marked for it), switched
    // on or off, or moved in the hierarchy: while it stays the same, every look-up of objects
    // and components gives the same answer.
    std::uint64_t structureVersion() const { return structureVersion_; }
    // Total objects ever made in this world (templates count every object they contain).
    std::uint64_t objectsCreated() const { return objectsCreated_; }

    // --- Creation accounting: what a run makes while it is played. Every object made while a
    // run is active counts as a plain in-run creation, unless a CreationTag is open: then it is
    // booked to that tag instead (whether a run is active or not). Not part of the state hash.
    class CreationTag {
      public:
        // Nestable: while an outer tag is open, inner ones book to the outer tag.
        CreationTag(World& world, std::string tag);
        ~CreationTag();
        CreationTag(const CreationTag&) = delete;
        CreationTag& operator=(const CreationTag&) = delete;

      private:
        World& world_;
    };
    // Set by the game when a run starts and ends.
    void setRunActive(bool active) { runActive_ = active; }
    bool runActive() const { return runActive_; }
    // Untagged objects made while a run was active, over all runs.
    std::uint64_t objectsCreatedInRun() const { return objectsCreatedInRun_; }
    // Objects booked to `tag`, over the world's life.
    std::uint64_t objectsCreatedUnder(const std::string& tag) const;

    // Named tallies of game events (see platform/Counters.h). Not part of the state hash.
    Counters& counters() { return counters_; }
    const Counters& counters() const { return counters_; }

    // Destroys every root that is not kept alive (a scene change).
    void UnloadScene();

    // --- Frame loop.
    // Advances the simulation by one fixed frame of 1/60 s.
    void Step();
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Input& input() { return input_; }
    PhysicsWorld& physics() { return *physics_; }
    Random& random() { return random_; }
    // A separate stream for cosmetic effects, so adding a particle burst never
    // changes what the game draws next.
    Random& effectsRandom() { return effectsRandom_; }
    // The preference store the game reads and writes: the program's persistent
    // store when one is installed, else a memory-only store of this world.
    PrefStore& prefs();
    void setPrefs(PrefStore* store) { externalPrefs_ = store; }
    // The sound output the front end gives this world (none until one is installed).
    AudioEngine* audio() const { return audio_; }
    void setAudio(AudioEngine* engine) { audio_ = engine; }

    // Application pause (focus lost, minimised) and resume.
    void SetApplicationPaused(bool paused);
    bool applicationPaused() const { return appPaused_; }
    // Delivers the quit callback and destroys everything.
    void Quit();

    // --- Singletons (see core/MonoSingleton.h), by type id; the type_info forms name the same
    // slots.
    Component* singleton(TypeId t) const {
        if (t >= singletons_.size()) return nullptr;
        Component* c = singletons_[t].get();
        return (c && !c->destroying_) ? c : nullptr;
    }
    void setSingleton(TypeId t, Component* c);
    void clearSingleton(TypeId t, const Component* c);
    Component* singleton(std::type_index t) const { return singleton(typeIdOf(t)); }
    void setSingleton(std::type_index t, Component* c) { setSingleton(typeIdOf(t), c); }
    void clearSingleton(std::type_index t, const Component* c) { clearSingleton(typeIdOf(t), c); }

    // The game's world time scale (GameManager.deltaScale): process-wide game
    // state that lives as long as the world, 1 at start.
    float deltaScale = 1;

    // Screen size in points, used by input mapping and cameras; the frame loop sets it from
    // screen events (540 x 960 until one arrives).
    int screenWidth = 540;
    int screenHeight = 960;

    // A hash of the whole world's state: equal for equal seed, data and input.
    std::uint64_t stateHash() const;

    // Routine scheduling (used by Component).
    RoutineHandle startRoutine(Component& owner, Routine r);
    void stopRoutine(const RoutineHandle& h);
    void stopRoutinesOf(const Component& owner);
    size_t runningRoutines() const;

    // Working lists for frame code that walks objects or components (see platform/Scratch.h),
    // shared by everything in this world; made with room for large chunks up front.
    Scratch<Ref<Component>>& scratchComponents() { return scratchComponents_; }
    Scratch<Ref<GameObject>>& scratchObjects() { return scratchObjects_; }

  private:
    friend class GameObject;
    friend class Component;

    void registerObject(GameObject* obj);
    void onComponentAdded(Component& c);
    void activateTree(GameObject& root);
    void reserveTree(GameObject& root);  // Component::Reserve below `root`
    void deactivateTree(GameObject& root);
    void enableComponent(Component& c);
    void disableComponent(Component& c);
    void queueStart(Component& c);
    void runPendingStarts();
    void runFixedStep();
    void runRoutines();
    // The components whose class overrides one frame hook, while they are enabled, in creation
    // order (so a hook visits only those that do something).
    struct HookList {
        std::vector<Component*> items;
        std::uint64_t version = 0;  // bumped by every insertion and removal
    };
    enum HookSlot { kUpdateSlot, kLateUpdateSlot, kFixedUpdateSlot, kHookSlots };
    template <void (Component::*Hook)()>
    void runHook(HookList& list);
    void listHooks(Component& c);
    void unlistHooks(Component& c);
    void forgetSingleton(const Component& c);
    void sweepDestroyed();
    void destroyTree(GameObject& obj);
    void removeComponentNow(Component& c);
    void freeObject(GameObject* obj);
    void resume(RoutineState& s);
    void compactBehaviours();

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> behaviours_;  // every live component, in creation order
    size_t deadBehaviours_ = 0;
    std::vector<Ref<Component>> pendingStart_;
    std::vector<Ref<GameObject>> pendingDestroyObjects_;
    std::vector<Ref<Component>> pendingDestroyComponents_;
    std::vector<std::shared_ptr<RoutineState>> routines_;
    HookList hooks_[kHookSlots];
    Scratch<Ref<GameObject>> scratchObjects_;
    Scratch<GameObject*> scratchStack_;
    Scratch<Ref<Component>> scratchComponents_;
    std::vector<Ref<Component>> singletons_;  // by type id
    std::vector<TypeId> singletonIds_;        // the slots ever set

    Time time_;
    Input input_;
    Random random_;
    Random effectsRandom_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<PrefStore> ownPrefs_;
    PrefStore* externalPrefs_ = nullptr;
    AudioEngine* audio_ = nullptr;
    double fixedAccumulator_ = 0;
    std::uint64_t nextCreationId_ = 1;
    std::uint64_t structureVersion_ = 1;
    std::uint64_t objectsCreated_ = 0;
    std::uint64_t objectsCreatedInRun_ = 0;
    std::map<std::string, std::uint64_t> createdUnderTag_;
    std::uint64_t* openTagCount_ = nullptr;  // the outermost open tag's entry
    int openTags_ = 0;
    bool runActive_ = false;
    Counters counters_;
    std::uint64_t nextRoutineId_ = 1;
    bool appPaused_ = false;
    bool quitting_ = false;
};

// Small FNV-1a hasher for the world hash.
class StateHasher {
  public:
    void bytes(const void* p, size_t n) {
        auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            h_ ^= b[i];
            h_ *= 1099511628211ull;
        }
    }
    // Integers whose width differs between platforms (size_t, long) are hashed as 64-bit, so a
    // 32-bit build (the browser's) and a 64-bit one give the same hash for the same state.
    template <class T>
    void value(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        if constexpr (std::is_same_v<T, long> || std::is_same_v<T, unsigned long>) {
            using Wide = std::conditional_t<std::is_signed_v<T>, std::int64_t, std::uint64_t>;
            const Wide w = static_cast<Wide>(v);
            bytes(&w, sizeof w);
        } else {
            bytes(&v, sizeof v);
        }
    }
    void str(const std::string& s) {
        value(static_cast<std::uint64_t>(s.size()));
        bytes(s.data(), s.size());
    }
    std::uint64_t result() const { return h_; }

  private:
    std::uint64_t h_ = 1469598103934665603ull;
};

}  // namespace cc
