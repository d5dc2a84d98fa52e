#pragma once
// The clock of one world. The simulation always advances in fixed frames.

namespace cc {

struct Time {
    static constexpr float kFrameSeconds = 1.0f / 60.0f;

    double time = 0;          // scaled seconds since start
    double unscaledTime = 0;  // real (simulated) seconds since start
    float deltaTime =
        0;  // seconds since the previous frame x timeScale (fixed step inside FixedUpdate)
    float unscaledDeltaTime = 0;
    float timeScale = 1;                   // global clock rate: 0 while paused
    float fixedDeltaTime = kFrameSeconds;  // physics step
    int frameCount = 0;
    int targetFrameRate = 60;  // presentation pace of the window; simulation stays at 60 Hz
    bool inFixedStep = false;
};

}  // namespace cc
