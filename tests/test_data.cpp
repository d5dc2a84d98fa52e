// Authored data: curves, templates, nested templates, references, scenes and the
// refusal of broken files.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/Curve.h"
#include "platform/DataFile.h"
#include "platform/Math.h"
#include "platform/Prefab.h"
#include "platform/Resources.h"
#include "platform/TypeRegistry.h"
#include "platform/World.h"

using namespace cc;
namespace fs = std::filesystem;

namespace {

enum class DataTestMood { Calm, Angry, Sleepy };

}  // namespace

// The names stand in the order of the enumerators, so "SLEEPY" reads as the third value. They also
// appear in this order in the message for an unknown name.
CC_ENUM_NAMES(DataTestMood, "CALM", "ANGRY", "SLEEPY")

namespace {

struct DataTestWeight {
    // These defaults are part of what is tested: a record in a data file keeps them for the fields
    // it leaves out.
    int m_spawnChance = 100;
    int m_usedChance = 0;
    int m_regrowthAmount = 10;
    static void Fields(StructFieldList<DataTestWeight>& f) {
        f.add("m_spawnChance", &DataTestWeight::m_spawnChance)
            .add("m_usedChance", &DataTestWeight::m_usedChance)
            .add("m_regrowthAmount", &DataTestWeight::m_regrowthAmount);
    }
};

struct DataTestEntry {
    std::string m_name;
    // A record inside a list inside a component: an error here must carry the full path, such as
    // /components/0/m_entries/0/m_chance/m_spawnChance.
    DataTestWeight m_chance;
    TemplateRef m_prefab;
    static void Fields(StructFieldList<DataTestEntry>& f) {
        f.add("m_name", &DataTestEntry::m_name)
            .add("m_chance", &DataTestEntry::m_chance)
            .add("m_prefab", &DataTestEntry::m_prefab);
    }
};

// Collects lifecycle lines from the probes of one world (a world singleton).
class DataTestLog : public Component {
  public:
    std::vector<std::string> lines;
    // Null when the world has no log. The static cast relies on addLog being the one to fill the
    // slot for this type.
    static DataTestLog* of(World& w) {
        return static_cast<DataTestLog*>(w.singleton(typeid(DataTestLog)));
    }
};

class DataTestOther : public Component {
  public:
    int m_value = 0;
    static void Fields(FieldList<DataTestOther>& f) { f.add("m_value", &DataTestOther::m_value); }
};

// Exists so that a reference typed as DataTestOther can be resolved to a component of a derived
// type.
class DataTestOtherDerived : public DataTestOther {
  public:
    static void Fields(FieldList<DataTestOtherDerived>& f) {
        // FieldList<T>::add takes members of T itself: name the inherited one as such.
        f.add("m_value", static_cast<int DataTestOtherDerived::*>(&DataTestOther::m_value));
    }
};

// Has one field of each kind the loader supports in these tests, and notes in its callbacks what
// was already set when they ran.
class DataTestProbe : public Component {
  public:
    float m_float = 1;
    int m_int = 2;
    bool m_bool = false;
    std::string m_string = "default";
    double m_double = 0;
    Vec2 m_vec2{};
    Vec3 m_vec3{};
    Color m_color{};
    DataTestMood m_mood = DataTestMood::Calm;
    std::vector<int> m_ints;
    std::vector<Vec3> m_points;
    Curve m_curve;
    DataTestWeight m_weight;
    std::vector<DataTestEntry> m_entries;
    Ref<GameObject> m_target;
    Ref<DataTestOther> m_other;
    std::vector<Ref<GameObject>> m_targets;
    TemplateRef m_template;

    // What Awake saw: fields and references are set before it runs.
    bool awakeSawTarget = false;
    // World position, not local, so a test can tell whether the parent was taken into account
    // before Awake.
    Vec3 awakePosition{};
    float awakeRotation = 0;

    // The strings are the keys in the data files. The awake members are left out because Awake
    // fills them, not the data.
    static void Fields(FieldList<DataTestProbe>& f) {
        f.add("m_float", &DataTestProbe::m_float)
            .add("m_int", &DataTestProbe::m_int)
            .add("m_bool", &DataTestProbe::m_bool)
            .add("m_string", &DataTestProbe::m_string)
            .add("m_double", &DataTestProbe::m_double)
            .add("m_vec2", &DataTestProbe::m_vec2)
            .add("m_vec3", &DataTestProbe::m_vec3)
            .add("m_color", &DataTestProbe::m_color)
            .add("m_mood", &DataTestProbe::m_mood)
            .add("m_ints", &DataTestProbe::m_ints)
            .add("m_points", &DataTestProbe::m_points)
            .add("m_curve", &DataTestProbe::m_curve)
            .add("m_weight", &DataTestProbe::m_weight)
            .add("m_entries", &DataTestProbe::m_entries)
            .add("m_target", &DataTestProbe::m_target)
            .add("m_other", &DataTestProbe::m_other)
            .add("m_targets", &DataTestProbe::m_targets)
            .add("m_template", &DataTestProbe::m_template);
    }

    void Awake() override {
        // An empty Ref converts to false, so this records whether references were resolved before
        // Awake ran.
        awakeSawTarget = static_cast<bool>(m_target);
        awakePosition = gameObject().position();
        awakeRotation = gameObject().rotation();
        log(".Awake");
    }
    void OnEnable() override { log(".OnEnable"); }

  private:
    void log(const char* what) {
        // Lines read like "A.Awake". Without a log in the world nothing is recorded, so probes
        // also work in tests that never call addLog.
        if (auto* l = DataTestLog::of(world())) l->lines.push_back(gameObject().name() + what);
    }
};

// A value that checks fine but refuses to be set on a real object: drives the
// roll-back of a half-built instance.
struct DataTestFlaky {
    int v = 0;
};

}  // namespace

template <>
struct cc::Codec<DataTestFlaky> {
    static std::string name() { return "flaky"; }
    // Runs once when the file is checked and again when an instance is built. The empty path asks
    // for the object itself, which does not exist yet during the check, so the file loads; during
    // building it does exist, and the read throws.
    static void read(const nlohmann::json& j, DataTestFlaky& v, LoadContext& ctx) {
        // Tested before the object is asked for, so a value of the wrong type is already refused
        // when the file is checked.
        if (!j.is_number_integer()) throw DataError("expected an integer");
        if (ctx.refObject("")) throw DataError("refused while building");
        v.v = j.get<int>();
    }
    static nlohmann::json write(const DataTestFlaky& v) { return v.v; }
};

namespace {

class DataTestFlakyHolder : public Component {
  public:
    DataTestFlaky m_flaky;
    static void Fields(FieldList<DataTestFlakyHolder>& f) {
        f.add("m_flaky", &DataTestFlakyHolder::m_flaky);
    }
};

}  // namespace

// The registrations come after the Codec specialisation, because C++ requires a specialisation to
// be declared before the first use that would instantiate the general template.
CC_COMPONENT(DataTestOther)
CC_COMPONENT(DataTestOtherDerived)
CC_COMPONENT(DataTestProbe)
CC_COMPONENT(DataTestFlakyHolder)

namespace {

const fs::path kData = CC_TEST_DATA_DIR;

// Call it before instantiating probes, since they look the log up at the moment they write. It
// adds an object of its own, so take object counts after it.
DataTestLog& addLog(World& w) {
    GameObject& o = w.CreateObject("Log");
    auto& log = o.AddComponent<DataTestLog>();
    w.setSingleton(typeid(DataTestLog), &log);
    return log;
}

// A scratch folder for data files written by a test.
class TempDir {
  public:
    TempDir() {
        // The process id keeps test runs in parallel apart, and the counter keeps several folders
        // of one process apart.
        path_ = fs::temp_directory_path() /
                ("cc_data_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
        fs::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        // The overload with an error code does not throw, which matters in a destructor: it may
        // run while a failed check is already unwinding the stack.
        fs::remove_all(path_, ec);
    }
    fs::path write(const std::string& name, const std::string& text) const {
        fs::path p = path_ / name;
        // The temporary stream is destroyed at the end of this statement, so the text is flushed
        // and the file closed before a test loads it.
        std::ofstream(p) << text;
        return p;
    }

  private:
    fs::path path_;
    static inline int counter_ = 0;
};

// Round trip of one field: write it, read it into a fresh component, write again.
nlohmann::json roundTrip(const Component& c, const std::string& field) {
    // typeid on a reference to a polymorphic object gives its real type, so the table of the
    // derived component is found although the parameter is a Component.
    const TypeInfo* t = TypeRegistry::instance().find(typeid(c));
    const FieldInfo* f = t->field(field);
    nlohmann::json first = f->write(c);
    auto fresh = t->create();
    PlainLoadContext plain;
    f->read(*fresh, first, plain);
    // Comparing the written JSON instead of the values lets one function serve every kind of
    // field, without needing an equality operator for each type. The first form is returned so
    // that a caller can check the notation too.
    EXPECT_EQ(f->write(*fresh), first) << field;
    return first;
}

}  // namespace

// ---------------------------------------------------------------- curves

TEST(Curve, WrappingTakesTheRemainderToTheBitAsTheLibraryDoes) {
    // Looping curves wrap their time with a remainder that skips the library call while the time
    // is within a few lengths: the answers must be the library's exactly (replays depend on it).
    auto same = [](float x, float y) {
        const float a = fmodExact(x, y), b = std::fmod(x, y);
        // Comparing bits tells -0 from 0, which == would not. NaN needs its own test because two
        // NaNs may differ in their bits.
        return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b) ||
               (std::isnan(a) && std::isnan(b));
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Covers exact multiples, signed zeros, a time just below a multiple, subnormal numbers, a
    // zero or infinite length, NaN, negative lengths and a quotient as large as 1e30 / 3.
    const float edges[][2] = {{0.f, 1.f},   {-0.f, 1.f},  {3.f, 1.5f},      {-3.f, 1.5f},
                              {2.f, 1.f},   {4.f, 1.f},   {3.999999f, 1.f}, {1e-40f, 3e-41f},
                              {5.f, 0.f},   {inf, 2.f},   {2.f, inf},       {NAN, 1.f},
                              {1.f, NAN},   {7.f, -2.f},  {-7.f, -2.f},     {3.4e38f, 2e38f},
                              {1e30f, 3.f}, {0.1f, 0.03f}};
    for (const auto& e : edges) EXPECT_TRUE(same(e[0], e[1])) << e[0] << " mod " << e[1];
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> len(1e-3f, 50.f), times(-5.f, 5.f);
    for (int i = 0; i < 200000; ++i) {
        // y is drawn before x and scales it, so times reach five lengths to either side of zero
        // and fall on both sides of the shortcut's limit.
        const float y = len(rng), x = y * times(rng);
        // ASSERT ends the test at the first mismatch, where EXPECT could print up to 200000
        // failures.
        ASSERT_TRUE(same(x, y)) << x << " mod " << y;
    }
}

TEST(Curve, HoldsOutsideTheKeysByDefault) {
    // Rises from 10 at time 1 to 30 at time 3, so time 2 lies halfway at 20. Outside the keys the
    // nearest end value holds.
    Curve c = Curve::Linear(1, 10, 3, 30);
    EXPECT_FLOAT_EQ(c.Evaluate(0), 10);
    EXPECT_FLOAT_EQ(c.Evaluate(2), 20);
    EXPECT_FLOAT_EQ(c.Evaluate(3), 30);
    EXPECT_FLOAT_EQ(c.Evaluate(99), 30);
    EXPECT_FLOAT_EQ(c.firstTime(), 1);
    EXPECT_FLOAT_EQ(c.lastTime(), 3);
    EXPECT_FLOAT_EQ(c.duration(), 2);
    // An empty curve yields 0, and a curve with one key yields that key's value at any time, so
    // callers need no check for either.
    EXPECT_FLOAT_EQ(Curve().Evaluate(5), 0);
    EXPECT_FLOAT_EQ(Curve({{2, 7, 0, 0}}).Evaluate(-3), 7);
    EXPECT_FLOAT_EQ(Curve::Constant(4).Evaluate(0.3f), 4);
}

TEST(Curve, LoopJumpsBackToTheStartInsteadOfSweeping) {
    Curve c = Curve::Linear(0, 0, 1, 1);
    c.postWrapMode = WrapMode::Loop;
    c.preWrapMode = WrapMode::Loop;
    EXPECT_NEAR(c.Evaluate(0.99f), 0.99f, 1e-5);
    EXPECT_FLOAT_EQ(c.Evaluate(1), 1);  // the last key itself is still reached
    // 1.01 is one length plus 0.01 and so reads as 0.01; -0.25 counts back from the end and reads
    // as 0.75. Exactly 1 is not wrapped to 0.
    EXPECT_NEAR(c.Evaluate(1.01f), 0.01f, 1e-5);
    EXPECT_NEAR(c.Evaluate(2.5f), 0.5f, 1e-5);
    EXPECT_NEAR(c.Evaluate(-0.25f), 0.75f, 1e-5);
    // One frame across the wrap moves the value by almost the whole range.
    EXPECT_GT(std::fabs(c.Evaluate(1.005f) - c.Evaluate(0.995f)), 0.9f);
}

TEST(Curve, PingPongMirrorsEveryOtherPass) {
    Curve c = Curve::Linear(0, 0, 2, 1);
    c.postWrapMode = WrapMode::PingPong;
    c.preWrapMode = WrapMode::PingPong;
    // The curve is 2 long. Time 2.5 is 0.5 past the end, so it mirrors to 1.5, where the value is
    // 0.75. Time 4 is back at the start, and 4.5 runs forward again at 0.5, giving 0.25.
    EXPECT_NEAR(c.Evaluate(2.5f), 0.75f, 1e-5);
    EXPECT_NEAR(c.Evaluate(4), 0, 1e-5);
    EXPECT_NEAR(c.Evaluate(4.5f), 0.25f, 1e-5);
    EXPECT_NEAR(c.Evaluate(-0.5f), 0.25f, 1e-5);
    // Sweeps back: no jump across the turn.
    EXPECT_LT(std::fabs(c.Evaluate(2.01f) - c.Evaluate(1.99f)), 0.01f);
}

TEST(Curve, HermiteUsesTheKeySlopes) {
    Curve flat = Curve::EaseInOut(0, 0, 1, 1);
    EXPECT_NEAR(flat.Evaluate(0.5f), 0.5f, 1e-6);
    // With flat ends at s = 0.25: 3 * 0.0625 - 2 * 0.015625 = 0.15625, clearly below the 0.25 of a
    // straight line.
    EXPECT_NEAR(flat.Evaluate(0.25f), 0.15625f, 1e-6);  // 3s^2 - 2s^3
    // Keys are time, value, incoming slope, outgoing slope. Both values are 0, so the bump comes
    // from the first key's outgoing slope of 2 alone: 0.125 * 2 = 0.25 at the middle.
    Curve bump({{0, 0, 0, 2}, {1, 0, 0, 0}});
    EXPECT_NEAR(bump.Evaluate(0.5f), 0.25f, 1e-6);  // (s^3 - 2s^2 + s) * 2
    float inf = std::numeric_limits<float>::infinity();
    // An infinite slope turns the segment into a step: it holds 1 up to the next key and is 5 from
    // that key on.
    Curve step({{0, 1, 0, inf}, {1, 5, inf, 0}});
    EXPECT_FLOAT_EQ(step.Evaluate(0.99f), 1);
    EXPECT_FLOAT_EQ(step.Evaluate(1), 5);
}

TEST(Curve, DataFormsAndTheirDefaults) {
    PlainLoadContext plain;
    Curve c;
    // Bare [t, v] pairs get straight-line slopes.
    Codec<Curve>::read(nlohmann::json::parse("[[0, 0], [1, 2], [3, 2]]"), c, plain);
    EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 1);
    EXPECT_FLOAT_EQ(c.Evaluate(2), 2);
    // The segments have slopes 2 and 0, so the middle key arrives with 2 and leaves with 0. The
    // outer sides of the first and last key copy the slope of their neighbouring segment.
    EXPECT_FLOAT_EQ(c.keys()[0].inTangent, 2);
    EXPECT_FLOAT_EQ(c.keys()[1].inTangent, 2);
    EXPECT_FLOAT_EQ(c.keys()[1].outTangent, 0);
    EXPECT_FLOAT_EQ(c.keys()[2].outTangent, 0);
    EXPECT_EQ(c.postWrapMode, WrapMode::Clamp);
    // Objects with slopes and named wrap modes; "inf" is a step.
    Codec<Curve>::read(nlohmann::json::parse(R"({"keys": [{"t": 0, "v": 3, "out": "inf"},
        [2, 4, 0, 0]], "post": "PingPong"})"),
                       c, plain);
    // The infinite outgoing slope holds 3 until the key at time 2. The same curve object is read
    // into again, so the old keys have to be replaced.
    EXPECT_FLOAT_EQ(c.Evaluate(1.9f), 3);
    EXPECT_EQ(c.postWrapMode, WrapMode::PingPong);
    Curve back;
    // JSON has no number for infinity, so the step must be written in a form that the reader
    // accepts for the two curves to be equal.
    Codec<Curve>::read(Codec<Curve>::write(c), back, plain);
    EXPECT_EQ(back, c);
}

// ---------------------------------------------------------------- fields

TEST(DataFields, EveryFieldKindIsReadAndRoundTrips) {
    Resources res(kData);
    World w;
    auto prefab = res.LoadPrefab("Probe/AllFields");
    GameObject& root = Instantiate(w, *prefab);
    auto* p = root.GetComponent<DataTestProbe>();
    ASSERT_NE(p, nullptr);

    EXPECT_EQ(root.name(), "Probe");
    EXPECT_EQ(root.tag(), "Player");
    EXPECT_EQ(root.localPosition(), Vec3(1, 2, 3));
    EXPECT_EQ(root.localEulerAngles(), Vec3(10, 20, 30));
    EXPECT_EQ(root.localScale(), Vec3(2, 3, 1));

    // The expected values differ from the defaults in DataTestProbe, so a field that was silently
    // skipped would show up here.
    EXPECT_FLOAT_EQ(p->m_float, 2.5f);
    EXPECT_EQ(p->m_int, -7);
    EXPECT_TRUE(p->m_bool);
    EXPECT_EQ(p->m_string, "hello");
    EXPECT_DOUBLE_EQ(p->m_double, 0.125);
    EXPECT_EQ(p->m_vec2, Vec2(1, -1));
    EXPECT_EQ(p->m_vec3, Vec3(4, 5, 0));
    EXPECT_NEAR(p->m_color.g, 128 / 255.f, 1e-6);
    EXPECT_NEAR(p->m_color.a, 128 / 255.f, 1e-6);
    EXPECT_EQ(p->m_mood, DataTestMood::Sleepy);
    EXPECT_EQ(p->m_ints, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(p->m_points.size(), 2u);
    EXPECT_EQ(p->m_points[1], Vec3(3, 4, 5));
    EXPECT_EQ(p->m_curve.postWrapMode, WrapMode::Loop);
    EXPECT_EQ(p->m_curve.preWrapMode, WrapMode::PingPong);
    EXPECT_FLOAT_EQ(p->m_curve.keys()[0].outTangent, 2);
    EXPECT_FLOAT_EQ(p->m_curve.keys()[1].inTangent, 1);  // left out: straight line
    // A record keeps the defaults of the fields it leaves out.
    EXPECT_EQ(p->m_weight.m_spawnChance, 100);
    // The file sets this one field of the record; m_spawnChance still has the 100 it was
    // constructed with.
    EXPECT_EQ(p->m_weight.m_usedChance, 5);
    ASSERT_EQ(p->m_entries.size(), 2u);
    EXPECT_EQ(p->m_entries[0].m_chance.m_spawnChance, 30);
    EXPECT_EQ(p->m_entries[0].m_chance.m_regrowthAmount, 10);
    // Compares pointers: a template field refers to the same shared template that LoadPrefab
    // returns, not to a copy.
    EXPECT_EQ(p->m_entries[0].m_prefab.get(), res.LoadPrefab("Loot/Coin").get());
    EXPECT_FALSE(p->m_entries[1].m_prefab);

    GameObject* child = root.find("Child");
    GameObject* grandchild = root.find("Child/Grandchild");
    EXPECT_EQ(p->m_target.get(), child);
    // A component reference by base type finds the derived component.
    EXPECT_EQ(p->m_other.get(), grandchild->GetComponent<DataTestOther>());
    EXPECT_FALSE(grandchild->GetComponent<DataTestOther>()->enabled());
    // The third entry is a null reference. It keeps its place in the list as an empty Ref, so the
    // indices match the data.
    ASSERT_EQ(p->m_targets.size(), 3u);
    EXPECT_EQ(p->m_targets[0].get(), &root);
    EXPECT_EQ(p->m_targets[1].get(), grandchild);
    EXPECT_FALSE(p->m_targets[2]);
    EXPECT_EQ(p->m_template.get(), res.LoadPrefab("Loot/Coin").get());

    // Fields with references or templates are not in this list, since the fresh component has no
    // object whose hierarchy they could be resolved in.
    for (const char* f : {"m_float", "m_int", "m_bool", "m_string", "m_double", "m_vec2", "m_vec3",
                          "m_color", "m_mood", "m_ints", "m_points", "m_curve", "m_weight"})
        roundTrip(*p, f);
    EXPECT_EQ(roundTrip(*p, "m_mood"), "SLEEPY");
    // References and templates are written as paths (tools and the world hash).
    const FieldInfo* target = TypeRegistry::instance().find("DataTestProbe")->field("m_target");
    // The written path starts with the root's own name, unlike a reference in a template file,
    // which starts below the root.
    EXPECT_EQ(target->write(*p), (nlohmann::json{{"ref", "Probe/Child"}}));
    const FieldInfo* entries = TypeRegistry::instance().find("DataTestProbe")->field("m_entries");
    EXPECT_EQ(entries->write(*p)[0]["m_prefab"], "Loot/Coin");
}

// ---------------------------------------------------------------- templates

TEST(DataTemplates, NestedTemplatesWithOverridesAndReferences) {
    Resources res(kData);
    World w;
    auto holder = res.LoadPrefab("Nested/Holder");
    // The root, two placed copies of Loot/Coin with three objects each, and the added "Extra" make
    // 1 + 3 + 3 + 1 = 8.
    EXPECT_EQ(holder->objectCount(), 8u);
    GameObject& root = Instantiate(w, *holder);

    GameObject* gold = root.find("Gold");
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ(gold->tag(), "Coin");  // not overridden: the template's own
    EXPECT_EQ(gold->localPosition(), Vec3(1, 2, 0));
    EXPECT_FLOAT_EQ(gold->localRotation(), 90);
    // The placement overrides m_value for this copy; the silver one below still has the template's
    // 5.
    EXPECT_EQ(gold->GetComponent<DataTestOther>()->m_value, 50);
    GameObject* look = gold->find("Look");
    ASSERT_NE(look, nullptr);  // renamed and switched off by the placement
    EXPECT_FALSE(look->activeSelf());
    EXPECT_EQ(look->localPosition(), Vec3(0, 0.5f, 0));  // untouched fields keep the template's

    GameObject* silver = root.find("Silver");
    ASSERT_NE(silver, nullptr);
    EXPECT_EQ(silver->tag(), "Untagged");
    EXPECT_EQ(silver->localScale(), Vec3(2, 2, 2));
    EXPECT_EQ(silver->GetComponent<DataTestOther>()->m_value, 5);
    // The template's own child comes first and the object added by the placement after it. ASSERT
    // protects the access to child 1.
    ASSERT_EQ(silver->childCount(), 2);
    EXPECT_EQ(silver->child(1)->name(), "Extra");

    // The outer file sees the placed names; references inside each copy of the
    // template point into that copy, whatever the placement renamed; a reference
    // written in an override belongs to the file that wrote it.
    auto* outer = root.GetComponent<DataTestProbe>();
    // "Look" is the name given by the placement, so the outer file addresses the object by its new
    // name.
    EXPECT_EQ(outer->m_target.get(), root.find("Gold/Look/Sparkle"));
    EXPECT_EQ(outer->m_other.get(), silver->GetComponent<DataTestOther>());
    auto* goldInner = look->GetComponent<DataTestProbe>();
    // This target was written in an override, so it is looked up from the outer root and may point
    // into the other copy.
    EXPECT_EQ(goldInner->m_target.get(), root.find("Silver/Extra"));
    EXPECT_EQ(goldInner->m_other.get(), gold->GetComponent<DataTestOther>());
    auto* silverInner = silver->find("Visual")->GetComponent<DataTestProbe>();
    // Not overridden, so the path from the template file leads to this copy's own Sparkle.
    EXPECT_EQ(silverInner->m_target.get(), silver->find("Visual/Sparkle"));
    EXPECT_EQ(silverInner->m_other.get(), silver->GetComponent<DataTestOther>());

    // Templates are shared, parsed once.
    EXPECT_EQ(outer->m_template.get(), res.LoadPrefab("Loot/Coin").get());
    EXPECT_EQ(res.LoadPrefab("Nested/Holder").get(), holder.get());
    // The factors 3 and 8 match the object counts of Loot/Coin and Nested/Holder, which gives 35
    // objects with the root: nested templates count in full.
    EXPECT_EQ(res.LoadPrefab("Life/Chunk")->objectCount(), 1u + 6 * 3 + 2 * 8);
}

TEST(DataTemplates, InstancesAreIndependentCopies) {
    Resources res(kData);
    World w, other;
    auto coin = res.LoadPrefab("Loot/Coin");
    size_t before = w.objectCount();
    GameObject& a = Instantiate(w, *coin);
    GameObject& b = Instantiate(w, *coin);
    GameObject& c = Instantiate(other, *coin);
    // A coin has three objects, so two copies add six to w, and the third copy goes to the other
    // world.
    EXPECT_EQ(w.objectCount(), before + 6);
    EXPECT_EQ(other.objectCount(), 3u);

    a.GetComponent<DataTestOther>()->m_value = 99;
    a.find("Visual")->setName("Changed");
    // Uses the new name because find goes by the current names of the objects.
    w.DestroyImmediate(*a.find("Changed/Sparkle"));
    EXPECT_EQ(b.GetComponent<DataTestOther>()->m_value, 5);
    auto* bProbe = b.find("Visual")->GetComponent<DataTestProbe>();
    ASSERT_NE(bProbe, nullptr);
    EXPECT_EQ(bProbe->m_target.get(), b.find("Visual/Sparkle"));
    EXPECT_EQ(bProbe->m_other.get(), b.GetComponent<DataTestOther>());
    // Its target was the Sparkle just destroyed. The Ref reads as empty, while b still points to
    // its own.
    EXPECT_FALSE(a.find("Changed")->GetComponent<DataTestProbe>()->m_target);
    EXPECT_EQ(&c.world(), &other);
    EXPECT_EQ(c.find("Visual")->GetComponent<DataTestProbe>()->m_other.get(),
              c.GetComponent<DataTestOther>());
}

TEST(DataTemplates, AwakeAndOnEnableRunParentFirstAfterFieldsAreSet) {
    Resources res(kData);
    World w;
    auto& log = addLog(w);
    GameObject& holder = w.CreateObject("Holder");
    holder.setPosition({10, 0, 0});
    holder.setRotation(90);
    // Position and angle are in world space although a parent is given. Taken as local values
    // under a holder at x = 10 turned by 90 degrees, they would end up at (5, 10) with an angle of
    // 135.
    GameObject& a = Instantiate(w, *res.LoadPrefab("Life/Tree"), Vec3{10, 5, 1}, 45.f, &holder);
    // Each Awake is followed directly by that component's OnEnable, and parents come before
    // children. B's second Awake has no OnEnable, and D is absent because it is inactive.
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable", "B.Awake",
                                        "C.Awake", "C.OnEnable", "E.Awake", "E.OnEnable"}));
    auto* probe = a.GetComponent<DataTestProbe>();
    EXPECT_TRUE(probe->awakeSawTarget);
    EXPECT_NEAR(probe->awakePosition.x, 10, 1e-4);
    EXPECT_NEAR(probe->awakePosition.y, 5, 1e-4);
    EXPECT_NEAR(probe->awakePosition.z, 1, 1e-4);
    EXPECT_NEAR(probe->awakeRotation, 45, 1e-3);
    EXPECT_EQ(a.parent(), &holder);

    // The inactive object wakes when first switched on.
    log.lines.clear();
    // The callbacks run inside SetActive, so no Step is needed before the log is compared.
    a.find("D")->SetActive(true);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"D.Awake", "D.OnEnable"}));

    // Under an inactive parent nothing is called until the parent is switched on.
    log.lines.clear();
    GameObject& off = w.CreateObject("Off");
    // The holder must be off before the tree is placed under it, otherwise Awake would run during
    // Instantiate.
    off.SetActive(false);
    Instantiate(w, *res.LoadPrefab("Life/Tree"), &off);
    EXPECT_TRUE(log.lines.empty());
    off.SetActive(true);
    EXPECT_EQ(log.lines.front(), "A.Awake");
}

// ---------------------------------------------------------------- broken files

TEST(DataTemplates, BrokenFilesAreRefusedWithFilePlaceAndReason) {
    struct Case {
        const char* text;
        const char* pointer;  // "" when the whole file is at fault
        const char* reason;
        const char* file = nullptr;  // the file at fault when not the one loaded
    };
    // Each text has one fault, and the pointer names the innermost value at fault. With the keys
    // [0, 0] and [0, 1] it is the second, /keys/1, because its time is not greater than the one
    // before.
    const Case cases[] = {
        {R"({"name": "X",})", "", "malformed JSON"},
        {R"({"name": "A", "name": "B"})", "/name", "duplicate key \"name\""},
        {R"([1, 2])", "", "expected a template object"},
        {R"({"positon": [0, 0]})", "/positon", "did you mean \"position\""},
        {R"({"rotation": "up"})", "/rotation", "expected degrees"},
        {R"({"components": [{"type": "DataTestProbr"}]})", "/components/0/type",
         "unknown component type \"DataTestProbr\" (did you mean \"DataTestProbe\"?)"},
        {R"({"components": [{"m_int": 1}]})", "/components/0/type", "needs its \"type\""},
        {R"({"components": [{"type": "DataTestProbe", "m_flaot": 1}]})", "/components/0/m_flaot",
         "unknown field \"m_flaot\" of DataTestProbe (did you mean \"m_float\"?)"},
        {R"({"children": [{}, {}, {"components": [{"type": "DataTestProbe", "m_float": "fast"}]}]})",
         "/children/2/components/0/m_float", "expected a number"},
        {R"({"components": [{"type": "DataTestProbe", "m_ints": [1, "x"]}]})",
         "/components/0/m_ints/1", "expected an integer"},
        {R"({"components": [{"type": "DataTestProbe",
              "m_entries": [{"m_chance": {"m_spawnChance": 1.5}}]}]})",
         "/components/0/m_entries/0/m_chance/m_spawnChance", "expected an integer"},
        {R"({"components": [{"type": "DataTestProbe", "m_weight": {"m_chance": 1}}]})",
         "/components/0/m_weight/m_chance", "unknown field \"m_chance\""},
        {R"({"components": [{"type": "DataTestProbe", "m_mood": "HAPPY"}]})",
         "/components/0/m_mood", "expected one of: CALM, ANGRY, SLEEPY"},
        {R"({"components": [{"type": "DataTestProbe", "m_curve": {"keys": [[0, 0], [0, 1]]}}]})",
         "/components/0/m_curve/keys/1", "key times must increase"},
        {R"({"components": [{"type": "DataTestProbe", "m_curve": {"keys": [], "post": "Repeat"}}]})",
         "/components/0/m_curve/post", "expected one of: Clamp, Loop, PingPong"},
        {R"({"components": [{"type": "DataTestProbe", "m_target": "Child"}]})",
         "/components/0/m_target", "expected a reference"},
        {R"({"components": [{"type": "DataTestProbe", "m_target": {"ref": "Kid"}}],
             "children": [{"name": "Child"}]})",
         "/components/0/m_target", "broken reference \"Kid\": no object \"Kid\""},
        {R"({"components": [{"type": "DataTestProbe", "m_targets": [null, {"ref": "#nope"}]}]})",
         "/components/0/m_targets/1", "no object has the id \"nope\""},
        {R"({"components": [{"type": "DataTestProbe", "m_other": {"ref": ""}}]})",
         "/components/0/m_other", "no DataTestOther component on \"(root)\""},
        {R"({"children": [{"id": "a"}, {"id": "a"}]})", "/children/1/id", "used twice"},
        {R"({"children": [{"template": "Loot/Nope"}]})", "/children/0/template",
         "unknown template \"Loot/Nope\""},
        {R"({"children": [{"template": "/etc/passwd"}]})", "/children/0/template",
         "bad template path"},
        {R"({"components": [{"type": "DataTestProbe", "m_template": "../Loot/Coin"}]})",
         "/components/0/m_template", "bad template path"},
        {R"({"components": [{"type": "DataTestProbe", "m_template": "Loot/Gone"}]})",
         "/components/0/m_template", "unknown template \"Loot/Gone\""},
        {R"({"children": [{"template": "Scenes/TestScene"}]})", "/children/0/template",
         "is a scene, not a template"},
        {R"({"children": [{"template": "Loot/Coin", "components": []}]})", "/children/0/components",
         "change its fields with \"overrides\""},
        {R"({"children": [{"template": "Loot/Coin", "overrides": [{"path": "Visual/Nope"}]}]})",
         "/children/0/overrides/0/path", "has no object \"Visual/Nope\""},
        {R"({"children": [{"template": "Loot/Coin",
              "overrides": [{"components": [{"type": "DataTestProbe"}]}]}]})",
         "/children/0/overrides/0/components/0/type", "has no \"DataTestProbe\" on \"Coin\""},
        {R"({"children": [{"template": "Loot/Coin",
              "overrides": [{"components": [{"type": "DataTestOther", "m_value": true}]}]}]})",
         "/children/0/overrides/0/components/0/m_value", "expected an integer"},
        // A cycle is reported where it closes, and the chain says how it was reached.
        {R"({"children": [{"template": "Broken/CycleA"}]})", "/children/0/template",
         "template cycle: Broken/CycleA -> Broken/CycleB -> Broken/CycleA", "Broken/CycleB.json"},
        {R"({"components": [{"type": "DataTestProbe", "m_template": "Broken/FieldCycleA"}]})",
         "/components/0/m_template",
         "template cycle: Broken/FieldCycleA -> Broken/FieldCycleB -> Broken/FieldCycleA",
         "Broken/FieldCycleB.json"},
    };
    // One Resources serves the whole table, so a refused file must leave nothing in it that
    // disturbs the next case.
    Resources res(kData);
    TempDir dir;
    World w;
    // Serves as the parent for the instances, so a half-built child would show in its child count
    // as well as in the world's object count.
    GameObject& existing = w.CreateObject("Existing");
    const size_t count = w.objectCount();
    int n = 0;
    for (const Case& c : cases) {
        std::string name = "case" + std::to_string(n++) + ".json";
        fs::path file = dir.write(name, c.text);
        try {
            // Loading and building stand in one statement, so the case passes whichever of the two
            // steps refuses the file.
            Instantiate(w, *res.LoadPrefabFromFile(file), &existing);
            // Records the failure and goes on, so one accepted file does not hide the results of
            // the later cases.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const DataError& e) {
            std::string msg = e.what();
            // A fault in the written file is reported under its full path, while one in a nested
            // resource appears under its name relative to the resource folder.
            std::string where = c.file ? c.file : file.string();
            EXPECT_EQ(e.file(), where) << msg;
            EXPECT_EQ(e.pointer(), c.pointer) << msg;
            EXPECT_NE(msg.find(c.reason), std::string::npos) << msg;
            // "file: /pointer: reason"
            std::string head = where + ": " + (*c.pointer ? std::string(c.pointer) + ": " : "");
            // rfind with position 0 tests whether the message starts with head. The pointer part
            // is left out when the whole file is at fault.
            EXPECT_EQ(msg.rfind(head, 0), 0u) << msg;
            if (c.file) {
                EXPECT_NE(msg.find("used by " + file.string()), std::string::npos) << msg;
            }
        }
        // Outside the try block, so it runs for refused and accepted files alike.
        EXPECT_EQ(w.objectCount(), count) << c.text;
        EXPECT_EQ(existing.childCount(), 0);
    }
}

TEST(DataTemplates, AnErrorInsideANestedFileNamesThatFile) {
    Resources res(kData);
    TempDir dir;
    fs::path file =
        dir.write("outer.json", R"({"children": [{}, {"template": "Broken/BadField"}]})");
    try {
        res.LoadPrefabFromFile(file);
        FAIL() << "accepted";
    } catch (const DataError& e) {
        // The error names the file that has to be corrected, and its pointer counts from that
        // file's own root. The way there from the outer file is added as a "used by" part.
        EXPECT_EQ(e.file(), "Broken/BadField.json");
        EXPECT_EQ(e.pointer(), "/components/0/m_int");
        EXPECT_NE(std::string(e.what()).find("expected an integer"), std::string::npos);
        EXPECT_NE(
            std::string(e.what()).find("used by " + file.string() + " at /children/1/template"),
            std::string::npos)
            << e.what();
    }
    // A broken file is not remembered as loaded; a good one next to it still loads.
    EXPECT_THROW(res.LoadPrefab("Broken/BadField"), DataError);
    EXPECT_NO_THROW(res.LoadPrefab("Loot/Coin"));
}

TEST(DataTemplates, AFailureWhileBuildingLeavesNothingBehind) {
    Resources res(kData);
    World w;
    auto& log = addLog(w);
    auto flaky = res.LoadPrefab("Life/Flaky");  // checks fine
    // Taken after addLog and after loading, since neither of them belongs to the instance being
    // built.
    size_t count = w.objectCount();
    try {
        Instantiate(w, *flaky);
        FAIL() << "built";
    } catch (const DataError& e) {
        EXPECT_EQ(e.file(), "Life/Flaky.json");
        // The fault is in the first child, so the root has already been started when the read
        // throws and has to be removed again.
        EXPECT_EQ(e.pointer(), "/children/0/components/0/m_flaky");
        EXPECT_EQ(e.reason(), "refused while building");
    }
    EXPECT_EQ(w.objectCount(), count);
    // No Awake or OnEnable has run, so callbacks wait until the whole tree has its fields;
    // otherwise a failed build could leave effects behind.
    EXPECT_TRUE(log.lines.empty());
    // A scene is not a template.
    EXPECT_THROW(Instantiate(w, *res.LoadSceneData("TestScene")), DataError);
    EXPECT_EQ(w.objectCount(), count);
}

TEST(DataTemplates, ResourcePathsStayInsideTheResourceFolder) {
    // CheckPath returns an empty string for a good path and a reason for a bad one. Spaces and
    // hyphens are allowed.
    for (const char* ok : {"Levels/Level_01", "AudioManager", "LevelChallenges/a b/c-1"})
        EXPECT_EQ(Resources::CheckPath(ok), "") << ok;
    // Covers an empty path, absolute paths, "." and ".." steps, an empty step, backslashes, a file
    // extension and a drive letter.
    for (const char* bad : {"", "/etc/passwd", "../secret", "Levels/../../x", "Levels//L1", "./L1",
                            "Levels\\L1", "Levels/L1.json", "C:/x"})
        EXPECT_NE(Resources::CheckPath(bad), "") << bad;
    // Rooted one folder deeper on purpose: Probe/AllFields exists next to it, so the refusal comes
    // from the path and not from a missing file.
    Resources res(kData / "Loot");
    EXPECT_THROW(res.LoadPrefab("../Probe/AllFields"), DataError);
    EXPECT_FALSE(res.Exists("../Probe/AllFields"));
    EXPECT_TRUE(res.Exists("Coin"));
    // From a file outside the resources: nested templates still come from the root.
    Resources data(kData);
    TempDir dir;
    auto stage = data.LoadPrefabFromFile(
        dir.write("stage.json", R"({"children": [{"template": "Loot/Coin"}]})"));
    // The text gives no name, so the root is named after the file without its extension.
    EXPECT_EQ(stage->name(), "stage");
    // One root plus the three objects of the coin.
    EXPECT_EQ(stage->objectCount(), 4u);
}

// ---------------------------------------------------------------- scenes

TEST(DataScenes, LoadingASceneKeepsKeepAliveRootsAndReplacesTheRest) {
    Resources res(kData);
    World w;
    GameObject& kept = w.CreateObject("Kept");
    kept.setKeepAlive(true);
    w.CreateObject("OldScene");

    // A broken scene changes nothing.
    EXPECT_THROW(res.LoadScene(w, "Broken"), DataError);
    // The new scene is read and checked in full before the old one is unloaded, so a failed load
    // leaves the player's scene running.
    EXPECT_NE(w.Find("OldScene"), nullptr);

    std::vector<GameObject*> roots = res.LoadScene(w, "TestScene");
    // ASSERT, because the entries are accessed by index below; they come in the order of the file.
    ASSERT_EQ(roots.size(), 3u);
    EXPECT_EQ(w.Find("OldScene"), nullptr);
    EXPECT_EQ(w.Find("Kept"), &kept);
    EXPECT_EQ(roots[0]->name(), "Manager");
    EXPECT_EQ(roots[2]->name(), "Coin");
    EXPECT_EQ(roots[2]->localPosition(), Vec3(0, 3, 0));
    // References in a scene start at a root object's name.
    auto* probe = roots[0]->GetComponent<DataTestProbe>();
    // A scene has no common root, so the path begins with a root object's name and continues with
    // its children.
    EXPECT_EQ(probe->m_target.get(), roots[1]->find("Body"));
    // Three roots from the scene and the one kept alive.
    EXPECT_EQ(w.roots().size(), 4u);
    EXPECT_TRUE(res.LoadSceneData("TestScene")->isScene());
    EXPECT_EQ(res.LoadSceneData("TestScene")->name(), "TestScene");
    EXPECT_THROW(res.LoadSceneData("../Loot/Coin"), DataError);
}

TEST(DataFiles, StrictJsonReading) {
    EXPECT_EQ(ParseDataText(R"({"a": [1, {"b": 2}]})", "f")["a"][1]["b"], 2);
    try {
        // The second "b" is in the object at index 1 of the list. A plain parse would let one of
        // the two values win without a word.
        ParseDataText(R"({"a": [1, {"b": 2, "c": [], "b": 3}]})", "f.json");
        // Reached when nothing was thrown; FAIL also returns from the test.
        FAIL();
    } catch (const DataError& e) {
        EXPECT_EQ(e.pointer(), "/a/1/b");
        EXPECT_EQ(e.file(), "f.json");
    }
    try {
        // The comma between 2 and 3 is missing on the third line of the text, and the message has
        // to lead there.
        ParseDataText("{\n  \"a\": [1,\n  2 3]\n}", "f.json");
        FAIL();
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("line 3"), std::string::npos) << e.what();
    }
    // A missing file is reported with the same exception type as a faulty one, so callers need a
    // single handler.
    EXPECT_THROW(ReadDataFile(kData / "nope.json", "nope.json"), DataError);
}
