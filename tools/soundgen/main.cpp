// cc_soundgen: makes the game's sounds from the data under tools/sounds/.
//
//   cc_soundgen sfx tools/sounds/catalogue.json resources
//       renders every recipe of the catalogue to resources/Audio/Sfx/<Sound>_<n>.ogg and
//       writes the audio manager's template resources/AudioManager.json (sounds, groups,
//       snapshots)
//   cc_soundgen midi tools/sounds/GameMusic.json out.mid
//       writes a song twice over as MIDI; prints the length of one pass in seconds
//   cc_soundgen loop rendered.wav SECONDS out.ogg
//       keeps the second pass of a rendering (SECONDS to 2 x SECONDS): it starts with the
//       tails of the first pass, so it loops without a seam
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/soundgen/Catalogue.h"
#include "tools/soundgen/Song.h"
#include "tools/soundgen/Synth.h"

using nlohmann::json;
using nlohmann::ordered_json;
namespace fs = std::filesystem;

namespace {

// Malformed JSON throws from parse, and main reports it like an unreadable file.
json readJson(const fs::path& p) {
    std::ifstream in(p);
    if (!in) throw std::runtime_error("cannot read " + p.string());
    return json::parse(in);
}

// Expects interleaved samples, so the vector's size should be a multiple of channels. A failed
// open throws with libsndfile's message, asked for with a null handle because no file exists to
// ask.
void writeOgg(const fs::path& path, const std::vector<float>& samples, int channels, int rate,
              double quality) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) throw std::runtime_error(path.string() + ": " + sf_strerror(nullptr));
    // The quality must be set before the first samples are written, because the encoder is set up
    // by then.
    sf_command(f, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
    // In blocks: the Vorbis writer does not take a whole song in one call.
    const size_t frames = samples.size() / static_cast<size_t>(channels);
    // Counts in frames, while the data pointer moves in samples, hence the factor of channels.
    // 10000 frames go out as 4096, 4096 and 1808.
    for (size_t at = 0; at < frames; at += 4096) {
        const size_t n = std::min<size_t>(4096, frames - at);
        sf_writef_float(f, samples.data() + at * channels, static_cast<sf_count_t>(n));
    }
    // Closing also finishes the Ogg stream, so it has to happen before anyone reads the file.
    sf_close(f);
}

// Renders the clips first and writes the template last. An exception on the way leaves the clips
// already written in place and the old AudioManager.json unchanged.
int sfx(const fs::path& cataloguePath, const fs::path& resources) {
    const json cat = readJson(cataloguePath);
    const fs::path sfxDir = resources / "Audio" / "Sfx";
    fs::create_directories(sfxDir);
    // The output uses ordered_json to keep keys in the order they are added here; plain json would
    // sort them by name.
    ordered_json sounds = ordered_json::array();
    ordered_json refs = ordered_json::array();
    // The "order" list alone decides which sounds are made and in what sequence. A listed name
    // without an entry stops the run, while an entry that is not listed is left out.
    for (const auto& name : cat.at("order").get<std::vector<std::string>>()) {
        if (!cat.at("sounds").contains(name)) throw std::runtime_error("no sound " + name);
        const json& s = cat["sounds"][name];
        std::vector<std::string> clips;
        // Clips named outright in the catalogue come first, and the rendered ones are appended
        // after them.
        if (s.contains("clips")) clips = s["clips"].get<std::vector<std::string>>();
        for (const soundgen::CatalogueClip& c : soundgen::ClipsOf(name, s)) {
            const std::vector<float> pcm = soundgen::RenderRecipe(c.recipe);
            writeOgg(sfxDir / c.file, pcm, 1, soundgen::kRate, cat.value("quality", 0.5));
            clips.push_back(soundgen::kSfxFolder + c.file);
        }
        // These defaults apply to any setting the catalogue entry leaves out. The group reference
        // is a path through the template, so the group should be one of the mixer's children built
        // below.
        ordered_json c{{"type", "Sound"},
                       {"m_fileName", s.value("note", name)},
                       {"m_audioMixerGroup", {{"ref", "Mixer/" + s.value("group", "SFX")}}},
                       {"m_maxPlayingAtOnce", s.value("max", 10)},
                       {"m_loop", s.value("loop", false)},
                       {"m_3dSound", s.value("3d", true)},
                       {"m_volume", s.value("volume", 1.0)},
                       {"m_minMaxPitch", s.value("pitch", std::vector<double>{0.97, 1.03})},
                       {"m_minMaxDistance", s.value("distance", std::vector<double>{12, 40})},
                       {"m_allAudioClips", clips}};
        sounds.push_back(ordered_json{{"name", name}, {"components", ordered_json::array({c})}});
        // The path has to match the "Sounds" child of the template, under which the sound is
        // placed by the same name.
        refs.push_back(ordered_json{{"ref", "Sounds/" + name}});
        std::cout << name << ": " << clips.size() << " clip(s)\n";
    }
    ordered_json groups = ordered_json::array();
    // A group is an array of name, volume and lowpass, in that order. Snapshot settings hold only
    // volume and lowpass, as the group's name is their key.
    for (const auto& g : cat.at("mixer").at("groups"))
        groups.push_back(ordered_json{
            {"name", g.at(0).get<std::string>()},
            {"components",
             ordered_json::array({ordered_json{
                 {"type", "AudioMixerGroup"}, {"m_volume", g.at(1)}, {"m_lowpass", g.at(2)}}})}});
    ordered_json snapshots = ordered_json::array();
    // The catalogue is plain json, so snapshots and their settings come out sorted by name, not in
    // the order of the catalogue file.
    for (const auto& sn : cat["mixer"].at("snapshots").items()) {
        ordered_json settings = ordered_json::array();
        for (const auto& g : sn.value().items())
            settings.push_back(ordered_json{{"m_group", g.key()},
                                            {"m_volume", g.value().at(0)},
                                            {"m_lowpass", g.value().at(1)}});
        snapshots.push_back(ordered_json{{"m_name", sn.key()}, {"m_settings", settings}});
    }
    ordered_json tpl{
        {"name", "AudioManager"},
        {"comment",
         "Made by tools/render_audio.sh from tools/sounds/catalogue.json: edit that "
         "file, not this one. The sound catalogue (one Sound per AudioType member, in "
         "order), the mixer's groups and snapshots, and the pooled sources."},
        {"components",
         ordered_json::array({ordered_json{{"type", "AudioManager"},
                                           {"m_folderPath", "Audio"},
                                           {"m_audioMixer", {{"ref", "Mixer"}}},
                                           {"m_defaultMixGroup", {{"ref", "Mixer/SFX"}}},
                                           {"m_allSounds", refs}}})},
        {"children", ordered_json::array(
                         {ordered_json{{"name", "Mixer"},
                                       {"components",
                                        ordered_json::array({ordered_json{
                                            {"type", "AudioMixer"}, {"m_snapshots", snapshots}}})},
                                       {"children", groups}},
                          ordered_json{{"name", "Sounds"}, {"children", sounds}}})}};
    // Applied after the fixed fields, so a field of the same name replaces the one set above and
    // others are added. The round trip through text converts plain json to ordered_json.
    if (cat.contains("managerFields"))
        for (const auto& [k, v] : cat["managerFields"].items())
            tpl["components"][0][k] = ordered_json::parse(v.dump());
    // Appended behind "Mixer" and "Sounds", which keep their places as the first two children.
    if (cat.contains("extraChildren"))
        for (const auto& c : cat["extraChildren"])
            tpl["children"].push_back(ordered_json::parse(c.dump()));
    std::ofstream out(resources / "AudioManager.json");
    out << tpl.dump(2) << "\n";
    return 0;
}

// Cuts frames len to 2 * len out of the rendering. The seconds must be the length of one pass, as
// the midi command prints it, or the cut misses the seam.
int loop(const fs::path& in, double seconds, const fs::path& out) {
    SF_INFO info{};
    SNDFILE* f = sf_open(in.c_str(), SFM_READ, &info);
    if (!f) throw std::runtime_error(in.string() + ": " + sf_strerror(nullptr));
    // Holds interleaved samples, so its size is the frames times the channels.
    std::vector<float> all(static_cast<size_t>(info.frames) * info.channels);
    sf_readf_float(f, all.data(), info.frames);
    sf_close(f);
    // Rounds to the nearest frame: 32 s at 48000 Hz is 1536000 frames.
    const auto len = static_cast<size_t>(std::llround(seconds * info.samplerate));
    // Only two full passes are required; anything after them, such as the final tail, is ignored.
    if (2 * len > static_cast<size_t>(info.frames))
        throw std::runtime_error("the rendering is shorter than two passes");
    // Frame positions become sample positions through the channel count. For that length in
    // stereo, the range is 3072000 to 6144000.
    std::vector<float> pass(all.begin() + static_cast<std::ptrdiff_t>(len * info.channels),
                            all.begin() + static_cast<std::ptrdiff_t>(2 * len * info.channels));
    float peak = 0;
    for (float v : pass) peak = std::max(peak, std::abs(v));
    // One gain for all channels keeps their balance and brings the loudest sample to 0.8. Silence
    // is left untouched.
    if (peak > 0)
        for (float& v : pass) v *= 0.8f / peak;
    writeOgg(out, pass, info.channels, info.samplerate, 0.45);
    std::cout << out.string() << ": " << seconds << " s, peak before " << peak << "\n";
    return 0;
}

}  // namespace

// Exits with 0 on success, 1 when a command throws and 2 when the arguments fit no command.
int main(int argc, char** argv) {
    try {
        const std::vector<std::string> a(argv + 1, argv + argc);
        if (a.size() == 3 && a[0] == "sfx") return sfx(a[1], a[2]);
        if (a.size() == 3 && a[0] == "midi") {
            // Two passes are what the loop command needs, since it keeps the second one with the
            // tails of the first.
            const auto info = soundgen::WriteMidi(readJson(a[1]), a[2], 2);
            // Prints the bare number on its own line, so that a script can hand it on as SECONDS.
            std::cout << info.loopSeconds << "\n";
            return 0;
        }
        if (a.size() == 4 && a[0] == "loop") return loop(a[1], std::stod(a[2]), a[3]);
        std::cerr << "usage: cc_soundgen sfx CATALOGUE RESOURCES | midi SONG OUT.mid | loop "
                     "IN.wav SECONDS OUT.ogg\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "cc_soundgen: " << e.what() << "\n";
        return 1;
    }
}
