#pragma once
// Clip and controller files. A resource path names a JSON file below the
// resource root ("Animations/Ball" -> resources/Animations/Ball.json). Each
// file is parsed and checked once per process and shared read-only afterwards
// (single-threaded: the game loads on its one thread).
#include <memory>
#include <string>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimatorController.h"

namespace cc {

// Throw DataError naming the file, the JSON pointer and the reason.
std::shared_ptr<const AnimatorController> loadAnimatorController(const std::string& resourcePath);
std::shared_ptr<const AnimationClip> loadAnimationClip(const std::string& resourcePath);
// The same for a file anywhere (tests, tools); not cached.
std::shared_ptr<const AnimatorController> loadAnimatorControllerFile(const std::string& filePath);
std::shared_ptr<const AnimationClip> loadAnimationClipFile(const std::string& filePath);

}  // namespace cc
