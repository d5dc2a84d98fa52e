// Hostile and damaged data: numbers the physics cannot simulate, files nested too deep, numbers
// the parser cannot hold, and templates that multiply. Each case is a small file written here and
// driven through the real loaders; the cases that used to abort inside the physics engine run
// through the program itself, so that an abort fails the case instead of killing the tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "platform/DataFile.h"
#include "platform/GameObject.h"
#include "platform/Prefab.h"
#include "platform/Resources.h"
#include "platform/World.h"

using namespace cc;
using testing_support::ProgramTest;
using testing_support::RunResult;
using testing_support::TempDirTest;

namespace {

// A stage of one chunk with `children` on it (the ball starts in the start barrel below).
std::string stage(const std::string& children) {
    return R"({"components": [{"type": "Challenge", "m_height": 20}], "children": [)" + children +
           "]}";
}

std::string nestedChildren(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += R"({"children": [)";
    s += "{}";
    for (int i = 0; i < depth; ++i) s += "]}";
    return s;
}

void writeFile(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

class HostileStageTest : public ProgramTest {
  protected:
    RunResult play(const std::string& name, const std::string& text, int frames = 600) {
        writeFile(path(name), text);
        return run({"--headless", "--autoplay", "--data-dir", path("data"), "--stage", path(name),
                    "--frames", std::to_string(frames)});
    }
};

}  // namespace

// ---------------------------------------------------------------- through the program

TEST_F(HostileStageTest, NumbersThePhysicsCannotSimulateAreRefusedWithFileAndPlace) {
    const std::string box = R"({"type": "BoxCollider2D"})";
    const std::string body = R"({"type": "Rigidbody2D", )";
    struct Case {
        std::string child;
        const char* pointer;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {R"({"position": [1e300, 0], "components": [)" + box + "]}", "/children/0/position/0",
         "the number 1e+300 is out of range (-10000 to 10000)"},
        {R"({"position": [0, 1e39], "components": [)" + box + "]}", "/children/0/position/1",
         "out of range"},
        {R"({"rotation": 1e300, "components": [)" + box + "]}", "/children/0/rotation",
         "out of range (-36000 to 36000)"},
        {R"({"rotation": [0, 0, -1e39], "components": [)" + box + "]}", "/children/0/rotation/2",
         "out of range"},
        {R"({"scale": 1e300, "components": [)" + box + "]}", "/children/0/scale",
         "out of range (-1000 to 1000)"},
        {R"({"scale": [1e39, 1], "components": [)" + box + "]}", "/children/0/scale/0",
         "out of range"},
        {R"({"components": [{"type": "BoxCollider2D", "size": [1e300, 1]}]})",
         "/children/0/components/0/size/0", "out of range"},
        {R"({"components": [{"type": "BoxCollider2D", "offset": {"x": 0, "y": 1e300}}]})",
         "/children/0/components/0/offset/y", "out of range"},
        {R"({"components": [{"type": "CircleCollider2D", "radius": 1e300}]})",
         "/children/0/components/0/radius", "out of range (0 to 10000)"},
        {R"({"components": [{"type": "PolygonCollider2D", "points": [[0, 0], [1e300, 0], [0, 1]]}]})",
         "/children/0/components/0/points/1/0", "out of range"},
        {R"({"position": [0, 3], "components": [)" + body + R"("velocity": [1e300, 0]}, )" + box +
             "]}",
         "/children/0/components/0/velocity/0", "out of range (-10000 to 10000)"},
        {R"({"position": [0, 3], "components": [)" + body + R"("angularVelocity": 1e300}, )" + box +
             "]}",
         "/children/0/components/0/angularVelocity", "out of range"},
        {R"({"position": [0, 3], "components": [)" + body + R"("gravityScale": 1e300}, )" + box +
             "]}",
         "/children/0/components/0/gravityScale", "out of range"},
        {R"({"position": [0, 3], "components": [)" + body +
             R"("bodyType": "Dynamic"}, {"type": "BoxCollider2D", "density": 1e300}]})",
         "/children/0/components/1/density", "out of range (0 to 10000)"},
        {R"({"position": [0, 3], "components": [)" + body + R"("drag": -1}, )" + box + "]}",
         "/children/0/components/0/drag", "the number -1 is out of range (0 to 1000)"},
        {R"({"position": [0, 3], "components": [)" + body + R"("angularDrag": -1}, )" + box + "]}",
         "/children/0/components/0/angularDrag", "out of range (0 to 1000)"},
        // A finite box so large that the ball meeting it broke the time-of-impact solver.
        {R"({"components": [{"type": "BoxCollider2D", "size": [1e20, 1]}]})",
         "/children/0/components/0/size/0", "the number 1e+20 is out of range"},
        // Positions multiply by the scales above them: refused when the template is placed.
        {R"({"scale": 1e20, "children": [{"position": [1e20, 0], "components": [)" + box + "]}]}",
         "/children/0/children/0/position/0", "out of range"},
        {R"({"scale": 1000, "children": [{"position": [10000, 0], "components": [)" + box + "]}]}",
         "/children/0/children/0", "would be placed at (1e+07, "},
        {R"({"scale": -1000, "children": [{"scale": [1, 1000], "components": [)" + box + "]}]}",
         "/children/0/children/0", "would have a world scale of (1000, 1e+06), beyond 1000"},
        // A number the parser cannot hold.
        {R"({"position": [1e999, 0], "components": [)" + box + "]}", "/children/0/position/0",
         "cannot read the value: number overflow parsing '1e999'"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "stage" + std::to_string(n++) + ".json";
        RunResult r = play(name, stage(c.child));
        EXPECT_EQ(r.exitCode, 2) << c.child << "\n" << r.err;
        const std::string place = path(name) + ": " + c.pointer + ": ";
        EXPECT_NE(r.err.find(place), std::string::npos) << "wanted " << place << "\n" << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << "wanted " << c.reason << "\n"
                                                           << r.err;
    }
}

TEST_F(HostileStageTest, ValuesAtTheLimitsAreSimulated) {
    // The bounds themselves are safe: a box ten million units wide under the ball's flight, a
    // body at every limit, an object at the far corner at the largest scale.
    const std::string children =
        R"({"name": "Floor", "scale": [1000, 1], "components": [
               {"type": "BoxCollider2D", "size": [10000, 1], "density": 10000, "friction": 1000}]},
           {"name": "Spinner", "position": [3, 5], "rotation": 36000, "components": [
               {"type": "Rigidbody2D", "velocity": [10000, -10000], "angularVelocity": 100000,
                "gravityScale": -1000, "drag": 1000, "angularDrag": 1000},
               {"type": "CircleCollider2D", "radius": 0.5, "density": 10000, "bounciness": 1000}]},
           {"name": "Far", "position": [-10000, 10000], "scale": -1000, "components": [
               {"type": "PolygonCollider2D", "points": [[0, 0], [10000, 0], [0, 10000]]}]})";
    RunResult r = play("limits.json", stage(children), 900);
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST_F(HostileStageTest, DeepNestingIsRefusedBeforeItIsWalked) {
    // 10,000 levels of children used to overflow the stack (and hold 1.5 GB of place names).
    RunResult deep = play("deep.json", stage(nestedChildren(10000)), 10);
    EXPECT_EQ(deep.exitCode, 2) << deep.err;
    EXPECT_NE(deep.err.find(path("deep.json") + ": /children/0/children/0/children/0/"),
              std::string::npos)
        << deep.err.substr(0, 300);
    EXPECT_NE(deep.err.find("nested deeper than 128 levels of lists and objects"),
              std::string::npos)
        << deep.err.substr(0, 300);
    // Sixty levels of objects are fine.
    RunResult ok = play("sixty.json", stage(nestedChildren(60)), 10);
    EXPECT_EQ(ok.exitCode, 0) << ok.err;
}

// ---------------------------------------------------------------- through the loaders

class HostileFileTest : public TempDirTest {
  protected:
    // Loads `text` as a file anywhere (its templates from this test's folder); the error.
    DataError refusal(const std::string& name, const std::string& text) {
        writeFile(dir / name, text);
        try {
            res.LoadPrefabFromFile(dir / name);
        } catch (const DataError& e) {
            return e;
        }
        ADD_FAILURE() << "accepted: " << text.substr(0, 200);
        return DataError("");
    }

    void SetUp() override {
        TempDirTest::SetUp();
        res.setRoot(dir);
    }

    Resources res{""};
};

TEST_F(HostileFileTest, EveryParseFailureNamesTheFileAndThePlace) {
    struct Case {
        std::string text;
        const char* pointer;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {R"({"position": [1e999, 0]})", "/position/0", "number overflow parsing '1e999'"},
        {R"({"children": [{}, {"scale": -1e999}]})", "/children/1/scale",
         "number overflow parsing '-1e999'"},
        {"1e999", "", "number overflow"},
        {R"({"children": [{"components": [{"type": "X", "v": [1, 2, 1E+999]}]}]})",
         "/children/0/components/0/v/2", "number overflow"},
        {R"({"name": "X",})", "", "malformed JSON: parse error at line 1"},
        {"{\"name\": \"\xff\"}", "", "malformed JSON"},
        {"", "", "malformed JSON"},
        {R"({"name": "X"} trailing)", "", "malformed JSON"},
        {"{\"a\":\n [1,\n  2 3]}", "", "line 3"},
        {"[" + std::string(200, '[') + std::string(201, ']'), "/0/0/0/0/0",
         "nested deeper than 128 levels"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "f" + std::to_string(n++) + ".json";
        DataError e = refusal(name, c.text);
        EXPECT_EQ(e.file(), (dir / name).string()) << e.what();
        EXPECT_EQ(e.pointer().rfind(c.pointer, 0), 0u) << e.what();
        if (!*c.pointer) {
            EXPECT_EQ(e.pointer(), "") << e.what();
        }
        EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
}

TEST_F(HostileFileTest, NumbersBeyondTheirTypeAreRefused) {
    // Values the parser holds but a field cannot: a float beyond 3.4e38, an int beyond 32 bits.
    struct Case {
        const char* text;
        const char* pointer;
        const char* reason;
    };
    const Case cases[] = {
        {R"({"components": [{"type": "Challenge", "m_height": 1e39}]})", "/components/0/m_height",
         "beyond the range of a float"},
        {R"({"components": [{"type": "ParticleSystem", "duration": -1e300}]})",
         "/components/0/duration", "beyond the range of a float"},
        {R"({"components": [{"type": "SpriteRenderer", "sortingOrder": 3000000000}]})",
         "/components/0/sortingOrder", "the integer 3000000000 is beyond the range of an int"},
        {R"({"components": [{"type": "SpriteRenderer", "sortingOrder": -3000000000}]})",
         "/components/0/sortingOrder", "beyond the range of an int"},
        {R"({"components": [{"type": "SpriteRenderer", "color": [1, 1e39, 1]}]})",
         "/components/0/color", "beyond the range of a float"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "n" + std::to_string(n++) + ".json";
        DataError e = refusal(name, c.text);
        EXPECT_EQ(e.pointer(), c.pointer) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
}

TEST_F(HostileFileTest, OnlyRegularFilesOfABoundedSizeAreRead) {
    std::filesystem::create_directories(dir / "sub.json");
    try {
        ReadDataFile(dir / "sub.json", "sub.json");
        ADD_FAILURE() << "read a folder";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("sub.json: cannot read the file: not a regular file"),
                  std::string::npos)
            << e.what();
    }
    // A device never ends; a pipe would block.
    EXPECT_THROW(ReadDataFile("/dev/zero", "/dev/zero"), DataError);
    std::string huge = "[" + std::string(17 << 20, ' ') + "]";
    writeFile(dir / "huge.json", huge);
    try {
        ReadDataFile(dir / "huge.json", "huge.json");
        ADD_FAILURE() << "read 17 MiB";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("larger than 16 MiB"), std::string::npos) << e.what();
    }
}

TEST_F(HostileFileTest, TemplatesThatMultiplyAreCappedWithAClearError) {
    // Eight files, each placing the next ten times: 10^7 objects if nothing stopped it.
    writeFile(dir / "M/T0.json", R"({"name": "Leaf"})");
    for (int i = 1; i <= 8; ++i) {
        std::string kids;
        for (int k = 0; k < 10; ++k)
            kids += std::string(k ? ", " : "") + R"({"template": "M/T)" + std::to_string(i - 1) +
                    R"(", "position": [)" + std::to_string(k) + ", 0]}";
        writeFile(dir / ("M/T" + std::to_string(i) + ".json"), R"({"children": [)" + kids + "]}");
    }
    World w;
    const size_t before = w.objectCount();
    try {
        res.LoadPrefab("M/T8");
        FAIL() << "loaded";
    } catch (const DataError& e) {
        // The first file that grows past the cap says so, where it places the next copy.
        EXPECT_EQ(e.file(), "M/T5.json") << e.what();
        EXPECT_EQ(e.pointer(), "/children/9/template") << e.what();
        EXPECT_NE(std::string(e.what()).find("placing \"M/T4\" (11111 objects) makes more than "
                                             "100000 objects in one copy of this file"),
                  std::string::npos)
            << e.what();
        EXPECT_NE(std::string(e.what()).find("used by M/T6.json at /children/0/template"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_EQ(w.objectCount(), before);
    // Below the cap the same files load and place.
    auto t4 = res.LoadPrefab("M/T4");
    EXPECT_EQ(t4->objectCount(), 11111u);
    Instantiate(w, *t4);
    EXPECT_EQ(w.objectCount(), before + 11111u);
}

TEST_F(HostileFileTest, TemplateNestingIsBounded) {
    // Templates placed in one another, each one level deeper: a chain of files and a tree.
    for (int i = 0; i < 40; ++i)
        writeFile(dir / ("C/C" + std::to_string(i) + ".json"),
                  i == 39
                      ? std::string("{}")
                      : R"({"children": [{"template": "C/C)" + std::to_string(i + 1) + R"("}]})");
    try {
        res.LoadPrefab("C/C0");
        FAIL() << "loaded";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("more than 32 files deep"), std::string::npos)
            << e.what();
    }
    EXPECT_NO_THROW(res.LoadPrefab("C/C10"));  // 30 files deep
    // 4 files of 20 levels each: 80 objects deep.
    for (int i = 0; i < 4; ++i) {
        std::string s;
        for (int d = 0; d < 19; ++d) s += R"({"children": [)";
        s += i == 3 ? "{}" : R"({"template": "D/D)" + std::to_string(i + 1) + R"("})";
        for (int d = 0; d < 19; ++d) s += "]}";
        writeFile(dir / ("D/D" + std::to_string(i) + ".json"), s);
    }
    try {
        res.LoadPrefab("D/D0");
        FAIL() << "loaded";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("nests objects deeper than 64 levels"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_NO_THROW(res.LoadPrefab("D/D2"));  // 40 deep
}

TEST_F(HostileFileTest, APlacementBeyondTheWorldLeavesNothingBehind) {
    writeFile(dir / "P/Big.json",
              R"({"scale": 10, "children": [{"name": "Arm", "position": [400, 0], "scale": 10}]})");
    writeFile(dir / "P/Holder.json",
              R"({"children": [{"name": "Ok"}, {"template": "P/Big", "scale": [200, 1]}]})");
    World w;
    GameObject& parent = w.CreateObject("Parent");
    const size_t before = w.objectCount();
    auto refused = [&](auto place) -> std::string {
        try {
            place();
        } catch (const DataError& e) {
            EXPECT_EQ(w.objectCount(), before) << e.what();
            EXPECT_EQ(parent.childCount(), 0) << e.what();
            return e.what();
        }
        ADD_FAILURE() << "placed";
        return "";
    };
    // Each value is within its bounds; the pose they give together is checked where it is placed.
    auto big = res.LoadPrefab("P/Big");
    std::string far = refused([&] { Instantiate(w, *big, {97000, 0, 0}, 0, &parent); });
    EXPECT_NE(
        far.find("P/Big.json: /children/0: the object \"Arm\" would be placed at (101000, 0)"),
        std::string::npos)
        << far;
    // Scales multiply across files; the message names both.
    std::string scaled = refused([&] { Instantiate(w, *res.LoadPrefab("P/Holder"), &parent); });
    EXPECT_NE(scaled.find("P/Big.json: /children/0: the object \"Arm\" would have a world scale "
                          "of (2000, 10), beyond 1000 (scales multiply down the tree) (placed by "
                          "P/Holder.json at /children/1)"),
              std::string::npos)
        << scaled;
    // A parent made by code counts too.
    parent.setLocalScale({20, 20, 1});
    std::string under = refused([&] { Instantiate(w, *big, &parent); });
    EXPECT_NE(under.find("world scale of (2000, 2000)"), std::string::npos) << under;
    parent.setLocalScale({1, 1, 1});
    EXPECT_NO_THROW(Instantiate(w, *big, {600, 0, 0}, 0, &parent));
    EXPECT_EQ(w.objectCount(), before + 2);
}

TEST(ShippedData, EveryFileLoadsFarWithinTheLimits) {
    Resources res;  // the game's resources
    size_t largest = 0;
    std::string largestName;
    int files = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(res.root())) {
        // Art manifests, animation controllers, string tables, sound data and the level list
        // are other formats.
        const std::string dir = e.path().parent_path().filename().string();
        if (e.path().extension() != ".json" || dir == "Art" || dir == "Anim" || dir == "Text" ||
            dir == "Audio" || e.path().filename() == "LevelList.json")
            continue;
        const std::string rel = std::filesystem::relative(e.path(), res.root()).string();
        const std::string path = rel.substr(0, rel.size() - 5);
        std::shared_ptr<const Prefab> p;
        ASSERT_NO_THROW(p = res.LoadPrefab(path)) << path;
        ++files;
        if (p->objectCount() > largest) largest = p->objectCount(), largestName = path;
    }
    EXPECT_GT(files, 40);
    // The largest (the test stage) has 240 objects: the cap is hundreds of times that.
    EXPECT_LT(largest * 100, limits::kObjects) << largestName;
}
