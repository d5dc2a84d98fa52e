/*
 * Turns a JSON song into a standard MIDI file held in memory and written out at the end. WriteMidi
 * first lays the sections of the form end to end to get their start beats, then fills one Track
 * per JSON track, then sorts and serialises the events. Positions stay in beats until Track::note
 * rounds them to ticks. A section's chord string sets its length for every track, melodies and
 * drums included. Bad input throws before the output is opened, so an existing file then stays as
 * it was.
 */
#include "tools/soundgen/Song.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace soundgen {

namespace {

constexpr int kTicks = 480;  // per beat

// A complete MIDI message at an absolute tick; the delta times are worked out only when the track
// is serialised. At equal ticks the lower order goes first: -2 program change, -1 controller, 0
// note-off, 1 note-on.
struct Ev {
    std::int64_t tick;
    int order;  // note-offs before note-ons at the same tick
    std::vector<std::uint8_t> bytes;
};

// Reads a letter, any run of accidentals and an octave, with C4 as 60. "Bb3" gives 11 - 1 + 12 *
// (3 + 1) = 58. A name without an octave number makes std::stoi throw.
int noteNumber(const std::string& name) {
    static const std::map<char, int> base{{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5},
                                          {'G', 7}, {'A', 9}, {'B', 11}};
    if (name.empty() || !base.count(name[0])) throw std::runtime_error("bad note " + name);
    int n = base.at(name[0]);
    size_t i = 1;
    while (i < name.size() && (name[i] == '#' || name[i] == 'b')) n += name[i++] == '#' ? 1 : -1;
    return n + 12 * (std::stoi(name.substr(i)) + 1);
}

// Names are case-sensitive: "t" is key 45 and "T" is key 48. The caller looks them up with at(),
// so an unknown drum throws.
const std::map<std::string, int>& drumNames() {
    static const std::map<std::string, int> d{{"k", 36}, {"s", 38}, {"h", 42}, {"o", 46},
                                              {"c", 39}, {"x", 49}, {"r", 51}, {"t", 45},
                                              {"T", 48}, {"m", 37}, {"b", 54}, {"w", 56}};
    return d;
}

// Chord tones (semitones above the root) by quality.
std::vector<int> chordTones(const std::string& sym, int& root) {
    static const std::map<char, int> base{{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5},
                                          {'G', 7}, {'A', 9}, {'B', 11}};
    // The root comes back through the reference as semitones above C, and what is left after one
    // optional accidental is the quality: "F#m7" gives root 6 and quality "m7".
    root = base.at(sym.at(0));
    size_t i = 1;
    if (i < sym.size() && (sym[i] == '#' || sym[i] == 'b')) root += sym[i++] == '#' ? 1 : -1;
    const std::string q = sym.substr(i);
    // The position in these lists matters: WriteMidi reads slots 0, 1 and 2 as degrees 1, 3 and 5
    // without a size check, so a new quality needs at least three tones. With sus4, degree 3
    // therefore plays the fourth.
    if (q == "") return {0, 4, 7};
    if (q == "m") return {0, 3, 7};
    if (q == "7") return {0, 4, 7, 10};
    if (q == "maj7") return {0, 4, 7, 11};
    if (q == "m7") return {0, 3, 7, 10};
    if (q == "sus4") return {0, 5, 7};
    if (q == "sus2") return {0, 2, 7};
    if (q == "add9") return {0, 4, 7, 14};
    throw std::runtime_error("unknown chord " + sym);
}

// "TOKEN:beats@velocity" split.
struct Tok {
    std::string what;
    double beats = 1;
    // A value of 0 or below means that the token gave no velocity, and the track's own is used.
    int vel = -1;
};
std::vector<Tok> tokens(const std::string& text, double defBeats) {
    std::vector<Tok> out;
    std::istringstream in(text);
    std::string w;
    while (in >> w) {
        if (w == "|") continue;  // bar lines for the reader
        Tok t;
        t.beats = defBeats;
        // The velocity has to come off first, because cutting the word at ':' would throw it away
        // too. "E4:0.5@100" leaves "E4:0.5" with velocity 100, then "E4" with 0.5 beats.
        if (auto at = w.find('@'); at != std::string::npos) {
            t.vel = std::stoi(w.substr(at + 1));
            w = w.substr(0, at);
        }
        if (auto c = w.find(':'); c != std::string::npos) {
            t.beats = std::stod(w.substr(c + 1));
            w = w.substr(0, c);
        }
        t.what = w;
        out.push_back(t);
    }
    return out;
}

struct Track {
    std::vector<Ev> evs;
    int channel = 0;
    // Adds an on/off pair for a start and a length in beats. The channel is OR-ed into the status
    // byte, so it must lie in 0..15.
    void note(double beat, double beats, int key, int vel) {
        const auto on = static_cast<std::int64_t>(std::llround(beat * kTicks));
        // The note ends one tick early so that the same key can be struck again right after it,
        // but it lasts at least one tick. Beat 1 for 1 beat gives on 480 and off 959.
        const auto off =
            std::max(on + 1, static_cast<std::int64_t>(std::llround((beat + beats) * kTicks)) - 1);
        key = std::clamp(key, 0, 127);
        // The lower bound is 1 because a note-on with velocity 0 counts as a note-off in MIDI.
        vel = std::clamp(vel, 1, 127);
        evs.push_back({on,
                       1,
                       {static_cast<std::uint8_t>(0x90 | channel), static_cast<std::uint8_t>(key),
                        static_cast<std::uint8_t>(vel)}});
        evs.push_back(
            {off,
             0,
             {static_cast<std::uint8_t>(0x80 | channel), static_cast<std::uint8_t>(key), 0}});
    }
    // Controllers sit at tick 0, after the program change and before the first notes. The value is
    // not clamped here and has to fit 7 bits.
    void control(int cc, int value) {
        evs.push_back({0,
                       -1,
                       {static_cast<std::uint8_t>(0xB0 | channel), static_cast<std::uint8_t>(cc),
                        static_cast<std::uint8_t>(value)}});
    }
};

// Appends a MIDI variable-length number: groups of 7 bits, highest first, with the top bit set on
// all but the last byte. 480 is 3 * 128 + 96 and becomes 0x83 0x60. Five bytes are enough for 32
// bits.
void putVar(std::vector<std::uint8_t>& b, std::uint32_t v) {
    std::uint8_t tmp[5];
    int n = 0;
    tmp[n++] = v & 0x7f;
    while (v >>= 7) tmp[n++] = static_cast<std::uint8_t>((v & 0x7f) | 0x80);
    while (n) b.push_back(tmp[--n]);
}

}  // namespace

// Needs passes of at least 1 and a bpm above zero, since both are divisors. The returned length
// covers one pass, not the whole file.
SongInfo WriteMidi(const nlohmann::json& song, const std::string& path, int passes) {
    const double bpm = song.at("bpm").get<double>();
    const auto& sections = song.at("sections");
    std::vector<std::string> form = song.at("form").get<std::vector<std::string>>();
    // Section start beats and lengths (from their chords).
    std::vector<double> starts;
    // After the loop this holds the length of all passes together, which the tempo track uses for
    // its end.
    double beat = 0;
    for (int p = 0; p < passes; ++p)
        for (const std::string& name : form) {
            starts.push_back(beat);
            double len = 0;
            // A chord without a length lasts 4 beats, so "C Am:2 G:2" makes a section of 8. The
            // same default must be used wherever chords are read below.
            for (const Tok& t : tokens(sections.at(name).at("chords").get<std::string>(), 4))
                len += t.beats;
            beat += len;
        }
    const double passBeats = beat / passes;

    std::vector<Track> tracks;
    for (const auto& tj : song.at("tracks")) {
        Track tr;
        tr.channel = tj.value("channel", 0);
        const int program = tj.value("program", 0);
        tr.evs.push_back(
            {0,
             -2,
             {static_cast<std::uint8_t>(0xC0 | tr.channel), static_cast<std::uint8_t>(program)}});
        tr.control(7, tj.value("volume", 100));
        tr.control(10, tj.value("pan", 64));
        tr.control(91, tj.value("reverb", 40));
        tr.control(93, tj.value("chorus", 0));
        // "notes" and "drums" read the part as written music, "pad" holds whole chords, and any
        // other value plays the part as a pattern of chord degrees.
        const std::string style = tj.value("style", "notes");
        const int vel = tj.value("velocity", 90);
        const int octave = tj.value("octave", 4);
        const int transpose = tj.value("transpose", 0);
        size_t idx = 0;
        for (int p = 0; p < passes; ++p)
            for (const std::string& name : form) {
                // The index must advance before the check for a missing part. Otherwise a section
                // in which this track rests would shift its later sections to the wrong start.
                const double s0 = starts[idx++];
                const auto& sec = sections.at(name);
                if (!tj.contains("parts") || !tj["parts"].contains(name)) continue;
                const auto& part = tj["parts"][name];
                if (style == "notes" || style == "drums") {
                    // Written out; a drum part repeats its bar pattern over the section.
                    double len = 0;
                    for (const Tok& t : tokens(sec.at("chords").get<std::string>(), 4))
                        len += t.beats;
                    const auto toks = tokens(part.get<std::string>(), 1);
                    double b = 0;
                    // Notes run through once, while drums start over until the section is full, so
                    // a drum pattern needs some positive length for the loop to end.
                    do {
                        for (const Tok& t : toks) {
                            // The tolerance absorbs rounding from summed fractions such as thirds,
                            // which could otherwise leave a sliver of a note at the section's end.
                            if (b >= len - 1e-9) break;
                            if (t.what != "r") {
                                std::stringstream parts(t.what);
                                std::string one;
                                // Names joined by '+' start together: "k+h" strikes two drums on
                                // the same beat.
                                while (std::getline(parts, one, '+')) {
                                    const int key = style == "drums" ? drumNames().at(one)
                                                                     : noteNumber(one) + transpose;
                                    // A note is cut at the section's end and sounds for 95 % of
                                    // its length. With 4 beats written and 2 left, it lasts 1.9.
                                    tr.note(s0 + b, std::min(t.beats, len - b) * 0.95, key,
                                            t.vel > 0 ? t.vel : vel);
                                }
                            }
                            b += t.beats;
                        }
                    } while (style == "drums" && b < len - 1e-9);
                } else {
                    // Derived from the chords: a pattern of chord degrees per chord.
                    const auto pat = tokens(part.get<std::string>(), tj.value("step", 0.5));
                    double b = 0;
                    for (const Tok& ch : tokens(sec.at("chords").get<std::string>(), 4)) {
                        int root = 0;
                        const std::vector<int> tones = chordTones(ch.what, root);
                        // Uses the same octave numbering as noteNumber: Am at octave 3 gives 12 *
                        // 4 + 9 = 57.
                        const int base = 12 * (octave + 1) + root + transpose;
                        if (style == "pad") {
                            // A pad ignores the tokens of its part, but the entry must still exist
                            // for the section to sound.
                            for (int t : tones) tr.note(s0 + b, ch.beats, base + t, vel);
                        } else {
                            double x = 0;
                            size_t k = 0;
                            // Both counters restart with the chord, so the pattern begins again at
                            // its first token. Over 4 beats in half-beat steps, "1 5 8" plays 1 5
                            // 8 1 5 8 1 5.
                            while (x < ch.beats - 1e-9) {
                                const Tok& t = pat[k++ % pat.size()];
                                if (t.what != "r") {
                                    // 1, 3, 5, 7: chord tones; 8: the octave; a "'" an octave up.
                                    int up = 0;
                                    std::string d = t.what;
                                    while (!d.empty() && d.back() == '\'') {
                                        up += 12;
                                        d.pop_back();
                                    }
                                    const int deg = std::stoi(d);
                                    // Any degree not listed takes the chord's fourth tone, or the
                                    // octave if it has only three: "7" adds 10 semitones on C7 and
                                    // 12 on C.
                                    int semis = 0;
                                    if (deg == 8)
                                        semis = 12;
                                    else if (deg == 1)
                                        semis = tones[0];
                                    else if (deg == 3)
                                        semis = tones[1];
                                    else if (deg == 5)
                                        semis = tones[2];
                                    else
                                        semis = tones.size() > 3 ? tones[3] : 12;
                                    // Cutting at the chord's end keeps a long step from sounding
                                    // into the next harmony.
                                    tr.note(s0 + b + x, std::min(t.beats, ch.beats - x) * 0.9,
                                            base + semis + up, t.vel > 0 ? t.vel : vel);
                                }
                                x += t.beats;
                            }
                        }
                        b += ch.beats;
                    }
                }
            }
        tracks.push_back(std::move(tr));
    }

    // SMF type 1: a tempo track, then one track per part.
    std::vector<std::uint8_t> file{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
    const auto ntracks = static_cast<std::uint16_t>(tracks.size() + 1);
    file.push_back(static_cast<std::uint8_t>(ntracks >> 8));
    file.push_back(static_cast<std::uint8_t>(ntracks & 0xff));
    file.push_back(kTicks >> 8);
    file.push_back(kTicks & 0xff);
    // A chunk states its length, as four bytes with the highest first, ahead of its data, so the
    // body has to be complete before it is added.
    auto chunk = [&file](const std::vector<std::uint8_t>& body) {
        for (char c : std::string("MTrk")) file.push_back(static_cast<std::uint8_t>(c));
        const auto n = static_cast<std::uint32_t>(body.size());
        for (int i = 3; i >= 0; --i) file.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
        file.insert(file.end(), body.begin(), body.end());
    };
    {
        std::vector<std::uint8_t> t;
        // Tempo is stored as microseconds per beat in three bytes: 120 bpm is 500000, or 07 A1 20.
        // Tempos below about 3.6 bpm would not fit.
        const auto us = static_cast<std::uint32_t>(60000000.0 / bpm);
        t.insert(t.end(), {0, 0xFF, 0x51, 3, static_cast<std::uint8_t>(us >> 16),
                           static_cast<std::uint8_t>(us >> 8), static_cast<std::uint8_t>(us)});
        // End the file after the last pass plus a tail for the reverb.
        putVar(t, static_cast<std::uint32_t>((beat + 8) * kTicks));
        t.insert(t.end(), {0xFF, 0x2F, 0});
        chunk(t);
    }
    for (Track& tr : tracks) {
        // Deltas are unsigned, so the events must be in time order before they are written. The
        // stable sort also keeps events with equal tick and order as they were added.
        std::stable_sort(tr.evs.begin(), tr.evs.end(), [](const Ev& a, const Ev& b) {
            return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
        });
        std::vector<std::uint8_t> t;
        std::int64_t last = 0;
        for (const Ev& e : tr.evs) {
            putVar(t, static_cast<std::uint32_t>(e.tick - last));
            last = e.tick;
            t.insert(t.end(), e.bytes.begin(), e.bytes.end());
        }
        putVar(t, 0);
        t.insert(t.end(), {0xFF, 0x2F, 0});
        chunk(t);
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
    return SongInfo{passBeats * 60.0 / bpm};
}

}  // namespace soundgen
