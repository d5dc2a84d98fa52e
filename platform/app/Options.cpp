/*
 * Turns the argument list into one Options value, or throws UsageError at the first thing it finds
 * wrong. parseOptions drives a single ArgReader from left to right, and the mode reached so far
 * decides how the next word is read: before a command word it is an option of the run, after one
 * it mostly belongs to that command. Checks that involve two options wait until the loop has
 * ended, so the options may come in either order. Help and version requests return from inside the
 * loop and skip those checks.
 */
#include "platform/app/Options.h"

#include <cctype>
#include <charconv>
#include <optional>
#include <utility>

namespace cc {

namespace {

// The whole text has to be the number: from_chars skips no spaces and takes no '+', and T sets the
// range. It also ignores the locale.
template <class T>
T parseNumber(const std::string& flag, const std::string& text) {
    T value{};
    const char* end = text.data() + text.size();
    // For "12x" this gives value 12 with ptr at the 'x', which is why ptr is compared with end as
    // well as testing ec.
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) {
        // With T = int, "3000000000" is made of digits but does not fit and is reported here;
        // "abc" gets the message below.
        if (ec == std::errc::result_out_of_range)
            throw UsageError("value for " + flag + " is out of range: '" + text + "'");
        throw UsageError("value for " + flag + " is not a whole number: '" + text + "'");
    }
    return value;
}

// An argument that names an option rather than giving a value: "--anything" (and "--"
// itself), or a short option such as "-h". A lone "-" (standard output) and a negative
// number are values.
bool looksLikeOption(const std::string& a) {
    // The length test comes first so that a[1] exists in the next line.
    if (a.size() < 2 || a[0] != '-') return false;
    // "-5" and "-.5" count as values, "-h" and "--" as options. The cast is needed because isdigit
    // is undefined for a negative char, which a UTF-8 byte can be.
    return a[1] == '-' || !(std::isdigit(static_cast<unsigned char>(a[1])) || a[1] == '.');
}

// Walks the arguments; flags take their value as the next argument or after '='.
class ArgReader {
  public:
    explicit ArgReader(const std::vector<std::string>& args) : args_(args) {}
    bool done() const { return i_ >= args_.size(); }
    // Like takeRaw and takeFlag, this reads args_[i_] without a bounds test, so done() must have
    // returned false first.
    const std::string& peek() const { return args_[i_]; }
    std::string takeRaw() { return args_[i_++]; }

    // Splits "--flag=value" and remembers the inline value.
    std::string takeFlag() {
        std::string a = args_[i_++];
        // Forgets an inline value left by the previous flag, which would otherwise pass for this
        // one's.
        inlineValue_.reset();
        // Only words with two dashes are split. "-h=1" stays whole and ends up as an unknown
        // option.
        if (a.rfind("--", 0) == 0) {
            // The first '=' is the separator, so "--input=a=b" yields the flag "--input" and the
            // value "a=b".
            if (auto eq = a.find('='); eq != std::string::npos) {
                // Copied before resize cuts the tail off. "--input=" stores an empty string, not
                // nullopt, so value() reports it as empty instead of taking the next argument.
                inlineValue_ = a.substr(eq + 1);
                a.resize(eq);
            }
        }
        return a;
    }
    // The flag's value, never empty. After a space, the next argument is the value unless it is
    // itself an option ("--x", "-h"; "-" and "-5" are values): then the value is missing.
    std::string value(const std::string& flag) {
        std::string v;
        if (inlineValue_) {
            // The exchange leaves inlineValue_ empty, so one inline value is handed out once.
            v = *std::exchange(inlineValue_, std::nullopt);
        } else {
            if (done()) throw UsageError("option " + flag + " needs a value");
            if (looksLikeOption(peek()))
                throw UsageError("option " + flag + " needs a value, but '" + peek() +
                                 "' follows it (write " + flag +
                                 "=VALUE for a value that starts with '-')");
            v = args_[i_++];
        }
        // Catches both "--input=" and an empty argument after the flag. Callers rely on this: in
        // Options an empty string means that the option was not given.
        if (v.empty()) throw UsageError("value for " + flag + " is empty");
        return v;
    }
    // Call it right after takeFlag, while inlineValue_ still belongs to this flag. Even
    // "--headless=" is refused, since an empty inline value is still a value.
    void noValue(const std::string& flag) const {
        if (inlineValue_) throw UsageError("option " + flag + " takes no value");
    }

  private:
    // A reference, not a copy: the vector has to outlive the reader.
    const std::vector<std::string>& args_;
    // Index of the next unread argument; it equals args_.size() when all are read.
    size_t i_ = 0;
    std::optional<std::string> inlineValue_;
};

}  // namespace

// An option given twice keeps its last value. File names are stored as they are, without looking
// at the disk.
Options parseOptions(const std::vector<std::string>& args) {
    Options o;
    // Kept apart from o.mode, which during the loop tells whether a command word has been seen.
    bool headless = false;
    // It guards the other command words in the same way, and holds the first such flag so that the
    // message can name it.
    std::string firstRunFlag;  // a flag that makes no sense with "prefs"
    ArgReader r(args);
    while (!r.done()) {
        // From here on each word is passed on untouched, even "--help" or "--data-dir".
        if (o.mode == Options::Mode::Levels) {
            o.levelsArgs.push_back(r.takeRaw());
            continue;
        }
        if (o.mode == Options::Mode::Prefs || o.mode == Options::Mode::Leaderboard) {
            // After "prefs" only --data-dir is ours; the rest belongs to the command.
            const std::string& a = r.peek();
            // The second test includes the '=', so a longer word such as "--data-dirs" still goes
            // to the command.
            if (a == "--data-dir" || a.rfind("--data-dir=", 0) == 0) {
                std::string flag = r.takeFlag();
                o.dataDir = r.value(flag);
            } else {
                (o.mode == Options::Mode::Prefs ? o.prefsArgs : o.leaderboardArgs)
                    .push_back(r.takeRaw());
            }
            continue;
        }
        if (o.mode == Options::Mode::Clock) {
            // Unlike the other commands, this one has no argument list of its own, so "clock
            // --help" is an error too.
            std::string flag = r.takeFlag();
            if (flag != "--data-dir")
                throw UsageError("'clock' takes no arguments: '" + flag + "'");
            o.dataDir = r.value(flag);
            continue;
        }
        std::string flag = r.takeFlag();
        // Returns at once, so what follows is not checked: "--help --bogus" shows the help, while
        // "--bogus --help" is an error.
        if (flag == "--help" || flag == "-h") {
            r.noValue(flag);
            o.mode = Options::Mode::Help;
            return o;
        }
        if (flag == "--version") {
            r.noValue(flag);
            o.mode = Options::Mode::Version;
            return o;
        }
        // Handled before firstRunFlag is recorded, which is what lets "--data-dir DIR prefs dump"
        // through while "--seed 1 prefs dump" is refused.
        if (flag == "--data-dir") {
            o.dataDir = r.value(flag);
            continue;
        }
        // A file that happens to be called "prefs" does not get here when it follows an option
        // such as --input, because value() has already consumed it.
        if (flag == "prefs") {
            if (!firstRunFlag.empty())
                throw UsageError("option " + firstRunFlag + " cannot be used with 'prefs'");
            o.mode = Options::Mode::Prefs;
            continue;
        }
        if (flag == "clock") {
            if (!firstRunFlag.empty())
                throw UsageError("option " + firstRunFlag + " cannot be used with 'clock'");
            o.mode = Options::Mode::Clock;
            continue;
        }
        if (flag == "levels") {
            if (!firstRunFlag.empty())
                throw UsageError("option " + firstRunFlag + " cannot be used with 'levels'");
            o.mode = Options::Mode::Levels;
            continue;
        }
        if (flag == "leaderboard") {
            if (!firstRunFlag.empty())
                throw UsageError("option " + firstRunFlag + " cannot be used with 'leaderboard'");
            o.mode = Options::Mode::Leaderboard;
            continue;
        }
        // An empty argument also ends here, as it does not start with '-'.
        if (flag.rfind("-", 0) != 0) throw UsageError("unexpected argument '" + flag + "'");
        if (firstRunFlag.empty()) firstRunFlag = flag;
        if (flag == "--headless") {
            r.noValue(flag);
            headless = true;
        } else if (flag == "--seed") {
            std::string v = r.value(flag);
            // "-1" gets past looksLikeOption as a value. Without this test it would be called not
            // a whole number, because from_chars takes no minus sign for an unsigned type.
            if (!v.empty() && v[0] == '-')
                throw UsageError("value for --seed must not be negative");
            o.seed = parseNumber<std::uint64_t>(flag, v);
        } else if (flag == "--frames") {
            int n = parseNumber<int>(flag, r.value(flag));
            // Zero is allowed, and so is "-0", which parses to 0.
            if (n < 0) throw UsageError("value for --frames must not be negative");
            o.frames = n;
        } else if (flag == "--input") {
            o.inputFile = r.value(flag);
        } else if (flag == "--record-input") {
            o.recordFile = r.value(flag);
        } else if (flag == "--report") {
            o.reportFile = r.value(flag);
        } else if (flag == "--stage") {
            o.stageFile = r.value(flag);
        } else if (flag == "--level") {
            std::string v = r.value(flag);
            // Looks at the text rather than the number, so "-0" is refused as well. Whether the
            // level list has such an entry is not checked here.
            if (!v.empty() && v[0] == '-')
                throw UsageError("value for --level must not be negative");
            o.level = parseNumber<int>(flag, v);
        } else if (flag == "--trace") {
            o.traceFile = r.value(flag);
        } else if (flag == "--audio-out") {
            o.audioOutFile = r.value(flag);
        } else if (flag == "--screenshot") {
            o.screenshotFile = r.value(flag);
        } else if (flag == "--screenshot-frame") {
            int n = parseNumber<int>(flag, r.value(flag));
            if (n < 0) throw UsageError("value for --screenshot-frame must not be negative");
            o.screenshotFrame = n;
        } else if (flag == "--autoplay") {
            r.noValue(flag);
            o.autoplay = true;
        } else if (flag == "--skip-title") {
            r.noValue(flag);
            o.skipTitle = true;
        } else if (flag == "--profile") {
            o.profile = r.value(flag);
        } else if (flag == "--lang") {
            o.language = r.value(flag);
        } else if (flag == "--videos") {
            o.videos = r.value(flag);
            // Checked while parsing, so a misspelt mode stops the program before a run starts. The
            // string stays empty only when the option is absent.
            if (o.videos != "always" && o.videos != "never" && o.videos != "flaky")
                throw UsageError("value for --videos must be always, never or flaky: '" + o.videos +
                                 "'");
        } else {
            throw UsageError("unknown option '" + flag + "'");
        }
    }
    // The four command modes were set in the loop and must survive; for the rest the mode is still
    // the default and is settled by the headless flag.
    if (o.mode != Options::Mode::Prefs && o.mode != Options::Mode::Clock &&
        o.mode != Options::Mode::Levels && o.mode != Options::Mode::Leaderboard)
        o.mode = headless ? Options::Mode::Headless : Options::Mode::Window;
    // o.level is tested for presence, not for its number, so "--level 0" counts as given.
    if (o.level && !o.stageFile.empty())
        throw UsageError("--level and --stage cannot be used together");
    if (o.screenshotFrame && o.screenshotFile.empty())
        throw UsageError("--screenshot-frame needs --screenshot FILE");
    // Has to come after the final mode is set above: until then a headless run still has mode
    // Window and would be refused.
    if (!o.audioOutFile.empty() && o.mode == Options::Mode::Window)
        throw UsageError("--audio-out needs --headless (the window plays its sound)");
    return o;
}

// The defaults quoted here are plain text. A change to kDefaultHeadlessFrames, to the default seed
// or to the modes that --videos accepts has to be repeated by hand.
std::string helpText() {
    return "Usage: cannonclimb [OPTION]...\n"
           "       cannonclimb [--data-dir DIR] prefs COMMAND...\n"
           "       cannonclimb [--data-dir DIR] clock\n"
           "       cannonclimb levels [--max-frames N]\n"
           "       cannonclimb [--data-dir DIR] leaderboard [COMMAND...]\n"
           "\n"
           "Runs Cannon Climb in a window, or without one with --headless.\n"
           "\n"
           "Options:\n"
           "  --headless             run the simulation without a window or sound\n"
           "  --seed N               seed of the game's random source (default 1)\n"
           "  --frames N             number of 1/60 s frames to run (headless default 600;\n"
           "                         the window runs until it is closed)\n"
           "  --data-dir DIR         where the preference store lives\n"
           "  --input FILE           replay the input events of FILE\n"
           "  --record-input FILE    write every applied input event to FILE\n"
           "  --report FILE          write a JSON run report to FILE ('-' for standard output)\n"
           "  --stage FILE           play the level or chunk template FILE as a level\n"
           "  --level N              play entry N (from 0) of the level list, run after run\n"
           "                         (no title or level map)\n"
           "  --autoplay             let the built-in player play (its input can be recorded)\n"
           "  --skip-title           start straight into a run and the next after each (no title)\n"
           "  --profile NAME         sign in as the player profile NAME (made on first use)\n"
           "  --lang CODE            the language of the texts (en, es; default: the system's)\n"
           "  --videos MODE          rewarded videos: always ready, never, or flaky (a third\n"
           "                         fail to show, a quarter close unrewarded; default always)\n"
           "  --trace FILE           write one JSON line per frame: ball, barrel and score\n"
           "  --audio-out FILE       headless: write the run's sound, frame by frame exactly as\n"
           "                         it would be heard, as a 48 kHz 16-bit stereo WAV\n"
           "  --screenshot FILE      write a PNG of one frame (headless: no display needed)\n"
           "  --screenshot-frame N   the frame to capture: 0 is the world as built, N after N\n"
           "                         frames (default: the last frame)\n"
           "  --help                 show this help and exit\n"
           "  --version              show the version and exit\n"
           "\n"
           "  prefs COMMAND...       read or change the preference store ('prefs help')\n"
           "  clock                  show the trusted time and the deadlines of the reward waits\n"
           "  levels                 list the levels: height, barrels and the frames the\n"
           "                         built-in player takes to finish each one\n"
           "  leaderboard [COMMAND]  print the device's leaderboard ('leaderboard help')\n"
           "\n"
           "A value may follow its option as the next argument or after '=' (--stage=FILE);\n"
           "a value that starts with '-' needs the '=' form. No output file may be one of\n"
           "the files the run reads, nor another output.\n"
           "\n"
           "Exit status: 0 on success, 1 on a run-time failure, 2 on a wrong option or value.\n";
}

// The leading std::string makes each '+' an append; two string literals cannot be added.
std::string versionText() {
    return std::string("cannonclimb ") + CC_VERSION + "\n";
}

}  // namespace cc
