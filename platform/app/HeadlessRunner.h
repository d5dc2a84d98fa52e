#pragma once
// The program without a window or sound: the same frame loop, run for a fixed
// number of frames as fast as it goes. Never touches SDL video or audio.
#include <ostream>

namespace cc {

struct Options;

class HeadlessRunner {
  public:
    // Runs options.headlessFrames() frames. Returns the exit code; throws
    // UsageError for a bad input script or a file that cannot be created.
    static int run(const Options& options, std::ostream& out, std::ostream& err);
};

}  // namespace cc
