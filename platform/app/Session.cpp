#include "platform/app/Session.h"

#include <cmath>

#include "autoplay/AutoPlayer.h"
#include "platform/DataDir.h"
#include "platform/InputScript.h"
#include "platform/PrefStore.h"
#include "platform/World.h"
#include "platform/app/GameSetup.h"
#include "platform/app/Report.h"
#include "run/RunTrace.h"

namespace cc {

Session::Session(const Options& options, std::ostream& out, std::ostream& err)
    : options_(options), out_(out), err_(err), started_(std::chrono::steady_clock::now()) {
    std::vector<InputEvent> script;
    try {
        if (!options_.inputFile.empty()) script = loadInputScript(options_.inputFile);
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
        reportFile_.open(options_.reportFile, std::ios::binary | std::ios::trunc);
        if (!reportFile_) throw UsageError("cannot create report file " + options_.reportFile);
    }

    std::string dataDir;
    try {
        dataDir = resolveDataDir(options_.dataDir);
    } catch (const DataDirError& e) {
        // A directory named on the command line is a wrong value; our default one is not.
        if (!options_.dataDir.empty()) throw UsageError(e.what());
        throw;
    }
    prefs_ = std::make_unique<PrefStore>(
        dataDir, [this](const std::string& msg) { err_ << "cannonclimb: " << msg << "\n"; });
    launchCount_ = GameSetup::countLaunch(*prefs_);

    world_ = std::make_unique<World>(options_.seed);
    world_->setPrefs(prefs_.get());
    GameSetup::build(*world_, options_.stageFile);
    loop_ = std::make_unique<GameLoop>(*world_);
    loop_->setScript(std::move(script));
    loop_->setRecorder(recorder_.get());
    if (options_.autoplay) autoPlayer_ = std::make_unique<AutoPlayer>(*world_);
}

void Session::stepFrame(std::span<const InputEvent> live) {
    frameTimes_.begin();
    if (autoPlayer_) {
        std::vector<InputEvent> events(live.begin(), live.end());
        std::vector<InputEvent> own = autoPlayer_->NextEvents();
        events.insert(events.end(), own.begin(), own.end());
        loop_->stepFrame(events);
    } else {
        loop_->stepFrame(live);
    }
    frameTimes_.end();
    stats_.Observe(*world_);
    if (trace_) trace_->Write(*world_);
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
    GameSetup::addReportFields(*world_, stats_, report);
    // Wall-clock costs (the built-in player's included): not part of what a replay repeats.
    report.set("us_per_frame_by_minute", frameTimes_.minutesJson());
    report.set("slowest_frame_us", std::round(frameTimes_.slowestUs() * 10) / 10);
    report.set("slowest_frame", frameTimes_.slowestFrame() + 1);

    world_->Quit();
    if (!prefs_->Save()) {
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
        report.write(reportFile_);
        reportFile_.close();
        if (!reportFile_) {
            err_ << "cannonclimb: could not write the report " << options_.reportFile << "\n";
            code = 1;
        }
    }
    return code;
}

}  // namespace cc
