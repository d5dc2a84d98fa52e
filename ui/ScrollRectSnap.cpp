/*
 * Centres a horizontal list on one button by moving the panel's anchored x to minus index times
 * button spacing. UpdateButtons has to collect the buttons first; with none, Update does nothing.
 * A requested index or else the nearest button sets the glide's goal, dragging suspends the glide,
 * and a pending jump overrides it.
 */
#include "ui/ScrollRectSnap.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiScrollView.h"
#include "ui/CharacterButton.h"

namespace cc {

void ScrollRectSnap::Fields(FieldList<ScrollRectSnap>& f) {
    f.add("panel", &ScrollRectSnap::panel)
        .add("center", &ScrollRectSnap::center)
        .add("scroll", &ScrollRectSnap::scroll)
        .add("minMovingSpeed", &ScrollRectSnap::minMovingSpeed)
        .add("scrollToIdx", &ScrollRectSnap::scrollToIdx)
        .add("snapToIdx", &ScrollRectSnap::snapToIdx);
}

CC_COMPONENT(ScrollRectSnap)

void ScrollRectSnap::UpdateButtons(int idx) {
    m_buttons.clear();
    if (UiRect* p = panel.get())
        for (GameObject* child : p->gameObject().children())
            if (CharacterButton* b = child->GetComponent<CharacterButton>())
                m_buttons.emplace_back(b);
    // Kept the same length as the button list, because both are indexed together.
    m_distance.assign(m_buttons.size(), 0.f);
    snapToIdx = idx;
}

void ScrollRectSnap::StartDrag() {
    m_dragging = true;
    // Cancels an earlier next or previous request, so the nearest button wins after the drag.
    scrollToIdx = -1;
}

void ScrollRectSnap::EndDrag() {
    m_dragging = false;
}

bool ScrollRectSnap::Dragging() const {
    const UiScrollView* view = scroll.get();
    // Coasting after release still counts as dragging, so the glide does not fight the view's
    // momentum.
    return m_dragging || (view && std::fabs(view->velocity().x) > minMovingSpeed);
}

float ScrollRectSnap::ScreenX(const Ref<CharacterButton>& b) {
    const UiRect* r = b ? b->gameObject().GetComponent<UiRect>() : nullptr;
    return r ? r->screenPosition().x : 0.f;
}

void ScrollRectSnap::MeasureDistances() const {
    const UiRect* c = center.get();
    if (!c) return;
    const float cx = c->screenPosition().x;
    for (size_t i = 0; i < m_buttons.size(); ++i)
        m_distance[i] = std::fabs(cx - ScreenX(m_buttons[i]));
}

int ScrollRectSnap::Nearest() const {
    MeasureDistances();  // where the buttons are now, even right after a jump
    // Stays -1 when there are no buttons.
    int best = -1;
    for (size_t i = 0; i < m_distance.size(); ++i)
        if (best < 0 || m_distance[i] <= m_distance[static_cast<size_t>(best)])
            best = static_cast<int>(i);  // on ties the later button
    return best;
}

int ScrollRectSnap::GetLockedItem() const {
    return scrollToIdx >= 0 ? scrollToIdx : Nearest();
}

void ScrollRectSnap::ScrollToNext() {
    const int last = static_cast<int>(m_buttons.size()) - 1;
    // Steps from a pending request if there is one, so quick presses add up: two presses from
    // button 2 ask for 4, up to the last button.
    scrollToIdx = std::clamp(GetLockedItem() + 1, 0, std::max(0, last));
}

void ScrollRectSnap::ScrollToPrevious() {
    const int last = static_cast<int>(m_buttons.size()) - 1;
    scrollToIdx = std::clamp(GetLockedItem() - 1, 0, std::max(0, last));
}

void ScrollRectSnap::Update() {
    UiRect* p = panel.get();
    const UiRect* c = center.get();
    if (!p || !c || m_buttons.empty()) return;
    const float spacing = m_buttons.size() > 1
                              ? std::trunc(std::fabs(ScreenX(m_buttons[1]) - ScreenX(m_buttons[0])))
                              : 0;
    const float cx = c->screenPosition().x;
    for (size_t i = 0; i < m_buttons.size(); ++i)
        m_distance[i] = std::fabs(cx - ScreenX(m_buttons[i]));
    if (!Dragging()) {
        const int target = GetLockedItem();
        const float goal = -(static_cast<float>(target) * spacing);
        // Closes a share of the gap each frame, a fifth at a deltaTime of 0.02. The cap at 1 keeps
        // a long frame from overshooting.
        const float t = std::min(1.f, world().time().deltaTime * 10);
        p->anchoredPosition.x += (goal - p->anchoredPosition.x) * t;
    }
    // Runs after the glide so that the jump decides the frame's position, then drops both
    // requests.
    if (snapToIdx >= 0 && snapToIdx < static_cast<int>(m_buttons.size())) {
        p->anchoredPosition.x = -(static_cast<float>(snapToIdx) * spacing);
        snapToIdx = scrollToIdx = -1;
    }
}

}  // namespace cc
