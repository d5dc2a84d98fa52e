/*
 * Shows or hides a list of objects by random draws. Choose does the work for both modes, taking
 * its stream from Source: one draw matched against running weight totals, or one draw per assigned
 * object with an optional fallback.
 */
#include "effects/MultiRandom.h"

#include "platform/GameObject.h"
#include "platform/World.h"

namespace cc {

CC_COMPONENT(MultiRandom)

void MultiRandom::RandomInfo::Fields(StructFieldList<RandomInfo>& f) {
    f.add("Chance", &RandomInfo::Chance).add("m_object", &RandomInfo::m_object);
}

void MultiRandom::Fields(FieldList<MultiRandom>& f) {
    f.add("m_enableOnlyOne", &MultiRandom::m_enableOnlyOne)
        .add("m_guaranteeOne", &MultiRandom::m_guaranteeOne)
        .add("m_objects", &MultiRandom::m_objects)
        .add("m_cosmetic", &MultiRandom::m_cosmetic);
}

Random& MultiRandom::Source() const {
    return m_cosmetic ? world().effectsRandom() : world().random();
}

void MultiRandom::Choose() {
    Random& rnd = Source();
    if (m_enableOnlyOne) {
        int sum = 0;
        for (const RandomInfo& info : m_objects) sum += info.Chance;
        const int r = rnd.range(0, sum);
        int t = 0;
        // With chances 30 and 70, r runs from 0 to 99: 0 to 29 shows the first object and 30 to 99
        // the second. A chance of 0 spans no value and is never picked.
        for (const RandomInfo& info : m_objects) {
            if (GameObject* o = info.m_object.get())
                o->SetActive(t <= r && r <= t + info.Chance - 1);
            // An empty slot still takes up its share of the range, so a draw that lands there
            // leaves every object off.
            t += info.Chance;
        }
        return;
    }
    bool any = false;
    for (const RandomInfo& info : m_objects)
        if (GameObject* o = info.m_object.get()) {
            // The draw is at most 99, so a chance of 99 is already always on.
            const bool on = info.Chance >= rnd.range(0, 100);
            o->SetActive(on);
            any = any || on;
        }
    if (!any && m_guaranteeOne && !m_objects.empty()) {
        // The fallback picks uniformly among the slots and ignores Chance.
        const int i = rnd.range(0, static_cast<int>(m_objects.size()));
        if (GameObject* o = m_objects[static_cast<size_t>(i)].m_object.get()) o->SetActive(true);
    }
}

}  // namespace cc
