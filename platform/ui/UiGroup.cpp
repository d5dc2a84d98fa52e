#include "platform/ui/UiGroup.h"

namespace cc {
CC_COMPONENT(UiGroup)
}  // namespace cc
