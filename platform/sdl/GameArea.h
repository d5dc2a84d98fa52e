#pragma once
// The game screen a window shows: always kGameWidth points across, and as tall
// as the window's shape asks within the portrait range from a tablet's 3:4 to
// a tall phone's 9:21. A window beyond that range keeps the nearest allowed
// shape and shows it letterboxed: bars at the sides of a wide window, above and
// below an extremely tall one. The world's screen follows this area, so a
// camera that keeps a fixed width shows more of the climb in a narrow window.
namespace cc {

struct GameArea {
    static constexpr int kGameWidth = 540;
    static constexpr int kDefaultHeight = 960;  // 9:16, the headless screen
    static constexpr int kMinHeight = 720;      // 3:4
    static constexpr int kMaxHeight = 1260;     // 9:21

    int width = kGameWidth;
    int height = kDefaultHeight;
    bool operator==(const GameArea&) const = default;

    // The area for a window of windowW x windowH (any unit: points or pixels).
    // A window with no size gets the default 9:16 screen.
    static GameArea forWindow(int windowW, int windowH);
};

}  // namespace cc
