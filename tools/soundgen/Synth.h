#pragma once
// The sound maker's synthesis: a recipe (JSON) of layers, each an oscillator (sine, triangle,
// square, pulse, saw, noise) with a pitch sweep, FM, vibrato, an envelope and a filter with a
// cutoff sweep, placed at a time and optionally repeated as notes. Rendered mono at 48 kHz.
#include <vector>

#include <nlohmann/json.hpp>

namespace soundgen {

constexpr int kRate = 48000;

// Renders a recipe: {"dur": s, "layers": [...], "loop": bool, "peak": 0..1}. One-shots get
// short fades at both ends; loops are cross-faded so that their end runs into their start.
std::vector<float> RenderRecipe(const nlohmann::json& recipe);

}  // namespace soundgen
