// Art is rasterised before play: a real run of the game (loading screen, title, the built-in
// player's runs) drawn frame by frame on the software renderer, as the window draws it, makes
// every SVG it needs before the first run starts and none after; the report says so. (The
// whole art list in the first frame here: how the window spreads it over frames is timing.)
#include <gtest/gtest.h>

#include <SDL.h>

#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/World.h"
#include "platform/app/Options.h"
#include "platform/app/Session.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screenshot.h"
#include "platform/render/TextureCache.h"
#include "tests/ProgramRun.h"

using namespace cc;
using cc::testing_support::TempDirTest;
namespace fs = std::filesystem;

namespace {

class RasterPlay : public TempDirTest {};

}  // namespace

TEST_F(RasterPlay, ARealRunRasterisesNoSvgOnceItsFirstRunHasStarted) {
    Options o;
    o.frames = 3000;
    o.autoplay = true;
    o.seed = 3;
    o.dataDir = path("data");
    o.reportFile = path("report.json");
    fs::create_directories(o.dataDir);
    std::ostringstream out, err;
    int svgBeforeRun = -1, svgAll = 0;
    {
        Session session(o, out, err);
        HeadlessCanvas canvas(540, 960);
        ASSERT_TRUE(canvas.ok()) << canvas.error();
        RenderSystem rs;
        for (int i = 0; i < o.frames; ++i) {
            session.stepFrame();
            if (svgBeforeRun < 0 && session.world().runActive())
                svgBeforeRun = rs.textures().rasterisations();
            rs.Render(session.world(), canvas.renderer());
        }
        svgAll = rs.textures().rasterisations();
        ASSERT_EQ(session.finish(), 0) << err.str();
    }
    ASSERT_GT(svgBeforeRun, 0) << "no run started, or nothing was drawn before it";
    EXPECT_EQ(svgAll, svgBeforeRun) << "SVGs rasterised in play";
    std::ifstream in(path("report.json"));
    const nlohmann::json report = nlohmann::json::parse(in);
    EXPECT_GE(report.at("runs").get<int>(), 1);
    EXPECT_EQ(report.at("svg_rasterised_in_play"), 0);
}

// Headless with nothing drawn after the run started there is nothing to tell: null, not 0.
TEST_F(RasterPlay, AReportWithoutDrawingSaysNothingOfIt) {
    Options o;
    o.frames = 30;
    o.dataDir = path("data");
    o.reportFile = path("report.json");
    fs::create_directories(o.dataDir);
    std::ostringstream out, err;
    {
        Session session(o, out, err);
        for (int i = 0; i < o.frames; ++i) session.stepFrame();
        ASSERT_EQ(session.finish(), 0) << err.str();
    }
    std::ifstream in(path("report.json"));
    EXPECT_TRUE(nlohmann::json::parse(in).at("svg_rasterised_in_play").is_null());
}
