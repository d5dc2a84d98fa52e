// The frame hooks visit only components whose class overrides them, in creation order, with the
// same answers as a walk over every component when hooks switch components on and off; and
// component look-ups by class, base and interface.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/MonoSingleton.h"
#include "platform/Collider2D.h"
#include "platform/GameObject.h"
#include "platform/World.h"

using namespace cc;

namespace {

std::vector<std::string> g_log;

// Logs its hooks as "U name", "L name", "F name".
class Probe : public Component {
  public:
    std::string name;
    std::function<void()> onUpdate;  // once, in the next Update
    void Update() override {
        g_log.push_back("U " + name);
        if (onUpdate) std::exchange(onUpdate, nullptr)();
    }
    void LateUpdate() override { g_log.push_back("L " + name); }
    void FixedUpdate() override { g_log.push_back("F " + name); }
};

// Overrides Update where it cannot be named from outside.
class HiddenUpdate : public Component {
  private:
    void Update() override { g_log.push_back("U hidden"); }
};

// Inherits its hooks from a base that overrides them.
class InheritsProbe : public Probe {};

// A class only ever added as a plain pointer: its hooks are not known, so all are visited.
class Unannounced : public Component {
  public:
    void LateUpdate() override { g_log.push_back("L unannounced"); }
};

Probe& probe(World& w, const std::string& name) {
    Probe& p = w.CreateObject(name).AddComponent<Probe>();
    p.name = name;
    return p;
}

std::vector<std::string> frame(World& w) {
    g_log.clear();
    w.Step();
    return g_log;
}

using Lines = std::vector<std::string>;

}  // namespace

TEST(FrameHooks, SwitchingComponentsDuringUpdateMatchesAWalkInCreationOrder) {
    World w;
    Probe& early = probe(w, "early");
    Probe& sw = probe(w, "switch");
    Probe& mid = probe(w, "mid");
    Probe& late = probe(w, "late");
    w.Step();  // all started
    early.setEnabled(false);
    late.setEnabled(false);
    Probe* made = nullptr;
    sw.onUpdate = [&] {
        early.setEnabled(true);    // made before the running one: waits for the next hook
        mid.setEnabled(false);     // made after: skipped from now on
        late.setEnabled(true);     // made after and started: runs this frame
        made = &probe(w, "made");  // starts next frame
    };
    EXPECT_EQ(frame(w),
              (Lines{"F switch", "F mid", "U switch", "U late", "L early", "L switch", "L late"}));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(frame(w), (Lines{"F early", "F switch", "F late", "F made", "U early", "U switch",
                               "U late", "U made", "L early", "L switch", "L late", "L made"}));
}

TEST(FrameHooks, ComponentsDestroyedOrDeactivatedInAHookAreNotVisitedAgain) {
    World w;
    Probe& a = probe(w, "a");
    Probe& b = probe(w, "b");
    Probe& c = probe(w, "c");
    w.Step();
    a.onUpdate = [&] {
        w.Destroy(b);
        c.gameObject().SetActive(false);
    };
    EXPECT_EQ(frame(w), (Lines{"F a", "F b", "F c", "U a", "L a"}));
    c.gameObject().SetActive(true);
    EXPECT_EQ(frame(w), (Lines{"F a", "F c", "U a", "U c", "L a", "L c"}));
}

TEST(FrameHooks, OverridesAreFoundWhereverTheyAreDeclared) {
    World w;
    GameObject& o = w.CreateObject("o");
    o.AddComponent<HiddenUpdate>();
    o.AddComponent<InheritsProbe>().name = "inherited";
    o.addComponent(std::make_unique<Unannounced>());
    w.Step();
    EXPECT_EQ(frame(w),
              (Lines{"F inherited", "U hidden", "U inherited", "L inherited", "L unannounced"}));
}

// ------------------------------------------------------------------ look-ups

namespace {

struct Pushable {
    virtual ~Pushable() = default;
    int pushes = 0;
    virtual void Push() { ++pushes; }
};

// The interface sits after the component in memory: its pointer differs from the component's.
class Crate : public Component, public Pushable {
  public:
    double weight = 1;
};
class Sled : public Component, public Pushable {};
class Rock : public Component {};

class Registry : public MonoSingleton<Registry> {};

}  // namespace

TEST(ComponentLookup, ClassesBasesAndInterfacesAreFoundAtTheirOwnAddresses) {
    World w;
    GameObject& parent = w.CreateObject("parent");
    GameObject& o = w.CreateObject("o", &parent);
    Rock& rock = o.AddComponent<Rock>();
    Crate& crate = o.AddComponent<Crate>();
    Sled& sled = parent.AddComponent<Sled>();
    auto& circle = o.AddComponent<CircleCollider2D>();

    // Asked several times: the second answer comes from what the first one learnt.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(o.GetComponent<Pushable>(), static_cast<Pushable*>(&crate));
        EXPECT_EQ(o.GetComponent<Crate>(), &crate);
        EXPECT_EQ(o.GetComponent<Rock>(), &rock);
        EXPECT_EQ(o.GetComponent<Collider2D>(), &circle);
        EXPECT_EQ(o.GetComponent<BoxCollider2D>(), nullptr);
        EXPECT_EQ(o.GetComponent<const Component>(), &rock);
        EXPECT_EQ(o.GetComponents<Pushable>().size(), 1u);
        EXPECT_EQ(o.GetComponentInParent<Sled>(), &sled);
        EXPECT_EQ(parent.GetComponentsInChildren<Pushable>(),
                  (std::vector<Pushable*>{&sled, &crate}));
        EXPECT_EQ(rock.as<Pushable>(), nullptr);
        EXPECT_EQ(crate.as<Component>(), &crate);
    }
    o.GetComponent<Pushable>()->Push();
    EXPECT_EQ(crate.pushes, 1);

    w.Destroy(crate);  // on its way out: no longer found
    EXPECT_EQ(o.GetComponent<Pushable>(), nullptr);
}

TEST(ComponentLookup, SingletonSlotsAreTheSameByIdAndByType) {
    World w;
    Registry& r = w.CreateObject("r").AddComponent<Registry>();
    EXPECT_EQ(Registry::Instance(), &r);
    EXPECT_EQ(w.singleton(typeid(Registry)), &r);
    EXPECT_EQ(w.singleton(std::type_index(typeid(Registry))), &r);
    struct Slot {};
    w.setSingleton(typeid(Slot), &r);
    EXPECT_EQ(w.singleton(typeIdOf<Slot>()), &r);
    w.Destroy(r);  // on its way out: reads as none at once
    EXPECT_EQ(w.singleton(typeIdOf<Slot>()), nullptr);
    w.Step();
    EXPECT_EQ(Registry::Instance(), nullptr);
    EXPECT_EQ(w.singleton(typeid(Slot)), nullptr);
}
