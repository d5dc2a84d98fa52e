/*
 * Maps sounds to names and back through one table in which a name's position is its member's
 * value.
 */
#include "audio/AudioType.h"

namespace cc {

const std::string& AudioTypeName(AudioType type) {
    static const std::string none;
    const auto& names = EnumNames<AudioType>::get();
    // A negative value turns into a huge index here, so it fails the range test too.
    const auto i = static_cast<size_t>(type);
    return i < names.size() ? names[i] : none;
}

std::optional<AudioType> AudioTypeFromName(const std::string& name) {
    const auto& names = EnumNames<AudioType>::get();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<AudioType>(i);
    return std::nullopt;
}

}  // namespace cc
