/*
 * Steps a session for a fixed number of frames and passes a null renderer, so a picture is
 * rendered from the world itself. The screenshot path is checked before the session is built, to
 * refuse a bad one before any work. A failed picture turns exit code 0 into 1 but leaves another
 * code as it is.
 */
#include "platform/app/HeadlessRunner.h"

#include <optional>

#include "platform/app/FrameCapture.h"
#include "platform/app/Options.h"
#include "platform/app/Session.h"

namespace cc {

int HeadlessRunner::run(const Options& options, std::ostream& out, std::ostream& err) {
    const int frames = options.headlessFrames();
    std::optional<FrameCapture> shot;
    if (!options.screenshotFile.empty()) {
        if (std::string why = FrameCapture::checkPath(options.screenshotFile); !why.empty())
            throw UsageError(why);
    }
    Session session(options, out, err);
    if (!options.screenshotFile.empty()) {
        shot.emplace(options.screenshotFile, options.screenshotFrame.value_or(frames));
        // Offered before the first step, so a chosen frame 0 shows the world as built.
        shot->afterFrame(session.world(), 0, nullptr);
    }
    for (int i = 0; i < frames; ++i) {
        session.stepFrame();
        if (shot) shot->afterFrame(session.world(), session.loop().framesRun(), nullptr);
    }
    bool shotFailed = false;
    if (shot) {
        // Capture before finishing: finishing delivers quit to the world.
        shot->finish(session.world(), nullptr);
        if (shot->failed()) {
            err << "cannonclimb: " << shot->error() << "\n";
            shotFailed = true;
        }
    }
    int code = session.finish();
    return (code == 0 && shotFailed) ? 1 : code;
}

}  // namespace cc
