// The loading screen and the fades: the bar's mix of the scene load and the managers'
// preparation, the fade steps, and the program's start on the loading screen.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <vector>

#include "ProgramRun.h"
#include "TitleGame.h"
#include "platform/app/Options.h"
#include "platform/app/Session.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiSprite.h"
#include "run/FadeManager.h"
#include "run/GameManager.h"
#include "run/SceneLoader.h"

namespace cc {
namespace {

using testing_support::TitleGame;

TEST(LoadingScreen, TheBarMixesTheSceneLoadWithTheManagersMeanProgress) {
    struct Case {
        float load;
        std::vector<float> managers;
        float share, bar;
    };
    // The expected bar is share * load + (1 - share) * mean. With share 0.2, a full load and
    // managers at 1, 0.5 and 0, that is 0.2 + 0.8 * 0.5 = 0.6. An empty manager list counts as
    // fully prepared, so the bar reaches 1 instead of dividing by zero.
    for (const Case& c :
         {Case{0, {0, 0, 0}, 0.2f, 0}, Case{1, {0, 0, 0}, 0.2f, 0.2f},
          Case{1, {1, 0.5f, 0}, 0.2f, 0.2f + 0.8f * 0.5f}, Case{1, {1, 1, 1}, 0.2f, 1},
          Case{1, {}, 0.2f, 1}, Case{0.5f, {2, -1}, 0.5f, 0.25f + 0.5f * 0.5f}}) {
        EXPECT_NEAR(SceneLoader::Mix(c.load, c.managers, c.share), c.bar, 1e-6f);
    }
}

TEST(Fades, StepTowardsTheTargetAtTheFadesPaceAndStopThere) {
    // One step is the elapsed time over the fade time: 0.05 / 0.25 = 0.2.
    EXPECT_FLOAT_EQ(FadeManager::StepTowards(0, 1, 0.05f, 0.25f), 0.2f);
    // A full step would give 1.1, so the result stops at the target; the fade down from 0.1 stops
    // at 0 likewise.
    EXPECT_FLOAT_EQ(FadeManager::StepTowards(0.9f, 1, 0.05f, 0.25f), 1);
    EXPECT_FLOAT_EQ(FadeManager::StepTowards(1, 0, 0.05f, 0.25f), 0.8f);
    EXPECT_FLOAT_EQ(FadeManager::StepTowards(0.1f, 0, 0.05f, 0.25f), 0);
    EXPECT_FLOAT_EQ(FadeManager::StepTowards(0.3f, 1, 0.05f, 0), 1) << "no fade time: at once";
    // Fifteen steps of 1/60 s from black reach exactly clear, not a hair above it.
    float a = 1;
    // Fifteen steps of 1/60 s make up the whole 0.25 s. The check after the loop is exact, because
    // a rounding remainder would leave the screen slightly covered.
    for (int i = 0; i < 15; ++i) a = FadeManager::StepTowards(a, 0, 1.f / 60, 0.25f);
    EXPECT_EQ(a, 0.f);
}

class Loading : public testing_support::ProgramTest {
  protected:
    std::string dataDir() {
        std::filesystem::create_directories(path("data"));
        return path("data");
    }
};

TEST_F(Loading, TheGameStartsOnTheLoadingScreenWhoseBarFillsThenFadesIntoTheTitle) {
    TitleGame g(dataDir());
    ASSERT_NE(SceneLoader::InstanceIn(g.w), nullptr) << "there before the first frame";
    const GameManager& gm = *GameManager::InstanceIn(g.w);
    SceneLoader* loader = SceneLoader::InstanceIn(g.w);
    // Points into the loading screen, so it may be read only while the loader exists.
    const UiSprite* bar = loader->m_bar.get();
    ASSERT_NE(bar, nullptr);
    // Below any real fill, so the first frame passes the comparison even with an empty bar.
    float last = -1;
    int frames = 0;
    bool sawBlack = false;
    // The cap ends the test with a failure, not a hang, if loading never finishes.
    while (SceneLoader::InstanceIn(g.w) && frames < 600) {
        g.step();
        ++frames;
        const FadeManager* fade = FadeManager::InstanceIn(g.w);
        // Sampled before the loader check, so that black on the very frame the loader goes still
        // counts.
        if (fade && fade->Opacity() >= 1) sawBlack = true;
        // The step may have destroyed the loader and the bar with it; leave before reading the
        // bar.
        if (!SceneLoader::InstanceIn(g.w)) break;
        EXPECT_GE(bar->fillAmount, last) << "the bar never goes back";
        if (!gm.IsPrepared()) {
            EXPECT_LT(bar->fillAmount, 1.f) << "full only once prepared";
        }
        last = bar->fillAmount;
    }
    EXPECT_LT(frames, 600);
    EXPECT_TRUE(gm.IsPrepared()) << "the screen leaves only once everything is prepared";
    EXPECT_TRUE(sawBlack) << "the title comes up behind black";
    EXPECT_TRUE(g.waitFor(GAME_MENU::TUTORIAL, 120)) << "then fades in to the title";
}

TEST_F(Loading, TheReportTellsTheLoadingFramesAndWhenTheTitleTookPresses) {
    const auto r = runReport({"--frames", "300"});
    EXPECT_GT(r["loading_frames"].get<int>(), 0);
    EXPECT_GT(r["title_interactive_frame"].get<int>(), r["loading_frames"].get<int>());
    EXPECT_LT(r["title_interactive_frame"].get<int>(), 60) << "under a second";
    const auto skipped = runReport({"--skip-title", "--frames", "30"}, "other");
    EXPECT_EQ(skipped["loading_frames"], 0);
    // With the title skipped there is no frame at which it took presses, which the report gives as
    // -1.
    EXPECT_EQ(skipped["title_interactive_frame"], -1);
}

TEST(LoadingWindow, TheFirstFrameShownIsTheLoadingScreen) {
#ifdef CC_SANITIZE_BUILD
    GTEST_SKIP() << "the offscreen video driver's GL libraries leak under the leak checker";
#endif
    // SDL reads the driver hints when video and the renderer are set up, so they must be set
    // before the window opens.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    // The process id keeps test processes running at the same time out of each other's directory.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("cc_loading_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "data");
    Options o;
    o.frames = 20;
    o.dataDir = (dir / "data").string();
    std::ostringstream out, err;
    {
        // The inner scope ends the window and then the session before the hints are reset and the
        // directory is removed.
        Session session(o, out, err);
        SdlWindow window;
        if (!window.open(out, err)) {
            // GTEST_SKIP returns from the test, so the hints are reset here first; otherwise they
            // would carry over into later tests in this process.
            SDL_ResetHint(SDL_HINT_VIDEODRIVER);
            SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
            GTEST_SKIP() << "no offscreen video driver: " << err.str();
        }
        int shown = 0;
        bool loaderAtFirst = false;
        Uint32 corner = 0;
        // Captures locals by reference, which holds because they outlive the run call below.
        window.setPresentObserver([&](SDL_Renderer* r, int, bool worldShown) {
            // The count rises only for frames that show the world, and only the first of those
            // gets past this line.
            if (!worldShown || shown++ > 0) return;
            loaderAtFirst = SceneLoader::InstanceIn(session.world()) != nullptr;
            SDL_Rect one{2, 2, 1, 1};
            // The last argument is the row pitch: one pixel of this format takes 4 bytes, which
            // fit the Uint32.
            SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_RGB888, &corner, 4);
        });
        window.run(session);
        EXPECT_GT(shown, 0);
        EXPECT_TRUE(loaderAtFirst) << "the loading screen is up on the first frame shown";
        // The format leaves the top byte unused, so it is masked off before the colour is
        // compared.
        EXPECT_EQ(corner & 0xffffff, 0xBFE6F6u) << "its sky, not black";
        session.finish();
    }
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing out of the test.
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace cc
