#pragma once
// Frame stepping for the test fixtures: a number of frames, or until something holds.
#include <functional>

#include "platform/World.h"

namespace cc::testing_support {

inline void stepFrames(World& w, int frames) {
    for (int i = 0; i < frames; ++i) w.Step();
}

// Steps until `done` holds (at most `limit` frames); the number of frames stepped.
inline int stepFramesUntil(World& w, const std::function<bool()>& done, int limit) {
    int n = 0;
    while (!done() && n < limit) {
        w.Step();
        ++n;
    }
    return n;
}

}  // namespace cc::testing_support
