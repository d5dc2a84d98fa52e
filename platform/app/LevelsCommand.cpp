/*
 * Prints a table of the level list by having the built-in player climb each level in turn. The
 * arguments are parsed first, then the whole list is read and checked, so a malformed entry throws
 * before a row is printed. Each climb builds its own world, player and statistics and returns its
 * figures as one LevelClimb. Gift entries get a row but no climb, and a level left unfinished sets
 * the exit code.
 */
#include "platform/app/LevelsCommand.h"

#include <cstdio>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "autoplay/AutoPlayer.h"
#include "gameplay/Barrel.h"
#include "platform/DataFile.h"
#include "platform/FieldCodec.h"
#include "platform/GameObject.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/app/GameSetup.h"
#include "platform/app/Options.h"
#include "platform/ui/Localization.h"
#include "run/Challenge.h"
#include "run/LevelManager.h"
#include "run/RunStats.h"

namespace cc {

namespace {
constexpr const char* kListFile = "Levels/LevelList.json";
constexpr int kDefaultMaxFrames = 20000;  // about 5.5 minutes of play

DataError listError(const nlohmann::json& root, const nlohmann::json& at, const std::string& why) {
    return DataError(kListFile, PointerTo(root, at), why);
}
}  // namespace

LevelClimb ClimbLevel(const std::string& resourcePath, int maxFrames) {
    LevelClimb c;
    World world(1);
    world.makeCurrent();
    Resources::shared().LoadScene(world, GameSetup::kSceneName);
    GameSetup::placeStage(world, Resources::shared().LoadPrefab(resourcePath));
    const LevelManager* levels = LevelManager::InstanceIn(world);
    AutoPlayer player(world);
    RunStats stats;
    // Counting from 1 makes the frame number equal to the steps taken: a finish seen after the
    // first step is reported as 1. The player's events go in before the step and the statistics
    // look at the world after it. If the limit runs out, finished stays false and frames stays -1.
    for (int frame = 1; frame <= maxFrames; ++frame) {
        for (const InputEvent& e : player.NextEvents()) world.input().apply(e);
        world.Step();
        stats.Observe(world);
        // The level is built when the first run starts.
        if (c.barrels == 0 && levels)
            if (const Challenge* level = levels->m_level.get()) {
                // Read inside the loop because m_level may still be empty in the first frames. A
                // barrel count of 0 doubles as "not read yet", so a level without barrels is just
                // read again each frame. This comes before the finish test, so the frame that ends
                // the climb can still fill in the figures.
                c.height = level->m_height;
                c.barrels = static_cast<int>(
                    level->gameObject().GetComponentsInChildren<Barrel>(true).size());
            }
        if (stats.finishes() > 0) {
            c.finished = true;
            c.frames = frame;
            break;
        }
    }
    // Taken after the loop, so a climb that ran out of frames reports its deaths too.
    c.deaths = stats.deaths();
    return c;
}

std::vector<LevelEntry> ReadLevelList() {
    const nlohmann::json root = ReadDataFile(Resources::shared().root() / kListFile, kListFile);
    if (!root.is_object() || !root.contains("levels") || !root["levels"].is_array())
        throw DataError(kListFile, "", "expected an object with a list \"levels\"");
    std::vector<LevelEntry> out;
    for (const nlohmann::json& e : root["levels"]) {
        if (!e.is_object()) throw listError(root, e, "expected an object");
        LevelEntry l;
        // Fetches a required text field of the current entry; a missing key and a value of another
        // type give the same error, with the entry's place in the list.
        const auto text = [&](const char* key) -> std::string {
            if (!e.contains(key) || !e[key].is_string())
                throw listError(root, e, std::string("expected a text \"") + key + "\"");
            return e[key].get<std::string>();
        };
        l.filename = text("filename");
        l.name = text("name");
        if (!e.contains("rewardModifier") || !e["rewardModifier"].is_number())
            throw listError(root, e, "expected a number \"rewardModifier\"");
        l.rewardModifier = e["rewardModifier"].get<float>();
        // The two conditions must agree: an entry is a gift exactly when it has no filename. A
        // modifier of 1.5 with a filename is refused, and so is a modifier of 0 without one.
        if (l.gift() != l.filename.empty())
            throw listError(root, e,
                            l.gift() ? "a gift node (non-zero rewardModifier) has no filename"
                                     : "a level needs a filename");
        out.push_back(std::move(l));
    }
    return out;
}

int runLevelsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    int maxFrames = kDefaultMaxFrames;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--max-frames" && i + 1 < args.size()) {
            try {
                // The increment consumes the value, and the loop's own increment then moves on to
                // the next argument. Text that is not a number, or is out of range, becomes 0 and
                // so shares the error for values below 1.
                maxFrames = std::stoi(args[++i]);
            } catch (const std::exception&) {
                maxFrames = 0;
            }
            if (maxFrames > 0) continue;
            err << "cannonclimb levels: --max-frames needs a whole number above 0\n";
            return 2;
        }
        // A --max-frames that comes last, with no value after it, also ends up here.
        err << "cannonclimb levels: unexpected argument '" << args[i]
            << "'\nUsage: cannonclimb levels [--max-frames N]\n";
        return 2;
    }
    const std::vector<LevelEntry> list = ReadLevelList();
    Localization text;
    text.setLanguage("en");
    auto name = [&](const std::string& term) {
        const std::string* s = text.table().find(term);
        // A term missing from the text table is shown as it stands, so the row still identifies
        // its entry.
        return s ? *s : term;
    };
    char line[160];
    std::snprintf(line, sizeof line, "%5s  %6s  %-22s  %7s  %7s  %8s  %s\n", "index", "number",
                  "name", "height", "barrels", "frames", "file");
    out << line;
    int number = 0, unfinished = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const LevelEntry& e = list[i];
        if (e.gift()) {
            std::snprintf(line, sizeof line, "%5zu  %6s  %-22s  %7s  %7s  %8s  x%.2f\n", i, "-",
                          name(e.name).c_str(), "-", "-", "-", e.rewardModifier);
            out << line;
            continue;
        }
        const LevelClimb c = ClimbLevel("Levels/" + e.filename, maxFrames);
        // Counts levels only, while the index counts every entry: a level, a gift and a level have
        // indexes 0, 1 and 2 but numbers 1, "-" and 2.
        ++number;
        std::string frames = c.finished ? std::to_string(c.frames) : "not done";
        if (!c.finished) ++unfinished;
        std::snprintf(line, sizeof line, "%5zu  %6d  %-22s  %7.1f  %7d  %8s  %s\n", i, number,
                      name(e.name).c_str(), c.height, c.barrels, frames.c_str(),
                      e.filename.c_str());
        // Flushed row by row, because a climb can run for thousands of frames and the output would
        // otherwise show up late.
        out << line << std::flush;
    }
    out << list.size() << " entries: " << number << " levels, " << (list.size() - number)
        << " gifts";
    if (unfinished) out << "; " << unfinished << " not finished by the built-in player";
    out << "\n";
    return unfinished ? 1 : 0;
}

}  // namespace cc
