#pragma once
// One light of the backdrop equalizer. It holds a brightness that, once a highlight has lit it,
// waits out its delay and then fades frame by frame back to a dim glow. The colour it shows is
// black blended towards its base colour by the brightness; the base comes from its colour source
// (the leading section): the palette entry of the cell's column, or the section's drifting colour.
//
// Cells draw nothing and have no frame callback of their own: the section steps them (Tick) and
// its EqualizerRenderer draws: every cell of a section in one batch from the colours the cells
// publish here.
//
//   cell.SetIllumination(1, 0.05f);  // full brightness, fading after 0.05 s
#include <cstdint>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"

namespace cc {

class Equalizer;

class EqualizerCell : public Component {
  public:
    Ref<Equalizer> m_equilizer;                     // colour source, set when the grid is built
    int m_colorIdx = 0;                             // the cell's column: its palette entry
    float m_illuminationDecay = 0.95f;              // brightness factor per frame while fading
    float m_minIlluminationAfterHighlight = 0.15f;  // the glow at which fading stops
    float m_illumination = 0;                       // 0 (black) to 1 (full colour)
    float m_illuminationDelay = 0;                  // seconds before the brightness fades
    float m_lastIllum = 0;                          // the brightness last shown
    Vec2 m_size{0.7f, 0.22f};                       // the light's size, world units

    static void Fields(FieldList<EqualizerCell>& f);

    void SetIllumination(float illum, float delay);

    // What the cell shows: lerp(black, base, brightness), and the base itself.
    Color ShownColor() const { return m_shown; }
    Color BaseColor() const { return m_base; }

    // The cell's frame step, run by its section right after the section's own (one pass over
    // the grid instead of a callback per light).
    // `source` is `m_equilizer`'s ColorSource() (none without one), resolved by the section
    // once for all its cells.
    void Tick(float dt, const Equalizer* source);
    // Whether the next Tick changes nothing while the source's colours stay the same.
    bool Resting() const {
        return !(m_illuminationDelay > 0) && !(m_illumination > m_minIlluminationAfterHighlight) &&
               m_illumination == m_lastIllum;
    }
    void HashState(StateHasher& h) const override;

  private:
    friend class Equalizer;
    Ref<Equalizer> m_section;   // the section stepping this cell, told when it is lit
    std::uint32_t m_index = 0;  // in the section's cells
    Color m_shown{0, 0, 0, 1};
    Color m_base{0, 0, 0, 1};
};

}  // namespace cc
