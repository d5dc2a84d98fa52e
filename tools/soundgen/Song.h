#pragma once
// A song as note data: a tempo, sections with chord progressions, and tracks that are either
// written out note by note (melodies, drums) or derived from the chords by a pattern (bass,
// arpeggio, pad). Written as a standard MIDI file, played twice over so that a rendering holds
// one pass with the tails of the pass before it (the seamless loop).
#include <string>

#include <nlohmann/json.hpp>

namespace soundgen {

struct SongInfo {
    double loopSeconds = 0;  // one pass of the form
};

// Writes `song` to a MIDI file; `passes` times the form in a row.
SongInfo WriteMidi(const nlohmann::json& song, const std::string& path, int passes);

}  // namespace soundgen
