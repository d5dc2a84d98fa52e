#include "platform/ui/UiMask.h"

namespace cc {
CC_COMPONENT(UiMask)
}  // namespace cc
