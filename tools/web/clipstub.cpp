// Lays out the browser build's sound clips (see platform/web/shim/sndfile.h): every clip under
// RESOURCES becomes a one-line stub under STAGE with its real rate, channels and length. A clip
// the sound catalogue makes from a recipe is marked "synth" (the browser makes it itself), once
// this has made it and found exactly the frame count of the committed file; every other clip
// (the music) is marked "late", copied under LATE and listed in LATE/index.json for the page to
// fetch after the start.
// Usage: clipstub CATALOGUE RESOURCES STAGE LATE
#include <sndfile.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "tools/soundgen/Catalogue.h"
#include "tools/soundgen/Synth.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: clipstub CATALOGUE RESOURCES STAGE LATE\n");
        return 2;
    }
    const fs::path resources = argv[2], stage = argv[3], late = argv[4];
    std::map<std::string, nlohmann::json> recipes;
    try {
        std::ifstream in(argv[1]);
        for (soundgen::CatalogueClip& c : soundgen::CatalogueClips(nlohmann::json::parse(in)))
            recipes.emplace(soundgen::kSfxFolder + c.file, std::move(c.recipe));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "clipstub: %s: %s\n", argv[1], e.what());
        return 1;
    }
    int failed = 0, made = 0;
    std::uintmax_t lateBytes = 0;
    nlohmann::json lateList = nlohmann::json::array();
    std::map<std::string, fs::path> clips;  // in name order: the same stage every time
    for (const auto& e : fs::recursive_directory_iterator(resources))
        if (e.is_regular_file() && e.path().extension() == ".ogg")
            clips.emplace(e.path().lexically_relative(resources).generic_string(), e.path());
    for (const auto& [rel, path] : clips) {
        SF_INFO info{};
        SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
        if (!f) {
            std::fprintf(stderr, "clipstub: %s: %s\n", path.c_str(), sf_strerror(nullptr));
            return 1;
        }
        sf_close(f);
        std::string tail = " late";
        if (auto it = recipes.find(rel); it != recipes.end()) {
            const size_t frames = soundgen::RenderRecipe(it->second).size();
            if (info.samplerate != soundgen::kRate || info.channels != 1 ||
                static_cast<sf_count_t>(frames) != info.frames) {
                std::fprintf(stderr,
                             "clipstub: %s: the recipe makes %zu frames, mono at %d Hz; the "
                             "file has %lld frames, %d channel(s) at %d Hz (render the sounds "
                             "again: tools/render_audio.sh)\n",
                             rel.c_str(), frames, soundgen::kRate,
                             static_cast<long long>(info.frames), info.channels, info.samplerate);
                ++failed;
                continue;
            }
            tail = " synth " + fs::path(rel).filename().string();
            ++made;
        } else {
            fs::create_directories((late / rel).parent_path());
            fs::copy_file(path, late / rel, fs::copy_options::overwrite_existing);
            lateBytes += fs::file_size(path);
            lateList.push_back(rel);
        }
        fs::create_directories((stage / rel).parent_path());
        std::ofstream out(stage / rel, std::ios::binary);
        out << "CCCLIP " << info.samplerate << " " << info.channels << " " << info.frames << tail
            << "\n";
        if (!out) {
            std::fprintf(stderr, "clipstub: cannot write %s\n", (stage / rel).c_str());
            return 1;
        }
    }
    fs::create_directories(late);
    std::ofstream(late / "index.json") << lateList.dump() << "\n";
    std::printf(
        "clips: %d made in the browser (each the length of its file), %zu fetched late "
        "(%ju bytes), %d failed\n",
        made, lateList.size(), lateBytes, failed);
    return failed ? 1 : 0;
}
