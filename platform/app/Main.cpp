// Entry point of the program: the window by default, --headless without one,
// the "prefs" command for the preference store and the "clock" command for the waits.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "online/LeaderboardCommand.h"
#include "platform/app/ClockCommand.h"
#include "platform/app/FileRoles.h"
#include "platform/app/HeadlessRunner.h"
#include "platform/app/LevelsCommand.h"
#include "platform/app/Options.h"
#include "platform/app/PrefsCommand.h"
#include "platform/sdl/SdlWindow.h"

namespace {

int usageError(const std::string& msg) {
    std::cerr << "cannonclimb: " << msg << "\nTry 'cannonclimb --help' for more information.\n";
    return 2;
}

int run(const std::vector<std::string>& args) {
    try {
        cc::Options o = cc::parseOptions(args);
        switch (o.mode) {
            case cc::Options::Mode::Help:
                std::cout << cc::helpText();
                return 0;
            case cc::Options::Mode::Version:
                std::cout << cc::versionText();
                return 0;
            case cc::Options::Mode::Prefs:
                return cc::runPrefsCommand(o.prefsArgs, o.dataDir, std::cout, std::cerr);
            case cc::Options::Mode::Clock:
                return cc::runClockCommand(o.dataDir, std::cout, std::cerr);
            case cc::Options::Mode::Levels:
                return cc::runLevelsCommand(o.levelsArgs, std::cout, std::cerr);
            case cc::Options::Mode::Leaderboard:
                return cc::runLeaderboardCommand(o.leaderboardArgs, o.dataDir, std::cout,
                                                 std::cerr);
            case cc::Options::Mode::Headless:
                cc::checkFileRoles(o);
                return cc::HeadlessRunner::run(o, std::cout, std::cerr);
            case cc::Options::Mode::Window:
                cc::checkFileRoles(o);
                return cc::SdlWindow::runProgram(o, std::cout, std::cerr);
        }
    } catch (const cc::UsageError& e) {
        return usageError(e.what());
    } catch (const std::exception& e) {
        std::cerr << "cannonclimb: error: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int code = run(std::vector<std::string>(argv + 1, argv + argc));
    // What went to standard output (a report, the help) must have arrived: a full disk or a
    // closed pipe there is a failure like any other file's.
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "cannonclimb: could not write to standard output\n";
        if (code == 0) code = 1;
    }
    return code;
}
