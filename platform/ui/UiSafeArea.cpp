#include "platform/ui/UiSafeArea.h"

namespace cc {
CC_COMPONENT(UiSafeArea)
}  // namespace cc
