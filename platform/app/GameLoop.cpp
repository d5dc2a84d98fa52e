/*
 * Scripted and live events take the same way through apply, which stamps them, records them and
 * hands them to the world before it steps. Frame numbers come from the world's own time, while
 * framesRun_ counts the steps made by this loop.
 */
#include "platform/app/GameLoop.h"

#include "platform/InputScript.h"
#include "platform/World.h"

namespace cc {

void GameLoop::setScript(std::vector<InputEvent> events) {
    script_ = std::move(events);
    next_ = 0;
    // Events for frames already run can no longer be applied.
    while (next_ < script_.size() && script_[next_].frame < nextFrame()) ++next_;
}

int GameLoop::nextFrame() const {
    return world_.time().frameCount;
}

void GameLoop::apply(InputEvent e) {
    e.frame = nextFrame();
    if (e.type == InputEvent::Type::Screen) {
        // Returning here also keeps the event out of the recording.
        if (e.width <= 0 || e.height <= 0) return;  // no screen at all: nothing to follow
        world_.screenWidth = e.width;
        world_.screenHeight = e.height;
    }
    world_.input().apply(e);
    if (recorder_) recorder_->write(e);
}

void GameLoop::stepFrame(std::span<const InputEvent> live) {
    const int frame = nextFrame();
    while (next_ < script_.size() && script_[next_].frame <= frame) apply(script_[next_++]);
    for (const InputEvent& e : live) apply(e);
    world_.Step();
    ++framesRun_;
    if (recorder_) recorder_->flush();
}

}  // namespace cc
