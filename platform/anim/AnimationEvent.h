#pragma once
// Animation events: calls placed at a time in a clip, delivered to the
// components on the animator's object when playback passes that time.
#include <string>

namespace cc {

class Animator;
struct AnimatorStateInfo;

struct AnimationEvent {
    float time = 0;        // seconds into the clip
    std::string function;  // the handler name, e.g. "TransitionInComplete"
    std::string stringParameter;
    float floatParameter = 0;
    int intParameter = 0;
};

// Implemented by components that react to animation events. Every component on
// the animator's object that implements it receives every event of the clips
// that animator plays and picks the names it handles:
//
//   class GameMenu : public Component, public AnimationEventReceiver {
//       void OnAnimationEvent(const AnimationEvent& e) override {
//           if (e.function == "TransitionInComplete") TransitionInComplete();
//       }
//   };
class AnimationEventReceiver {
  public:
    virtual ~AnimationEventReceiver() = default;
    virtual void OnAnimationEvent(const AnimationEvent& e) = 0;
};

// Implemented by components on the animator's object that want to know when a
// state is entered (default state, transition or Play), e.g. to pick a random
// idle variant. Filter by `info.shortNameHash` for one state.
class AnimatorStateListener {
  public:
    virtual ~AnimatorStateListener() = default;
    virtual void OnAnimatorStateEnter(Animator& animator, const AnimatorStateInfo& info) = 0;
};

}  // namespace cc
