#include "platform/app/HeadlessRunner.h"

#include "platform/app/Options.h"
#include "platform/app/Session.h"

namespace cc {

int HeadlessRunner::run(const Options& options, std::ostream& out, std::ostream& err) {
    Session session(options, out, err);
    const int frames = options.headlessFrames();
    for (int i = 0; i < frames; ++i) session.stepFrame();
    return session.finish();
}

}  // namespace cc
