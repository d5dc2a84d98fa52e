/*
 * Feeds the material's named colours, then its named offsets, into the state hash, each name
 * before its value.
 */
#include "platform/render/Renderer.h"

#include "platform/World.h"

namespace cc {

void Renderer::HashState(StateHasher& h) const {
    for (auto& [name, c] : material_.colors()) {
        h.str(name);
        h.value(c);
    }
    for (auto& [name, v] : material_.offsets()) {
        h.str(name);
        h.value(v);
    }
}

}  // namespace cc
