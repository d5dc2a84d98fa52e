#pragma once
// One frame of the program, the same in the window and headless: apply the
// frame's input (scripted events first, then live ones from the window),
// record what was applied, then step the world by 1/60 s. A screen event sets
// the world's screen size here, before the step, so the screen's shape is part
// of the input like a tap. Because both modes share this, a run recorded in a
// window of any shape replays exactly headless.
#include <span>
#include <vector>

#include "platform/Input.h"

namespace cc {

class World;
class InputRecorder;

class GameLoop {
  public:
    explicit GameLoop(World& world) : world_(world) {}

    // Events to replay; frames must not decrease (as loadInputScript guarantees).
    void setScript(std::vector<InputEvent> events);
    void setRecorder(InputRecorder* recorder) { recorder_ = recorder; }

    // Index of the frame the next stepFrame runs (0 for the first).
    int nextFrame() const;
    // Live events get the current frame stamped on them.
    void stepFrame(std::span<const InputEvent> live = {});

    bool scriptFinished() const { return next_ >= script_.size(); }
    int framesRun() const { return framesRun_; }

  private:
    void apply(InputEvent e);

    World& world_;
    std::vector<InputEvent> script_;
    size_t next_ = 0;
    InputRecorder* recorder_ = nullptr;
    int framesRun_ = 0;
};

}  // namespace cc
