// 2D physics through real worlds: bodies, colliders, contacts, kinematic moves, constraints,
// compound bodies, moving static parts, removal, the endless world shift and determinism.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/Collider2D.h"
#include "platform/Collision2D.h"
#include "platform/FieldCodec.h"
#include "platform/PhysicsWorld.h"
#include "platform/PolygonCollider2D.h"
#include "platform/Rigidbody2D.h"
#include "platform/TypeRegistry.h"
#include "platform/World.h"

using namespace cc;

namespace {

// The expected distances and speeds below are worked out with this, so it has to equal the time
// one World::Step simulates: 60 steps make one second.
constexpr float kDt = 1.0f / 60.0f;

// Records every contact callback as "<kind> <other object's name> <other's tag>".
class ContactLog : public Component {
  public:
    // In the order the callbacks arrived; several tests check the first and last entries or
    // compare whole logs.
    std::vector<std::string> lines;
    // Set by solid hits alone; triggers carry no Collision2D.
    Collision2D lastEnter;
    // Runs inside the callback, which lets a test destroy objects while the physics step is still
    // delivering contacts.
    std::function<void(Collider2D&)> onTriggerEnter;

    // Counts the lines that begin with kind and a space. The space keeps a kind from matching a
    // longer word, and kind may include a name: "CollisionEnter Paddle" counts hits on the paddle
    // alone.
    int count(const std::string& kind) const {
        int n = 0;
        for (auto& l : lines)
            if (l.rfind(kind + " ", 0) == 0) ++n;
        return n;
    }
    void OnTriggerEnter2D(Collider2D& o) override {
        // Logged before the hook runs, because the hook may destroy o and its name and tag could
        // then no longer be read.
        add("TriggerEnter", o);
        if (onTriggerEnter) onTriggerEnter(o);
    }
    void OnTriggerStay2D(Collider2D& o) override { add("TriggerStay", o); }
    void OnTriggerExit2D(Collider2D& o) override { add("TriggerExit", o); }
    void OnCollisionEnter2D(const Collision2D& c) override {
        lastEnter = c;
        add("CollisionEnter", *c.collider);
        // The collision carries its own copies of the tag and object; each hit logged in any of
        // these tests also checks that they agree with the collider.
        EXPECT_EQ(c.tag, c.collider->gameObject().tag());
        EXPECT_EQ(c.gameObject.get(), &c.collider->gameObject());
    }
    void OnCollisionExit2D(const Collision2D& c) override { add("CollisionExit", *c.collider); }

  private:
    void add(const std::string& kind, Collider2D& o) {
        lines.push_back(kind + " " + o.gameObject().name() + " " + o.gameObject().tag());
    }
};

// A falling circle tagged "Player". The position is in world space even under a parent. With the
// density left alone, the mass is the area: for radius 0.5, pi * 0.25, or about 0.785.
GameObject& makeBall(World& w, const std::string& name, Vec2 at, float radius = 0.5f,
                     GameObject* parent = nullptr) {
    GameObject& o = w.CreateObject(name, parent);
    o.setTag("Player");
    o.setPosition(at);
    o.AddComponent<Rigidbody2D>();
    o.AddComponent<CircleCollider2D>().radius = radius;
    return o;
}

// A box with no Rigidbody2D of its own: it sits on a static body unless an object above it has a
// body to join. The size is the full extent, so a {10, 1} box at the origin has its top at y =
// 0.5.
GameObject& makeBox(World& w, const std::string& name, Vec2 at, Vec2 size, bool trigger = false,
                    const std::string& tag = "Ground", GameObject* parent = nullptr) {
    GameObject& o = w.CreateObject(name, parent);
    o.setTag(tag);
    o.setPosition(at);
    auto& box = o.AddComponent<BoxCollider2D>();
    box.size = size;
    box.isTrigger = trigger;
    return o;
}

void run(World& w, int frames) {
    for (int i = 0; i < frames; ++i) w.Step();
}

// The object must have a Rigidbody2D, as those from makeBall do; there is no check for null.
Rigidbody2D& body(GameObject& o) {
    return *o.GetComponent<Rigidbody2D>();
}
// Finds the log or adds one, so later calls return the same log. The first call must come before
// the steps of interest, since nothing earlier is recorded.
ContactLog& logOf(GameObject& o) {
    auto* l = o.GetComponent<ContactLog>();
    return l ? *l : o.AddComponent<ContactLog>();
}

}  // namespace

// ---------------------------------------------------------------- motion

TEST(PhysicsMotion, FallDistanceFollowsGravityTimesScale) {
    struct Case {
        float gravityScale;
        Vec2 gravity;
    };
    for (Case c :
         {Case{1, {0, -9.81f}}, Case{2, {0, -9.81f}}, Case{0, {0, -9.81f}}, Case{1, {0, -20.0f}}}) {
        World w;
        // Skipped when the world already has this gravity, so a matching default is tested as it
        // stands.
        if (c.gravity != w.physics().gravity()) w.physics().setGravity(c.gravity);
        GameObject& ball = makeBall(w, "Ball", {0, 0});
        body(ball).gravityScale = c.gravityScale;
        const int n = 60;
        run(w, n);
        // Semi-implicit Euler: after n steps the body has fallen g*dt^2*n(n+1)/2, close to g*t^2/2.
        float g = -c.gravity.y * c.gravityScale;
        float t = n * kDt;
        float fallen = -ball.position().y;
        // For g = 9.81 and 60 steps the sum gives 4.987, where g*t^2/2 gives 4.905. The gap of
        // about 0.08 is the integrator's own, so the first check is tight and the second allows
        // 0.02 * g, about 0.2.
        EXPECT_NEAR(fallen, g * kDt * kDt * n * (n + 1) / 2, 1e-3f * (1 + g)) << c.gravityScale;
        EXPECT_NEAR(fallen, 0.5f * g * t * t, 0.02f * g + 1e-4f);
        EXPECT_NEAR(body(ball).velocity.y, -g * t, 1e-3f * (1 + g));
        EXPECT_EQ(ball.position().x, 0.0f);
    }
}

TEST(PhysicsMotion, BallComesToRestOnABoxAndBothSidesHearTheHit) {
    World w;
    GameObject& floor = makeBox(w, "Floor", {0, 0}, {10, 1});
    GameObject& ball = makeBall(w, "Ball", {0, 3});
    ContactLog& ballLog = logOf(ball);
    ContactLog& floorLog = logOf(floor);
    // The ball drops 2 units, which takes about 0.64 s; the rest of the three seconds is for
    // settling.
    run(w, 180);
    EXPECT_NEAR(ball.position().y, 1.0f, 0.02f);  // floor top 0.5 + radius 0.5
    EXPECT_NEAR(body(ball).velocity.y, 0.0f, 1e-3f);
    // The whole log is compared, so a bounce or a flickering contact would show as an extra exit
    // or enter. A solid contact that lasts adds no lines, since ContactLog does not listen for it.
    EXPECT_EQ(ballLog.lines, std::vector<std::string>{"CollisionEnter Floor Ground"});
    EXPECT_EQ(floorLog.lines, std::vector<std::string>{"CollisionEnter Ball Player"});
    // Normals point from the other side towards the receiver; the relative velocity is the
    // other's minus ours at the moment of impact (about sqrt(2 g h) = 6.3).
    EXPECT_NEAR(ballLog.lastEnter.normal.y, 1.0f, 1e-4f);
    EXPECT_NEAR(floorLog.lastEnter.normal.y, -1.0f, 1e-4f);
    EXPECT_GT(ballLog.lastEnter.relativeVelocity.y, 5.5f);
    EXPECT_LT(floorLog.lastEnter.relativeVelocity.y, -5.5f);
    EXPECT_NEAR(ballLog.lastEnter.point.y, 0.5f, 0.05f);
    // collider is the other side and otherCollider the receiver's own.
    EXPECT_EQ(ballLog.lastEnter.otherCollider, ball.GetComponent<Collider2D>());
    EXPECT_NEAR(body(ball).mass(), kPi * 0.25f, 1e-4f);
}

TEST(PhysicsMotion, KinematicMovesArriveExactlyAndPush) {
    World w;
    makeBox(w, "Floor", {0, -0.5f}, {20, 1});
    GameObject& ball = makeBall(w, "Ball", {2, 0.5f});
    ContactLog& ballLog = logOf(ball);
    GameObject& paddle = w.CreateObject("Paddle");
    // The paddle is 1 high, so its bottom edge just meets the floor's top at y = 0.
    paddle.setPosition({0, 0.5f});
    auto& rb = paddle.AddComponent<Rigidbody2D>();
    rb.bodyType = RigidbodyType2D::Kinematic;
    paddle.AddComponent<BoxCollider2D>().size = {0.5f, 1};
    run(w, 30);

    // 0.75 and 0.625 are exact in binary, which is why the arrival can be compared with EXPECT_EQ.
    rb.MovePosition({0.75f, 0.625f});
    w.Step();
    EXPECT_EQ(rb.position(), (Vec2{0.75f, 0.625f}));
    EXPECT_EQ(paddle.position().xy(), (Vec2{0.75f, 0.625f}));
    // However the move is carried out, no velocity may remain afterwards, or the paddle would
    // coast past its target in the next steps.
    EXPECT_EQ(rb.velocity, (Vec2{0, 0}));
    run(w, 5);
    EXPECT_EQ(rb.position(), (Vec2{0.75f, 0.625f}));  // does not drift on

    rb.MoveRotation(30);
    w.Step();
    EXPECT_NEAR(rb.rotation(), 30.0f, 1e-4f);
    EXPECT_NEAR(paddle.rotation(), 30.0f, 1e-4f);
    EXPECT_EQ(rb.angularVelocity, 0.0f);
    // Turned upright again so that the sweep below pushes with a vertical face.
    rb.MoveRotation(0);
    w.Step();

    // Sweeping into the ball pushes it along.
    for (int i = 0; i < 40; ++i) {
        // Each target starts from where the last step ended, so 40 moves of 0.05 carry the centre
        // from 0.75 to 2.75. Its right edge, 0.25 ahead, reaches the ball's left side at 1.5 after
        // about ten moves and pushes it from there.
        rb.MovePosition(rb.position() + Vec2{0.05f, 0});
        w.Step();
    }
    EXPECT_GT(ball.position().x, 2.5f);
    // One enter for the whole push: the paddle and the ball must stay in touch rather than
    // separate and meet again.
    EXPECT_EQ(ballLog.count("CollisionEnter Paddle"), 1);
}

TEST(PhysicsMotion, ConstraintsHoldTheirAxes) {
    struct Case {
        RigidbodyConstraints2D freeze;
        bool xMoves, yMoves, turns;
    };
    // The three freeze flags stand for x, y and rotation; the rows hold none, each one alone, and
    // then all.
    for (Case c : {Case{{}, true, true, true}, Case{{true, false, false}, false, true, true},
                   Case{{false, true, false}, true, false, true},
                   Case{{false, false, true}, true, true, false},
                   Case{RigidbodyConstraints2D::all(), false, false, false}}) {
        World w;
        GameObject& ball = makeBall(w, "Ball", {1, 2});
        Rigidbody2D& rb = body(ball);
        rb.setConstraints(c.freeze);
        // Every axis gets some motion, so a frozen one has something to resist. In half a second a
        // free ball climbs 1 and falls about 1.27, ending near y = 1.73 rather than back at 2, and
        // turns 45 degrees.
        rb.velocity = {3, 2};
        rb.angularVelocity = 90;
        run(w, 30);
        // Exact comparison on purpose: a frozen axis may not creep at all, and its velocity must
        // read zero too.
        EXPECT_EQ(ball.position().x != 1.0f, c.xMoves);
        EXPECT_EQ(ball.position().y != 2.0f, c.yMoves);
        EXPECT_EQ(std::fabs(ball.rotation()) > 1.0f, c.turns);
        EXPECT_EQ(rb.velocity.x != 0.0f, c.xMoves);
        EXPECT_EQ(rb.velocity.y != 0.0f, c.yMoves);
        EXPECT_EQ(rb.angularVelocity != 0.0f, c.turns);
    }
}

TEST(PhysicsMotion, BodyTypeSwitchesKeepTheGivenVelocity) {
    World w;
    GameObject& ball = makeBall(w, "Ball", {0, 0});
    Rigidbody2D& rb = body(ball);
    rb.setKinematic(true);
    run(w, 30);
    EXPECT_EQ(ball.position().xy(), (Vec2{0, 0}));  // a kinematic body ignores gravity

    // Fired: dynamic with a launch velocity.
    rb.setKinematic(false);
    // Set after the switch to dynamic and before the step, it must survive into that step, which
    // then takes off one step of gravity: 10 - 0.1635.
    rb.velocity = {2, 10};
    w.Step();
    EXPECT_NEAR(rb.velocity.x, 2.0f, 1e-5f);
    EXPECT_NEAR(rb.velocity.y, 10.0f - 9.81f * kDt, 1e-4f);
    EXPECT_NEAR(ball.position().x, 2.0f * kDt, 1e-5f);

    // Turning static must stop the body where it is and clear the velocity it had.
    rb.bodyType = RigidbodyType2D::Static;
    Vec2 at = ball.position().xy();
    run(w, 10);
    EXPECT_EQ(ball.position().xy(), at);
    EXPECT_EQ(rb.velocity, (Vec2{0, 0}));

    // Impulses change the velocity at once; forces act in the next step.
    rb.bodyType = RigidbodyType2D::Dynamic;
    // Without gravity the impulse and the force below are the only causes of a change in speed.
    rb.gravityScale = 0;
    w.Step();
    // An impulse divided by the mass is the change in velocity: 3 * mass gives exactly 3, readable
    // before any step.
    rb.AddForce({rb.mass() * 3, 0}, ForceMode2D::Impulse);
    EXPECT_NEAR(rb.velocity.x, 3.0f, 1e-5f);
    // The default mode is a force: 60 * mass over 1/60 s adds 1, taking the speed from 3 to 4.
    rb.AddForce({rb.mass() * 60, 0});
    w.Step();
    EXPECT_NEAR(rb.velocity.x, 4.0f, 1e-4f);
    w.Step();
    EXPECT_NEAR(rb.velocity.x, 4.0f, 1e-4f);  // the force lasted one step
}

// ---------------------------------------------------------------- triggers

TEST(PhysicsContacts, TriggerEnterStayExitReachBothSidesWithTheOthersTag) {
    World w;
    GameObject& zone = makeBox(w, "Coin", {0, 0}, {2, 2}, true, "Coin");
    GameObject& ball = makeBall(w, "Ball", {0, 3});
    ContactLog& ballLog = logOf(ball);
    ContactLog& zoneLog = logOf(zone);
    int overlapping = 0;
    for (int i = 0; i < 90; ++i) {
        w.Step();
        float y = ball.position().y;
        // 1.5 is the box's half height of 1 plus the radius of 0.5.
        if (std::fabs(y) < 1.5f) ++overlapping;  // the circle overlaps the 2x2 box
    }
    ASSERT_LT(ball.position().y, -2.0f);  // fell straight through
    for (ContactLog* l : {&ballLog, &zoneLog}) {
        EXPECT_EQ(l->count("TriggerEnter"), 1);
        EXPECT_EQ(l->count("TriggerExit"), 1);
        EXPECT_EQ(l->count("CollisionEnter"), 0);
        // One step of tolerance, because the step of entry may log an enter instead of a stay.
        EXPECT_NEAR(l->count("TriggerStay"), overlapping, 1);
        EXPECT_EQ(l->lines.front().rfind("TriggerEnter", 0), 0u);
        EXPECT_EQ(l->lines.back().rfind("TriggerExit", 0), 0u);
    }
    EXPECT_EQ(ballLog.lines.front(), "TriggerEnter Coin Coin");
    EXPECT_EQ(zoneLog.lines.front(), "TriggerEnter Ball Player");
}

TEST(PhysicsContacts, ChangingIsTriggerSwapsTheKindOfContact) {
    World w;
    GameObject& floor = makeBox(w, "Floor", {0, 0}, {10, 1});
    GameObject& ball = makeBall(w, "Ball", {0, 1.2f});
    ContactLog& floorLog = logOf(floor);
    run(w, 60);
    ASSERT_EQ(floorLog.lines, std::vector<std::string>{"CollisionEnter Ball Player"});
    // Changed while the ball rests on the floor: the solid contact has to end with an exit and the
    // same overlap begin again as a trigger, both in the next step.
    ball.GetComponent<Collider2D>()->isTrigger = true;
    w.Step();
    EXPECT_EQ(floorLog.count("CollisionExit"), 1);
    EXPECT_EQ(floorLog.count("TriggerEnter"), 1);
    run(w, 60);
    EXPECT_LT(ball.position().y, -1.0f);  // a trigger falls through
    EXPECT_EQ(floorLog.count("TriggerExit"), 1);
}

TEST(PhysicsContacts, DestroyingTheOtherInsideTriggerEnterIsSafe) {
    for (bool immediate : {false, true}) {
        World w;
        GameObject& ball = makeBall(w, "Ball", {0, 2});
        // Coins at y = 0, -2 and -4, one below the other, so the ball meets them one at a time.
        for (int i = 0; i < 3; ++i) makeBox(w, "Coin", {0, -2.0f * i}, {1, 1}, true, "Coin");
        ContactLog& log = logOf(ball);
        int collected = 0;
        // Destroy waits for the end of the frame, while DestroyImmediate takes the coin away in
        // the middle of the callback. Both have to yield one enter and one exit per coin and no
        // stay.
        log.onTriggerEnter = [&](Collider2D& coin) {
            ++collected;
            if (immediate)
                w.DestroyImmediate(coin.gameObject());
            else
                w.Destroy(coin.gameObject());
        };
        run(w, 120);
        EXPECT_EQ(collected, 3) << immediate;
        EXPECT_EQ(log.count("TriggerExit"), 3) << immediate;  // each coin leaves as it goes
        EXPECT_EQ(log.count("TriggerStay"), 0) << immediate;
        EXPECT_EQ(w.FindWithTag("Coin").size(), 0u);
        EXPECT_EQ(w.physics().bodyCount(), 1);
    }
}

TEST(PhysicsContacts, AZoneThatDestroysTheBallOnEnterIsSafe) {
    World w;
    GameObject& ball = makeBall(w, "Ball", {0, 2});
    // The ball listens too, so the object destroyed by the hazard's callback is itself a receiver
    // for the same contact.
    logOf(ball);
    GameObject& hazard = makeBox(w, "Saw", {0, 0}, {1, 1}, true, "HazardSharp");
    ContactLog& hazardLog = logOf(hazard);
    hazardLog.onTriggerEnter = [&](Collider2D& other) { w.DestroyImmediate(other.gameObject()); };
    run(w, 60);
    EXPECT_EQ(w.Find("Ball"), nullptr);
    EXPECT_EQ(hazardLog.count("TriggerEnter"), 1);
    // The hazard still hears an exit although the ball, and the collider it would name, went away
    // inside the enter.
    EXPECT_EQ(hazardLog.count("TriggerExit"), 1);
    EXPECT_EQ(w.physics().bodyCount(), 1);
}

// Ways a collider can leave while touching: the other side hears an exit every time.
TEST(PhysicsContacts, RemovingAColliderSendsExitAndRemovesItsBody) {
    // remove is given the ball or the zone, as removeBall says; the other one is the survivor
    // whose log is checked.
    struct Case {
        const char* name;
        bool removeBall;  // else the zone goes
        std::function<void(World&, GameObject&)> remove;
    };
    std::vector<Case> cases{
        {"zone deactivated", false, [](World&, GameObject& o) { o.SetActive(false); }},
        {"zone collider disabled", false,
         [](World&, GameObject& o) { o.GetComponent<Collider2D>()->setEnabled(false); }},
        {"zone destroyed", false, [](World& w, GameObject& o) { w.Destroy(o); }},
        {"zone destroyed now", false, [](World& w, GameObject& o) { w.DestroyImmediate(o); }},
        {"ball deactivated", true, [](World&, GameObject& o) { o.SetActive(false); }},
        {"ball destroyed", true, [](World& w, GameObject& o) { w.Destroy(o); }},
        {"ball body removed", true,
         [](World& w, GameObject& o) {
             // The collider goes first. Removing the Rigidbody2D first would put the collider on a
             // static body of its own, as RigidbodyAddedLaterTakesOverTheColliders shows.
             w.DestroyImmediate(*o.GetComponent<Collider2D>());
             w.DestroyImmediate(*o.GetComponent<Rigidbody2D>());
         }},
    };
    for (auto& c : cases) {
        World w;
        GameObject& floor = makeBox(w, "Floor", {0, 0}, {10, 1});
        GameObject& zone = makeBox(w, "Zone", {0, 1}, {3, 3}, true, "Wind");
        // Starts just above its resting height of 1.0, well inside the zone, which spans y = -0.5
        // to 2.5.
        GameObject& ball = makeBall(w, "Ball", {0, 1.1f});
        ContactLog& floorLog = logOf(floor);
        ContactLog& zoneLog = logOf(zone);
        ContactLog& ballLog = logOf(ball);
        run(w, 30);
        ASSERT_EQ(zoneLog.count("TriggerEnter"), 1) << c.name;
        ASSERT_EQ(w.physics().bodyCount(), 3);
        // Ball with floor and ball with zone. Floor and zone overlap as well, but both are static
        // and make no touching contact.
        ASSERT_EQ(w.physics().touchingContactCount(), 2);

        c.remove(w, c.removeBall ? ball : zone);
        w.Step();  // deferred destruction happens at the end of this frame
        EXPECT_EQ(w.physics().bodyCount(), 2) << c.name;
        if (c.removeBall) {
            EXPECT_EQ(zoneLog.count("TriggerExit"), 1) << c.name;
            EXPECT_EQ(floorLog.count("CollisionExit"), 1) << c.name;
        } else {
            EXPECT_EQ(ballLog.count("TriggerExit"), 1) << c.name;
            EXPECT_EQ(ballLog.count("CollisionExit"), 0) << c.name;
        }
        // Only this log may be read from here on: the other one can be destroyed along with its
        // object.
        ContactLog& survivor = c.removeBall ? zoneLog : ballLog;
        // The number of stays must not grow after the removal, which would mean a contact had
        // outlived its collider.
        int stays = survivor.count("TriggerStay");
        run(w, 10);
        EXPECT_EQ(survivor.count("TriggerStay"), stays) << c.name;
        EXPECT_EQ(survivor.count("TriggerExit"), 1) << c.name;
        // Without the zone the ball still rests on the floor, leaving one contact; without the
        // ball there is none.
        EXPECT_EQ(w.physics().touchingContactCount(), c.removeBall ? 0 : 1) << c.name;
    }
}

TEST(PhysicsContacts, ReactivatedZoneSeesTheBallAgain) {
    World w;
    makeBox(w, "Floor", {0, 0}, {10, 1});
    GameObject& zone = makeBox(w, "Zone", {0, 1}, {3, 3}, true, "Wind");
    GameObject& ball = makeBall(w, "Ball", {0, 1.1f});
    ContactLog& ballLog = logOf(ball);
    run(w, 30);
    zone.SetActive(false);
    run(w, 5);
    // The ball has not moved out of the zone's area, so the second enter comes from the zone's
    // return alone.
    zone.SetActive(true);
    run(w, 5);
    EXPECT_EQ(ballLog.count("TriggerEnter"), 2);
    EXPECT_EQ(ballLog.count("TriggerExit"), 1);
}

// ---------------------------------------------------------------- compound bodies and static parts

TEST(PhysicsBodies, ChildColliderJoinsTheParentBody) {
    World w;
    // No gravity, so the distances below come from the velocity alone.
    w.physics().setGravity({0, 0});
    GameObject& ball = makeBall(w, "Ball", {0, 5});
    GameObject& arm = makeBox(w, "Arm", {2, 5}, {1, 1}, false, "Player", &ball);
    auto* armCollider = arm.GetComponent<Collider2D>();
    Rigidbody2D& rb = body(ball);
    EXPECT_EQ(armCollider->attachedRigidbody(), &rb);
    EXPECT_EQ(w.physics().bodyCount(), 1);
    // Circle and box add up: 0.785 + 1 * 1.
    EXPECT_NEAR(rb.mass(), kPi * 0.25f + 1.0f, 1e-4f);

    rb.velocity = {0, -1};
    run(w, 60);
    EXPECT_NEAR(arm.position().y, 4.0f, 1e-3f);  // the child rides along
    EXPECT_EQ(arm.localPosition().xy(), (Vec2{2, 0}));
    EXPECT_EQ(w.physics().OverlapPoint({2, 4}), std::vector<Collider2D*>{armCollider});

    // Mirroring the body's object mirrors the compound shape.
    ball.setLocalScale({-1, 1, 1});
    // Asked without a step in between: a query has to take in changed transforms before it
    // answers. The arm's local x of 2 becomes -2 in the mirror.
    EXPECT_TRUE(w.physics().OverlapPoint({2, 4}).empty());
    EXPECT_EQ(w.physics().OverlapPoint({-2, 4}), std::vector<Collider2D*>{armCollider});

    // Contacts of the child collider also reach the body's object.
    GameObject& coin = makeBox(w, "Coin", {-2, 3}, {0.5f, 0.5f}, true, "Coin");
    ContactLog& armLog = logOf(arm);
    ContactLog& ballLog = logOf(ball);
    ContactLog& coinLog = logOf(coin);
    run(w, 60);
    EXPECT_EQ(armLog.lines.front(), "TriggerEnter Coin Coin");
    EXPECT_EQ(ballLog.lines.front(), "TriggerEnter Coin Coin");
    // The coin is told about the object that holds the collider, not the one that holds the body,
    // although both of those hear the contact.
    EXPECT_EQ(coinLog.lines.front(), "TriggerEnter Arm Player");

    // Moving the child under another body moves its shape over.
    GameObject& other = makeBall(w, "Other", {10, 0});
    // The shape's mass has to go with it: the old body falls back to the bare circle and the new
    // one gains the box's 1.
    arm.SetParent(&other);
    run(w, 1);
    EXPECT_EQ(armCollider->attachedRigidbody(), &body(other));
    EXPECT_NEAR(rb.mass(), kPi * 0.25f, 1e-4f);
    EXPECT_NEAR(body(other).mass(), kPi * 0.25f + 1.0f, 1e-4f);
}

TEST(PhysicsBodies, CollidersDeepBelowAReparentedObjectChangeBody) {
    World w;
    w.physics().setGravity({0, 0});
    GameObject& cart = makeBall(w, "Cart", {0, 0});
    GameObject& frame = w.CreateObject("Frame");
    frame.setPosition({3, 0});
    GameObject& post = w.CreateObject("Post", &frame);
    GameObject& lamp = makeBox(w, "Lamp", {3, 1}, {0.5f, 0.5f}, false, "Ground", &post);
    auto* lampCollider = lamp.GetComponent<Collider2D>();
    // Frame and Post have no colliders and need no bodies, so the count of 2 is the cart and the
    // lamp.
    run(w, 2);  // still, on a static body of its own
    EXPECT_EQ(lampCollider->attachedRigidbody(), nullptr);
    EXPECT_EQ(w.physics().bodyCount(), 2);

    // The object that changes parent has no collider itself, so the change must reach colliders
    // anywhere below it.
    frame.SetParent(&cart);  // two levels above the collider
    run(w, 1);
    EXPECT_EQ(lampCollider->attachedRigidbody(), &body(cart));
    EXPECT_EQ(w.physics().bodyCount(), 1);
    body(cart).velocity = {0, 6};
    run(w, 30);
    // Half a second at speed 6 adds 3 to the starting height of 1.
    EXPECT_NEAR(lamp.position().y, 4.0f, 0.02f);  // rides along

    // A body switched off and on between two looks is still found.
    body(cart).setEnabled(false);
    // Read with no step in between, so the answer must follow the switch at once, both off and on.
    EXPECT_EQ(lampCollider->attachedRigidbody(), nullptr);
    body(cart).setEnabled(true);
    EXPECT_EQ(lampCollider->attachedRigidbody(), &body(cart));

    // Post leaves the cart's tree with the lamp under it. The query uses the lamp's own position,
    // so it holds wherever the move put it.
    post.SetParent(nullptr);
    run(w, 1);
    EXPECT_EQ(lampCollider->attachedRigidbody(), nullptr);
    EXPECT_EQ(w.physics().OverlapPoint(lamp.position().xy()),
              std::vector<Collider2D*>{lampCollider});
}

TEST(PhysicsBodies, RigidbodyAddedLaterTakesOverTheColliders) {
    World w;
    GameObject& crate = makeBox(w, "Crate", {0, 5}, {1, 1});
    GameObject& lid = makeBox(w, "Lid", {0, 5.75f}, {1, 0.5f}, false, "Ground", &crate);
    EXPECT_EQ(w.physics().bodyCount(), 2);  // two static bodies
    // Adding the body has to claim the crate's own collider and the lid's on the child, and drop
    // both static bodies.
    auto& rb = crate.AddComponent<Rigidbody2D>();
    EXPECT_EQ(w.physics().bodyCount(), 1);
    EXPECT_EQ(lid.GetComponent<Collider2D>()->attachedRigidbody(), &rb);
    run(w, 30);
    // Half a second of falling takes about 1.27 off the starting 5, to roughly 3.73. The lid keeps
    // its 0.75 offset because both shapes are one rigid body.
    EXPECT_LT(crate.position().y, 4.0f);
    EXPECT_NEAR(lid.position().y - crate.position().y, 0.75f, 1e-4f);
    w.DestroyImmediate(rb);
    EXPECT_EQ(w.physics().bodyCount(), 2);  // back on static bodies of their own
    EXPECT_EQ(lid.GetComponent<Collider2D>()->attachedRigidbody(), nullptr);
}

TEST(PhysicsBodies, StaticColliderFollowsItsMovingParent) {
    World w;
    GameObject& chunk = w.CreateObject("Chunk");
    GameObject& wall = makeBox(w, "Wall", {3, 0}, {1, 4}, false, "Ground", &chunk);
    auto* wallCollider = wall.GetComponent<Collider2D>();

    // Origin, direction and greatest length. The wall's centre is at 3 and it is 1 wide, so the
    // ray meets its near face at 2.5.
    auto hit = w.physics().Raycast({0, 0}, {1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, wallCollider);
    EXPECT_NEAR(hit->point.x, 2.5f, 0.02f);
    EXPECT_NEAR(hit->normal.x, -1.0f, 1e-5f);
    EXPECT_NEAR(hit->distance, 2.5f, 0.02f);

    chunk.setPosition({0, 10});
    // No step has run since the parent moved, so the ray must see the wall's new place by itself.
    EXPECT_FALSE(w.physics().Raycast({0, 0}, {1, 0}, 10));
    EXPECT_TRUE(w.physics().Raycast({0, 10}, {1, 0}, 10));
    // The offset (3, 0) turns to (0, 3) about the chunk at (0, 10), and the 1 x 4 wall now lies
    // flat, from x = -2 to 2 and y = 12.5 to 13.5.
    chunk.setRotation(90);  // the wall swings to (0, 13)
    EXPECT_EQ(w.physics().OverlapPoint({0, 13}), std::vector<Collider2D*>{wallCollider});
    // The circle reaches left to 1.8, inside the wall's end at 2; the next one reaches only 2.1.
    EXPECT_EQ(w.physics().OverlapCircle({2.3f, 13}, 0.5f), std::vector<Collider2D*>{wallCollider});
    EXPECT_TRUE(w.physics().OverlapCircle({2.6f, 13}, 0.5f).empty());

    // Bodies meet it there too.
    GameObject& ball = makeBall(w, "Ball", {0, 16});
    run(w, 120);
    EXPECT_NEAR(ball.position().y, 13.5f + 0.5f, 0.02f);
}

TEST(PhysicsBodies, ShapesFollowScaleAndMirroring) {
    World w;
    // A triangle mirrored by its object's scale.
    GameObject& ramp = w.CreateObject("Ramp");
    // A negative scale also reverses the order of the corners, so an outline has to work in either
    // direction.
    ramp.setLocalScale({-1, 1, 1});
    ramp.AddComponent<PolygonCollider2D>().points = {{0, 0}, {2, 0}, {0, 1}};
    EXPECT_EQ(w.physics().OverlapPoint({-0.5f, 0.25f}).size(), 1u);
    EXPECT_TRUE(w.physics().OverlapPoint({0.5f, 0.25f}).empty());

    // A concave L is split: its notch stays empty.
    GameObject& ell = w.CreateObject("L");
    ell.setPosition({10, 0});
    ell.AddComponent<PolygonCollider2D>().points = {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}};
    EXPECT_EQ(w.physics().OverlapPoint({10.5f, 2.5f}).size(), 1u);
    EXPECT_EQ(w.physics().OverlapPoint({12.5f, 0.5f}).size(), 1u);
    // Local (2, 2) lies between the two arms; a convex hull around the same corners would cover
    // it.
    EXPECT_TRUE(w.physics().OverlapPoint({12, 2}).empty());

    // Boxes and circles scale with their object (a circle by the larger scale).
    GameObject& crate = makeBox(w, "Crate", {20, 0}, {1, 1});
    // Half extents become 1 and 1.5, so the right edge is at x = 21, between the two points asked
    // about.
    crate.setLocalScale({2, 3, 1});
    EXPECT_EQ(w.physics().OverlapPoint({20.9f, 1.4f}).size(), 1u);
    EXPECT_TRUE(w.physics().OverlapPoint({21.1f, 0}).empty());
    GameObject& ball = w.CreateObject("Ball");
    ball.setPosition({30, 0});
    ball.setLocalScale({1, 3, 1});
    ball.AddComponent<CircleCollider2D>();
    // The larger scale of 3 makes the untouched default radius of 0.5 into 1.5, reaching 31.5.
    EXPECT_EQ(w.physics().OverlapPoint({31.4f, 0}).size(), 1u);

    // A radius changed at run time is rebuilt.
    ball.GetComponent<CircleCollider2D>()->radius = 0.1f;
    // 0.1 * 3 leaves a radius of 0.3, well short of the point 1.4 away.
    EXPECT_TRUE(w.physics().OverlapPoint({31.4f, 0}).empty());
}

TEST(PhysicsBodies, PolygonOutlinesAreCheckedAndSplit) {
    EXPECT_EQ(PolygonCollider2D::checkPoints({{0, 0}, {1, 0}, {0, 1}}), "");
    // Refused in turn: too few corners, no area because all three lie on one line, and edges that
    // cross. An empty string means the outline is accepted.
    EXPECT_NE(PolygonCollider2D::checkPoints({{0, 0}, {1, 0}}), "");
    EXPECT_NE(PolygonCollider2D::checkPoints({{0, 0}, {1, 1}, {2, 2}}), "");
    EXPECT_NE(PolygonCollider2D::checkPoints({{0, 0}, {1, 1}, {1, 0}, {0, 1}}), "");  // bow tie

    // A convex 12-gon becomes fans of at most 8 corners covering the same area.
    std::vector<Vec2> round;
    for (int i = 0; i < 12; ++i) round.push_back(rotateDeg({1, 0}, 30.0f * i));
    auto fans = PolygonCollider2D::convexPieces(round);
    // A convex 12-gon makes 10 triangles and a piece of 8 corners holds 6 of them, so two pieces
    // are the fewest possible.
    EXPECT_EQ(fans.size(), 2u);
    for (auto& f : fans) EXPECT_LE(f.size(), 8u);

    World w;
    GameObject& level = w.CreateObject("Level");
    GameObject& bad = w.CreateObject("Bad", &level);
    auto& poly = bad.AddComponent<PolygonCollider2D>();  // no points yet: no shape, no error
    EXPECT_FALSE(poly.hasShapes());
    poly.points = {{0, 0}, {1, 1}, {1, 0}, {0, 1}};
    try {
        // Assigning bad points raises nothing; the error comes when the shapes are rebuilt, and it
        // gives the object's path so that the data can be found.
        w.physics().syncTransforms();
        ADD_FAILURE() << "no error";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("'Level/Bad'"), std::string::npos) << e.what();
    }
    // The same bad outline must not throw again every frame, or the world could not go on. New
    // points are a fresh attempt, and the next step builds the shape.
    EXPECT_NO_THROW(w.Step());  // reported once
    poly.points = {{0, 0}, {1, 0}, {0, 1}};
    w.Step();
    EXPECT_TRUE(poly.hasShapes());
}

// ---------------------------------------------------------------- world shift

namespace {

// Moves a kinematic platform a little every frame from Update (as level movers do).
class Mover : public Component {
  public:
    void Update() override {
        auto* rb = gameObject().GetComponent<Rigidbody2D>();
        // Queues an absolute target; the body gets there in a later physics step. That pending
        // target is what a shift in the same frame must carry along.
        rb->MovePosition(gameObject().position().xy() + Vec2{0.02f, 0});
    }
};

// Shifts every root down by 100 in a given frame, after the mover has queued its move.
class Shifter : public Component {
  public:
    // The default matches no frame, so a world built with -1 is not shifted.
    int atFrame = -1;
    void Update() override {
        if (world().time().frameCount != atFrame) return;
        // Roots only: children move with their parents and would otherwise be shifted twice.
        for (GameObject* r : world().roots()) r->translate({0, -100, 0});
    }
};

GameObject& buildShiftScene(World& w, int shiftFrame) {
    makeBox(w, "Floor", {0, 0}, {40, 1});
    makeBox(w, "Zone", {-5, 1.5f}, {3, 3}, true, "Wind");
    makeBall(w, "Resting", {-5, 1.2f});
    // Bouncing keeps contacts beginning and ending on both sides of the shift.
    makeBall(w, "Bouncer", {5, 4}).GetComponent<Collider2D>()->bounciness = 0.8f;
    GameObject& flyer = makeBall(w, "Flyer", {10, 5});
    body(flyer).gravityScale = 0.5f;
    body(flyer).velocity = {1, 6};
    // Its top is at 3.25, so the rider, dropped from 3.8, comes to rest at 3.75.
    GameObject& platform = makeBox(w, "Platform", {-14, 3}, {6, 0.5f});
    platform.AddComponent<Rigidbody2D>().setKinematic(true);
    platform.AddComponent<Mover>();
    makeBall(w, "Rider", {-14, 3.8f});
    // Done before the director exists, so each physical object has a log and the director none.
    for (GameObject* o : w.roots()) logOf(*o);
    GameObject& director = w.CreateObject("Director");
    // Created after the platform, so that its Update follows the mover's and finds a move already
    // queued.
    director.AddComponent<Shifter>().atFrame = shiftFrame;
    return director;
}

}  // namespace

TEST(PhysicsWorldShift, MovingEverythingDownBy100ChangesNothingElse) {
    // Two equal scenes stepped together; the plain one says what the shifted one should have done.
    World plain, shifted;
    buildShiftScene(plain, -1);
    buildShiftScene(shifted, 60);
    const char* names[] = {"Resting", "Bouncer", "Flyer", "Platform", "Rider"};
    std::vector<std::string> restingBefore, riderBefore;
    for (int frame = 1; frame <= 110; ++frame) {
        plain.Step();
        shifted.Step();
        // Kept right after the shifting frame, so that later lines can be looked at on their own.
        if (frame == 60) {
            restingBefore = logOf(*shifted.Find("Resting")).lines;
            riderBefore = logOf(*shifted.Find("Rider")).lines;
        }
        float dy = frame >= 60 ? -100.0f : 0.0f;
        for (const char* n : names) {
            GameObject& a = *plain.Find(n);
            GameObject& b = *shifted.Find(n);
            ASSERT_NEAR(b.position().x, a.position().x, 2e-3f) << n << " frame " << frame;
            ASSERT_NEAR(b.position().y, a.position().y + dy, 2e-3f) << n << " frame " << frame;
            ASSERT_NEAR(body(b).velocity.x, body(a).velocity.x, 2e-3f) << n << " frame " << frame;
            ASSERT_NEAR(body(b).velocity.y, body(a).velocity.y, 2e-3f) << n << " frame " << frame;
            // Compared exactly: contacts dropped and found again by the shift would add an exit
            // and an enter.
            ASSERT_EQ(logOf(b).lines, logOf(a).lines) << n << " frame " << frame;
        }
    }
    // The resting ball kept its floor and its zone, the rider its platform: only stays since.
    auto added = [](const std::vector<std::string>& before, const std::vector<std::string>& now) {
        // Relies on a log growing only at its end, so that before is the beginning of now.
        return std::vector<std::string>(now.begin() + static_cast<long>(before.size()), now.end());
    };
    for (const std::string& l : added(restingBefore, logOf(*shifted.Find("Resting")).lines))
        EXPECT_EQ(l, "TriggerStay Zone Wind");
    // A lasting solid contact logs nothing, so any new line would mean the rider lost its platform
    // for a moment.
    EXPECT_EQ(added(riderBefore, logOf(*shifted.Find("Rider")).lines), std::vector<std::string>{});
    // The platform made its moves through the shift and carried the rider along.
    GameObject& platform = *shifted.Find("Platform");
    GameObject& rider = *shifted.Find("Rider");
    EXPECT_NEAR(platform.position().x, -14 + 109 * 0.02f, 1e-3f);  // the last move is pending
    // Half the platform's height, 0.25, plus the rider's radius of 0.5.
    EXPECT_NEAR(rider.position().y - platform.position().y, 0.75f, 0.02f);
    EXPECT_GT(rider.position().x, -13.5f);
}

// ---------------------------------------------------------------- determinism and data

TEST(PhysicsWorldState, SameInputsGiveTheSameWorld) {
    // Builds and runs one world from nothing but the seed, returning its hash and adding every
    // ball's contact lines to events.
    auto simulate = [](std::uint64_t seed, std::vector<std::string>& events) {
        World w(seed);
        makeBox(w, "Floor", {0, 0}, {12, 1});
        makeBox(w, "Left", {-6, 5}, {1, 10});
        makeBox(w, "Right", {6, 5}, {1, 10});
        makeBox(w, "Zone", {0, 2}, {4, 1}, true, "Coin");
        for (int i = 0; i < 30; ++i) {
            // The seed enters through these positions. Braces are evaluated from left to right, so
            // x is drawn before y on every run; plain function arguments would not promise that
            // order.
            GameObject& b =
                makeBall(w, "Ball " + std::to_string(i),
                         {w.random().range(-5.0f, 5.0f), w.random().range(2.0f, 12.0f)}, 0.3f);
            b.GetComponent<Collider2D>()->bounciness = 0.3f;
            logOf(b);
        }
        run(w, 150);
        for (GameObject* o : w.FindWithTag("Player"))
            for (auto& l : logOf(*o).lines) events.push_back(o->name() + ": " + l);
        return w.stateHash();
    };
    std::vector<std::string> e1, e2, e3;
    std::uint64_t h1 = simulate(7, e1), h2 = simulate(7, e2), h3 = simulate(8, e3);
    EXPECT_EQ(h1, h2);
    EXPECT_EQ(e1, e2);
    // Two empty logs would be equal as well, so this shows that the comparison had something to
    // compare.
    EXPECT_FALSE(e1.empty());
    // A different seed has to reach the hash; otherwise the equality above would prove little.
    EXPECT_NE(h1, h3);
}

TEST(PhysicsWorldState, ComponentsReadTheirFieldsFromData) {
    World w;
    GameObject& o = w.CreateObject("Ball");
    auto& rb = o.AddComponent<Rigidbody2D>();
    auto& circle = o.AddComponent<CircleCollider2D>();
    const TypeInfo* rbType = TypeRegistry::instance().find("Rigidbody2D");
    const TypeInfo* circleType = TypeRegistry::instance().find("CircleCollider2D");
    // Stops here if a type is not registered, since both pointers are followed below.
    ASSERT_TRUE(rbType && circleType);
    ASSERT_TRUE(TypeRegistry::instance().find("BoxCollider2D"));
    ASSERT_TRUE(TypeRegistry::instance().find("PolygonCollider2D"));
    PlainLoadContext ctx;
    rbType->field("bodyType")->read(rb, "Kinematic", ctx);
    // The name in the data need not be a member's name: this one ends up as freezeRotation in the
    // body's constraints.
    rbType->field("m_freezeRotation")->read(rb, true, ctx);
    // 0.5 and the radius of 0.25 are exact as floats, so they can be compared with EXPECT_EQ after
    // the conversion.
    rbType->field("gravityScale")->read(rb, 0.5, ctx);
    circleType->field("radius")->read(circle, 0.25, ctx);
    circleType->field("isTrigger")->read(circle, true, ctx);
    EXPECT_TRUE(rb.isKinematic());
    EXPECT_TRUE(rb.constraints().freezeRotation);
    EXPECT_EQ(rb.gravityScale, 0.5f);
    EXPECT_EQ(circle.radius, 0.25f);
    EXPECT_TRUE(circle.isTrigger);
    EXPECT_THROW(rbType->field("bodyType")->read(rb, "Floating", ctx), DataError);
    for (const char* f : {"offset", "density", "friction", "bounciness"})
        EXPECT_TRUE(circleType->field(f)) << f;
    // Also shows that the refused "Floating" left the earlier value in place, and that writing
    // gives back the same word that reading takes.
    EXPECT_EQ(rbType->field("bodyType")->write(rb), "Kinematic");
}
