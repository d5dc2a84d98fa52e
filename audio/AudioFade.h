#pragma once
// One running volume fade of a pooled source.
#include "platform/Ref.h"

namespace cc {

class AudioSourceObject;

struct AudioFade {
    Ref<AudioSourceObject> sourceObj;
    float startValue = 0;  // the source's volume when the fade was made
    float endValue = 0;
    float transitionTime = 0;  // seconds
    float timer = 0;           // progress, 0 to 1
};

}  // namespace cc
