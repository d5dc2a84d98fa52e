// Lifecycle order, activation rules, deferred destruction and safe references.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/World.h"

using namespace cc;

namespace {

// One list is shared by the probes of a test, so its entries show the order of callbacks across
// components as well as within one.
struct Log {
    std::vector<std::string> lines;
    void add(const std::string& s) { lines.push_back(s); }
};

// Writes an entry "id.Callback" for each callback it overrides. The tests mostly compare the whole
// list, so an extra, missing or repeated callback fails as surely as a wrong order.
class Probe : public Component {
  public:
    Probe(Log* log, std::string id) : log_(log), id_(std::move(id)) {}
    void Awake() override { log_->add(id_ + ".Awake"); }
    void OnEnable() override { log_->add(id_ + ".OnEnable"); }
    void Start() override { log_->add(id_ + ".Start"); }
    void FixedUpdate() override { log_->add(id_ + ".FixedUpdate"); }
    void Update() override { log_->add(id_ + ".Update"); }
    void LateUpdate() override { log_->add(id_ + ".LateUpdate"); }
    void OnDisable() override { log_->add(id_ + ".OnDisable"); }
    void OnDestroy() override { log_->add(id_ + ".OnDestroy"); }

  private:
    Log* log_;
    std::string id_;
};

}  // namespace

TEST(Lifecycle, OrderOfCallbacksAcrossTwoFrames) {
    World w;
    Log log;
    GameObject& a = w.CreateObject("a");
    a.AddComponent<Probe>(&log, "A");
    // As a child of a, b needs no Destroy call of its own: destroying a below takes it along.
    GameObject& b = w.CreateObject("b", &a);
    b.AddComponent<Probe>(&log, "B");
    // Awake and OnEnable run inside AddComponent when the object is active, so A's pair is
    // complete before B exists.
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable"}));
    log.lines.clear();
    w.Step();
    // A phase runs through both objects, parent first, before the next phase begins. Start comes
    // ahead of the first FixedUpdate.
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"A.Start", "B.Start", "A.FixedUpdate", "B.FixedUpdate",
                                        "A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate"}));
    log.lines.clear();
    w.Destroy(a);
    EXPECT_TRUE(log.lines.empty());  // deferred to the end of the frame
    w.Step();
    // The doomed objects still get a full frame, without a second Start. Both are then disabled
    // before either gets OnDestroy.
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"A.FixedUpdate", "B.FixedUpdate", "A.Update", "B.Update",
                                        "A.LateUpdate", "B.LateUpdate", "A.OnDisable",
                                        "B.OnDisable", "A.OnDestroy", "B.OnDestroy"}));
    EXPECT_EQ(w.objectCount(), 0u);
}

TEST(Lifecycle, InactiveObjectsAndDisabledComponentsGetNothing) {
    World w;
    Log log;
    GameObject& parent = w.CreateObject("p");
    // Must come before the child gets its probe: under an inactive parent, AddComponent logs
    // nothing and Awake waits for activation.
    parent.SetActive(false);
    GameObject& child = w.CreateObject("c", &parent);
    child.AddComponent<Probe>(&log, "C");
    // A template with a disabled component: awake on attach, nothing else.
    GameObject& other = w.CreateDetached("o");
    auto& off = other.AddComponent<Probe>(&log, "O");
    // Disabled while still detached, so that Attach wakes the component but does not enable it.
    off.setEnabled(false);
    w.Attach(other, nullptr);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"O.Awake"}));
    log.lines.clear();
    w.Step();
    EXPECT_TRUE(log.lines.empty());
    parent.SetActive(true);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"C.Awake", "C.OnEnable"}));
    off.setEnabled(true);
    // Only the last entry is checked because C's two entries are still in the log.
    EXPECT_EQ(log.lines.back(), "O.OnEnable");
    log.lines.clear();
    w.Step();
    // O was awake long before C, but its Start was held back until its first frame enabled. The
    // update entries follow these two.
    EXPECT_EQ(log.lines[0], "C.Start");
    EXPECT_EQ(log.lines[1], "O.Start");
    log.lines.clear();
    parent.SetActive(false);
    // The other object is a root, so switching the parent off does not reach O.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"C.OnDisable"}));
    EXPECT_FALSE(child.activeInHierarchy());
    // The child's own flag is untouched by its parent; only the hierarchy state combines the two.
    EXPECT_TRUE(child.activeSelf());
}

TEST(Lifecycle, RefsToDestroyedThingsReadAsNone) {
    World w;
    Log log;
    GameObject& a = w.CreateObject("a");
    Ref<GameObject> ra(&a);
    Ref<Probe> rp(&a.AddComponent<Probe>(&log, "A"));
    w.Destroy(a);
    EXPECT_TRUE(ra);  // still there until the end of the frame
    w.Step();
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rp);
    EXPECT_EQ(rp.get(), nullptr);

    GameObject& b = w.CreateObject("b");
    Ref<GameObject> rb(&b);
    // No Step follows: an immediate destruction empties the reference before the call returns.
    w.DestroyImmediate(b);
    EXPECT_FALSE(rb);
}

TEST(Transform, MirroredParentFlipsChildrenAndAngles) {
    World w;
    GameObject& chunk = w.CreateObject("chunk");
    chunk.setLocalPosition({10, 5, 0});
    GameObject& barrel = w.CreateObject("barrel", &chunk);
    barrel.setLocalPosition({2, 1, 0});
    barrel.setLocalRotation(30);
    EXPECT_NEAR(barrel.position().x, 12, 1e-5);
    EXPECT_NEAR(barrel.rotation(), 30, 1e-4);
    chunk.setLocalScale({-1, 1, 1});
    // The mirrored parent negates the child's x offset: 10 + (-1 * 2) = 8, while y stays 5 + 1 =
    // 6.
    EXPECT_NEAR(barrel.position().x, 8, 1e-5);
    EXPECT_NEAR(barrel.position().y, 6, 1e-5);
    EXPECT_NEAR(barrel.rotation(), -30, 1e-4);
    EXPECT_LT(barrel.lossyScale().x, 0);
    barrel.setRotation(45);
    EXPECT_NEAR(barrel.rotation(), 45, 1e-4);
    // A world angle set under a mirrored parent is stored with its sign flipped, so 45 becomes -45
    // locally.
    EXPECT_NEAR(barrel.localRotation(), -45, 1e-4);
    // Reparenting keeps the world pose.
    barrel.SetParent(nullptr);
    EXPECT_NEAR(barrel.position().x, 8, 1e-5);
    EXPECT_NEAR(barrel.rotation(), 45, 1e-3);
}
