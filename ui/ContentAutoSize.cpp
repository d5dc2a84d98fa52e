/*
 * Recomputes the content's width in LateUpdate from where its children sit, with the arithmetic
 * kept in the static WidthFor so that it needs no scene.
 */
#include "ui/ContentAutoSize.h"

#include <algorithm>

#include "platform/GameObject.h"
#include "platform/ui/UiRect.h"

namespace cc {

CC_COMPONENT(ContentAutoSize)

bool ContentAutoSize::WidthFor(const std::vector<float>& xs, float& width) {
    if (xs.empty()) return false;
    float lo = 100000, hi = -100000;
    for (float x : xs) {
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
    // The first child's x serves as the margin on both sides: 50, 150, 250 gives 2 * 50 + (250 -
    // 50) = 300.
    width = 2 * xs.front() + (hi - lo);
    return true;
}

void ContentAutoSize::LateUpdate() {
    UiRect* rect = gameObject().GetComponent<UiRect>();
    if (!rect) return;
    // A child whose rectangle is driven counts with its driven position, not its own stored one.
    std::vector<float> xs;
    for (const GameObject* child : gameObject().children())
        if (const UiRect* r = child->GetComponent<UiRect>())
            xs.push_back(r->driven.on ? r->driven.anchoredPosition.x : r->anchoredPosition.x);
    float width = 0;
    if (WidthFor(xs, width)) rect->sizeDelta.x = width;
}

}  // namespace cc
