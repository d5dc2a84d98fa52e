/*
 * ToggleStates works on an object list and a list of flags matched by index. TimedToggle records
 * the flags in Awake, puts them back in OnEnable along with a full countdown, and flips the
 * objects from Update when that countdown runs out.
 */
#include "gameplay/TimedToggle.h"

#include "platform/GameObject.h"

namespace cc {

std::vector<bool> ToggleStates::Record(const std::vector<Ref<GameObject>>& objects) {
    std::vector<bool> states;
    states.reserve(objects.size());
    // A missing object still adds a false, which keeps later flags at their objects' indices.
    for (const Ref<GameObject>& o : objects) states.push_back(o && o->activeSelf());
    return states;
}

void ToggleStates::Restore(const std::vector<Ref<GameObject>>& objects,
                           const std::vector<bool>& states) {
    // Stops at the shorter list, so objects without a recorded flag keep their current state.
    for (size_t i = 0; i < objects.size() && i < states.size(); ++i)
        if (GameObject* o = objects[i].get()) o->SetActive(states[i]);
}

void ToggleStates::Flip(const std::vector<Ref<GameObject>>& objects) {
    for (const Ref<GameObject>& ref : objects)
        if (GameObject* o = ref.get()) o->SetActive(!o->activeSelf());
}

void TimedToggle::Fields(FieldList<TimedToggle>& f) {
    f.add<float>("DtModifier", &TimedToggle::DtModifier)
        .add("ToggleObjects", &TimedToggle::ToggleObjects)
        .add("ToggleInterval", &TimedToggle::ToggleInterval)
        .add("m_timer", &TimedToggle::m_timer)
        .add<float>("m_dtAdjust", &TimedToggle::m_dtAdjust)
        .add("ToggleDefaultStates", &TimedToggle::ToggleDefaultStates)
        .add("DefaultStatesSet", &TimedToggle::DefaultStatesSet);
}

void TimedToggle::Awake() {
    ToggleDefaultStates = ToggleStates::Record(ToggleObjects);
    DefaultStatesSet = true;
}

void TimedToggle::OnEnable() {
    if (DefaultStatesSet) ToggleStates::Restore(ToggleObjects, ToggleDefaultStates);
    m_timer = ToggleInterval;
    CopyChunkOffset(gameObject());
}

void TimedToggle::Update() {
    m_timer -= ScaledDeltaTime();
    if (m_timer <= 0) {
        ToggleStates::Flip(ToggleObjects);
        // Overshoot is dropped: with an interval of 2, a timer at -0.02 restarts at 2, not 1.98. A
        // long frame therefore flips once at most.
        m_timer = ToggleInterval;
    }
}

CC_COMPONENT(TimedToggle)

}  // namespace cc
