#include "platform/app/Session.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "autoplay/AutoPlayer.h"
#include "autoplay/MenuPilot.h"
#include "online/LeaderboardStore.h"
#include "online/PlatformManager.h"
#include "platform/DataDir.h"
#include "platform/InputScript.h"
#include "platform/OutputFile.h"
#include "platform/PrefStore.h"
#include "platform/World.h"
#include "platform/app/GameSetup.h"
#include "platform/app/Report.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/WavFile.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/UiContext.h"
#include "run/GameManager.h"
#include "run/RunTrace.h"
#include "run/SceneLoader.h"
#include "ui/MenuManager.h"

namespace cc {

namespace {

// How long a starting game waits for a `prefs` command to finish with the store.
constexpr std::chrono::milliseconds kLockPatience{5000};

// The texts' language: --lang, else the system's (English when it has no table).
void chooseLanguage(World& world, const std::string& code) {
    Localization& texts = UiContext::of(world).localization();
    if (code.empty()) {
        texts.useSystemLanguage();
        return;
    }
    const std::vector<std::string> have = texts.languages();
    if (std::find(have.begin(), have.end(), code) == have.end()) {
        std::string list;
        for (const auto& c : have) list += (list.empty() ? "" : ", ") + c;
        throw UsageError("unknown language '" + code + "' for --lang (have: " + list + ")");
    }
    texts.setLanguage(code);  // a broken table: DataError naming the file
}

}  // namespace

Session::Session(const Options& options, std::ostream& out, std::ostream& err)
    : options_(options), out_(out), err_(err), started_(std::chrono::steady_clock::now()) {
    if (std::string why; !options_.profile.empty() &&
                         !LeaderboardStore::ValidName(options_.profile, &why))
        throw UsageError("value for --profile is not a player name: " + why);
    std::vector<InputEvent> script;
    try {
        if (!options_.inputFile.empty()) script = loadInputScript(options_.inputFile);
    } catch (const InputScriptError& e) {
        throw UsageError(e.what());
    }
    std::string dataDir;
    try {
        dataDir = resolveDataDir(options_.dataDir);
    } catch (const DataDirError& e) {
        // A directory named on the command line is a wrong value; our default one is not.
        if (!options_.dataDir.empty()) throw UsageError(e.what());
        throw;
    }
    // One game per data directory: two would save over each other's progress.
    prefsLock_ = std::make_unique<DataDirLock>(dataDir, DataDirLock::Role::Game, kLockPatience);
    if (!prefsLock_->held())
        throw DataDirError("cannot start: " + prefsLock_->problem() +
                           (prefsLock_->heldByGame()
                                ? "; only one copy of the game may use a data directory "
                                  "(give this one another with --data-dir)"
                                : ""));
    prefs_ = std::make_unique<PrefStore>(
        dataDir, [this](const std::string& msg) { err_ << "cannonclimb: " << msg << "\n"; });
    if (prefs_->unreadable())
        throw DataDirError("cannot start without reading the preference store " + prefs_->path() +
                           " (nothing was changed)");
    // Saves leave the frame: a writer thread of the store writes them (flushed at the end).
    prefs_->startWriter();
    // Output files only once this game may run: a refused start must leave them alone.
    try {
        if (!options_.recordFile.empty())
            recorder_ = std::make_unique<InputRecorder>(options_.recordFile);
    } catch (const InputScriptError& e) {
        throw UsageError(e.what());
    }
    if (!options_.traceFile.empty()) {
        try {
            trace_ = std::make_unique<RunTrace>(options_.traceFile);
        } catch (const std::runtime_error& e) {
            throw UsageError(e.what());
        }
    }
    if (!options_.reportFile.empty() && options_.reportFile != "-") {
        // Only a check that it can be made: the report is written whole at the end.
        std::ofstream probe(options_.reportFile, std::ios::binary | std::ios::app);
        if (!probe) throw UsageError("cannot create report file " + options_.reportFile);
    }
    launchCount_ = GameSetup::countLaunch(*prefs_);

    // Sound: headless runs are silent unless their sound is written out (then the loopback
    // renderer makes it frame by frame); the window plays on the system's device, or silently
    // when there is none (said once).
    std::string why;
    if (options_.mode == Options::Mode::Headless) {
        if (!options_.audioOutFile.empty()) {
            audio_ = AudioEngine::Loopback(AudioEngine::kLoopbackRate, &why);
            if (!audio_) throw UsageError("--audio-out: cannot render the sound: " + why);
        }
    } else {
        audio_ = AudioEngine::Device(&why);
        if (!audio_) err_ << "cannonclimb: " << why << "; playing without sound\n";
    }
    if (!audio_) audio_ = AudioEngine::Silent();

    world_ = std::make_unique<World>(options_.seed);
    world_->setPrefs(prefs_.get());
    chooseLanguage(*world_, options_.language);
    world_->setAudio(audio_.get());
    GameSetup::build(*world_, options_.stageFile, !options_.skipTitle && !options_.level);
    if (options_.level) GameSetup::playLevel(*world_, *options_.level);
    if (!options_.videos.empty()) GameSetup::setVideoMode(*world_, options_.videos);
    if (!options_.profile.empty()) PlatformManager::SelectProfile(*world_, options_.profile);
    loop_ = std::make_unique<GameLoop>(*world_);
    loop_->setScript(std::move(script));
    loop_->setRecorder(recorder_.get());
    if (options_.autoplay) {
        autoPlayer_ = std::make_unique<AutoPlayer>(*world_);
        // The menu pilot presses the menus' buttons; beside an input file the script does.
        autoPlayer_->setPressesMenus(false);
        if (options_.inputFile.empty()) menuPilot_ = std::make_unique<MenuPilot>(*world_);
    }
}

void Session::stepFrame(std::span<const InputEvent> live) {
    frameTimes_.begin();
    if (autoPlayer_) {
        frameEvents_.assign(live.begin(), live.end());
        // On a menu the built-in player presses its way on; in a run it plays.
        std::vector<InputEvent> own = menuPilot_ && menuPilot_->Drives()
                                          ? menuPilot_->NextEvents()
                                          : autoPlayer_->NextEvents();
        for (InputEvent& e : own) frameEvents_.push_back(std::move(e));
        loop_->stepFrame(frameEvents_);
    } else {
        loop_->stepFrame(live);
    }
    audio_->EndFrame(1.0 / AudioEngine::kFramesPerSecond,
                     options_.audioOutFile.empty() ? nullptr : &audioOut_);
    frameTimes_.end();
    // Play frames: those after the frame in which the first run began (its first fire).
    if (const GameManager* gm = GameManager::InstanceIn(*world_); gm && gm->HasGameStarted())
        frameTimes_.startPlay();
    stats_.Observe(*world_);
    WatchStartup();
    if (trace_) trace_->Write(*world_);
}

void Session::WatchStartup() {
    const int frame = loop_->framesRun();
    if (SceneLoader::InstanceIn(*world_)) {
        loadingFrames_ = frame;
    } else if (titleFrame_ < 0 && MenuPilot::Pressable(*world_)) {
        const MenuManager* menus = MenuManager::InstanceIn(*world_);
        const GAME_MENU kind = menus->GetMenuType(menus->GetActiveMenu());
        if (kind == GAME_MENU::MAIN || kind == GAME_MENU::TUTORIAL) titleFrame_ = frame;
    }
}

Session::~Session() = default;

int Session::finish() {
    if (finished_) return 0;
    finished_ = true;
    int code = 0;

    Report report;
    report.frames = loop_->framesRun();
    report.seed = options_.seed;
    report.simSeconds = world_->time().unscaledTime;
    report.stateHash = world_->stateHash();
    report.set("launch_count", launchCount_);
    report.set("audio", audio_->modeName());
    if (auto u = audio_->underruns())
        report.set("audio_underruns", *u);
    else
        report.set("audio_underruns", nullptr);
    report.set("audio_voices", audio_->voicesInUse());
    report.set("audio_peak_voices", audio_->peakVoices());
    // Frames the loading screen was up, and the frame from which the title took presses
    // (-1: not yet, or no title).
    report.set("loading_frames", loadingFrames_);
    report.set("title_interactive_frame", titleFrame_);
    // SVGs rasterised by frames drawn after the first run started (null when none was drawn
    // then: headless without a screenshot).
    if (const auto& t = world_->counters().all(); t.count(RenderSystem::kSvgInPlayTally))
        report.set("svg_rasterised_in_play", t.find(RenderSystem::kSvgInPlayTally)->second);
    else
        report.set("svg_rasterised_in_play", nullptr);
    GameSetup::addReportFields(*world_, stats_, report);
    // Wall-clock costs (the built-in player's included): not part of what a replay repeats.
    report.set("us_per_frame_by_minute", frameTimes_.minutesJson());
    report.set("slowest_frame_us", std::round(frameTimes_.slowestUs() * 10) / 10);
    report.set("slowest_frame", frameTimes_.slowestFrame() + 1);
    report.set("slowest_play_frame_us", std::round(frameTimes_.slowestPlayUs() * 10) / 10);
    report.set("slowest_play_frame", frameTimes_.slowestPlayFrame() + 1);

    world_->Quit();
    if (!prefs_->Save() || !prefs_->Flush()) {
        err_ << "cannonclimb: could not save the preferences: " << prefs_->lastError() << "\n";
        code = 1;
    }
    if (trace_) {
        trace_->flush();
        if (!trace_->good()) {
            err_ << "cannonclimb: could not write the trace " << trace_->path() << "\n";
            code = 1;
        }
    }
    if (!options_.audioOutFile.empty()) {
        const std::string failed =
            writeWholeFile(options_.audioOutFile, WavBytes(audioOut_, audio_->sampleRate(), 2));
        if (!failed.empty()) {
            err_ << "cannonclimb: could not write the sound " << options_.audioOutFile << ": "
                 << failed << "\n";
            code = 1;
        }
    }
    if (recorder_) {
        recorder_->flush();
        if (!recorder_->good()) {
            err_ << "cannonclimb: could not write the input recording " << recorder_->path()
                 << "\n";
            code = 1;
        }
    }

    report.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    report.peakRssKb = Report::currentPeakRssKb();
    if (options_.reportFile == "-") {
        report.write(out_);
    } else if (!options_.reportFile.empty()) {
        const std::string why = report.writeFile(options_.reportFile);
        if (!why.empty()) {
            err_ << "cannonclimb: could not write the report " << options_.reportFile << ": " << why
                 << "\n";
            code = 1;
        }
    }
    return code;
}

}  // namespace cc
