#pragma once
// Draws every cell of the Equalizer section on its object in one batch: the cells are gathered
// into runs of equal colour and each run is one rectangle fill, so a full wall costs a handful of
// fills per frame instead of one sprite per light. Off-screen cells are skipped.
//
// Glow mode (the default) draws each light in its base colour with an opacity that follows its
// brightness (m_opacity at full brightness, m_unlitShare of it when unlit): over a pale sky the
// wall is a faint pattern, the dim glow a tint and a lit column a bright bar. Solid mode draws the
// cell's own colour (black to base) at m_opacity.
#include <cstdint>
#include <vector>

#include <SDL.h>

#include "platform/TypeRegistry.h"
#include "platform/render/Renderer.h"

namespace cc {

class EqualizerRenderer : public Renderer {
  public:
    enum class Mode { Glow, Solid };
    Mode m_mode = Mode::Glow;
    float m_opacity = 0.5f;  // opacity of a fully lit cell
    float m_unlitShare = 0;  // Glow: share of m_opacity an unlit cell keeps (the wall's outline)

    static void Fields(FieldList<EqualizerRenderer>& f);

    void draw(DrawContext& ctx) const override;

  private:
    struct Run {
        std::uint32_t rgba = 0;
        std::vector<SDL_Rect> rects;
    };
    mutable std::vector<Run> runs_;  // scratch kept between frames
    // Software frames: opaque strips of each colour, blitted with a constant alpha (far cheaper
    // than SDL's per-pixel blended fill). They belong to the renderer they were made for and
    // die with it.
    struct Strip {
        std::uint32_t rgb = 0;
        SDL_Texture* tex = nullptr;
        int w = 0, h = 0;
    };
    mutable std::vector<Strip> strips_;
    mutable SDL_Renderer* stripOwner_ = nullptr;
    const Strip* StripFor(SDL_Renderer* r, std::uint32_t rgb, int w, int h) const;
};

}  // namespace cc
