/*
 * Runs a countdown by subtracting frame time: Reset refills it on awake and on each enable, and
 * Update drains it, redraws the ring and digits, and calls onExpired on the frame that crosses
 * zero. Pause and expiry clear the same flag, m_canCountDown, and Reset sets it again.
 */
#include "ui/TimerUI.h"

#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiSprite.h"
#include "ui/MenuAudio.h"

namespace cc {

void TimerUI::Fields(FieldList<TimerUI>& f) {
    f.add("m_text", &TimerUI::m_text)
        .add("m_countDownClock", &TimerUI::m_countDownClock)
        .add("m_countDownDuration", &TimerUI::m_countDownDuration)
        .add("m_canCountDown", &TimerUI::m_canCountDown)
        .add("m_timer", &TimerUI::m_timer)
        .add("m_tickSFX", &TimerUI::m_tickSFX)
        .add("m_lastSecond", &TimerUI::m_lastSecond);
}

CC_COMPONENT(TimerUI)

namespace {
// Adding 0.9 before truncating makes the number drop early: 3.5 becomes 4.4 and shows 4, while
// 3.05 becomes 3.95 and already shows 3.
int ShownSeconds(float timeLeft) {
    return static_cast<int>(timeLeft + 0.9f);
}
}  // namespace

std::string TimerUI::Digits(float timeLeft) {
    return "0" + std::to_string(ShownSeconds(timeLeft));
}

void TimerUI::Awake() {
    if (UiLabel* l = m_text.get()) m_digits.Find(l->gameObject());
    Reset();
}

float TimerUI::GetDelta() const {
    return m_countDownDuration > 0 ? m_timer / m_countDownDuration : 0.f;
}

void TimerUI::Reset() {
    m_timer = m_countDownDuration;
    m_canCountDown = true;
    // Seeded so the first frame counts as no change: 4 seconds shows 4, and so does 3.98, so no
    // tick plays.
    m_lastSecond = ShownSeconds(m_countDownDuration);
}

void TimerUI::Update() {
    if (!m_canCountDown) return;
    const float before = m_timer;
    m_timer -= world().time().deltaTime;
    if (UiSprite* ring = m_countDownClock.get()) ring->fillAmount = GetDelta();
    if (m_digits.found()) {
        const int n = ShownSeconds(m_timer);
        if (n != m_lastSecond && m_tickSFX != "None")
            if (MenuAudio* audio = MenuAudio::InstanceIn(world()))
                audio->PlaySound(m_tickSFX, gameObject().position());
        m_lastSecond = n;
        m_digits.Set(Digits(m_timer));
    }
    // Needs time left before the subtraction, so a countdown of zero length does not expire.
    if (before > 0 && m_timer <= 0) {
        // Cleared before the calls, so that a callback which calls Reset leaves the timer running.
        m_canCountDown = false;
        // The loop runs over a copy because a callback may change onExpired, which could
        // invalidate the iterators.
        const auto callbacks = onExpired;
        for (const auto& f : callbacks) f();
    }
}

}  // namespace cc
