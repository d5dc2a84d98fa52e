/*
 * Scales the fixed width by the window's shape, then clamps: a 1000x1000 window asks for 540 and
 * gets 720.
 */
#include "platform/sdl/GameArea.h"

#include <algorithm>
#include <cmath>

namespace cc {

GameArea GameArea::forWindow(int windowW, int windowH) {
    GameArea area;
    if (windowW <= 0 || windowH <= 0) return area;
    const double tall = static_cast<double>(kGameWidth) * windowH / windowW;
    area.height = std::clamp(static_cast<int>(std::lround(tall)), kMinHeight, kMaxHeight);
    return area;
}

}  // namespace cc
