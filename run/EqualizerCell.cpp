/*
 * Holds one light's brightness and turns it into a colour. SetIllumination stores the new values
 * and wakes the cell in its section, since a resting cell is not ticked. Tick then waits or fades,
 * and blends the colour again only if something changed.
 */
#include "run/EqualizerCell.h"

#include "platform/World.h"
#include "run/Equalizer.h"

namespace cc {

CC_COMPONENT(EqualizerCell)

void EqualizerCell::Fields(FieldList<EqualizerCell>& f) {
    using C = EqualizerCell;
    f.add("m_equilizer", &C::m_equilizer)
        .add("m_colorIdx", &C::m_colorIdx)
        .add("m_illuminationDecay", &C::m_illuminationDecay)
        .add("m_minIlluminationAfterHighlight", &C::m_minIlluminationAfterHighlight)
        .add("m_illumination", &C::m_illumination)
        .add("m_illuminationDelay", &C::m_illuminationDelay)
        .add("m_lastIllum", &C::m_lastIllum)
        .add("m_size", &C::m_size);
}

void EqualizerCell::SetIllumination(float illum, float delay) {
    m_illumination = illum;
    m_illuminationDelay = delay;
    if (Equalizer* section = m_section.get()) section->WakeCell(m_index);
}

void EqualizerCell::Tick(float dt, const Equalizer* source) {
    if (m_illuminationDelay > 0) {
        m_illuminationDelay -= dt;
    } else if (dt > 0 && m_illumination > m_minIlluminationAfterHighlight) {
        // The fade is a step per frame of game time: a paused game holds the light.
        m_illumination *= m_illuminationDecay;
        // Snapping to the exact glow ends the fade and lets Resting become true. From 1 at a
        // factor of 0.95 this takes 37 frames.
        if (m_illumination <= m_minIlluminationAfterHighlight)
            m_illumination = m_minIlluminationAfterHighlight;
    }
    // Without a source the cell keeps its last base colour.
    const Color base = source ? source->PaletteColor(m_colorIdx) : m_base;
    if (m_illumination != m_lastIllum || !(base == m_base)) {
        m_base = base;
        m_shown = Color::lerp(Color{0, 0, 0, base.a}, base, m_illumination);
        m_lastIllum = m_illumination;
    }
}

void EqualizerCell::HashState(StateHasher& h) const {
    h.value(m_shown);
    h.value(m_base);
}

}  // namespace cc
