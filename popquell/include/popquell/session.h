// SPDX-License-Identifier: MIT
// The main window's start-up and exit as far as they load and save, without any window: the
// filters and lists, the counters, the three options, and the files they live in.
#pragma once

#include "popquell/interceptor.h"
#include "popquell/stored_state.h"

#include <filesystem>
#include <string>
#include <vector>

namespace popquell {

struct ProgramPlace {
    std::filesystem::path folder; // holds the program file, the lists and the sounds
    std::string programPath;      // the running program file, as stored in the Run value
};

class Session {
public:
    Session(ProgramPlace place, browser::Windows& windows, KeyState& keys, Sound& sound, Ui& ui,
            Settings& settings);

    // Start-up after the tray icon is in place: the settings, the whitelist, the counters,
    // the first-start defaults, the raised launch count written at once, blocking on.
    // Returns true on a first start (the caller then shows the agreement). A run that cannot
    // show the agreement (without windows) takes no options on a first start, and leaves the
    // launch count at 0, so that the first windowed start is still a first start.
    bool startUp(bool agreementShown = true);

    struct ExitResult {
        bool whitelistSaved = false;
        bool countersSaved = false;
        bool settingsSaved = false;
        bool runEntrySet = false;
    };
    // Exit: the whitelist, the counters, the settings, and the Run value as chkStartUp says.
    // A file that could not be read at start-up is left as it is (and counts as not saved).
    ExitResult exitSequence();

    // The files that could not be read at start-up and so are never written by this run, one
    // sentence each, for the program to say once.
    const std::vector<std::string>& unreadable() const { return unreadable_; }
    // Whether the file (kWhitelistFile or kCountersFile) is left alone for that reason.
    bool kept(const char* name) const {
        return std::string(name) == kWhitelistFile ? keepWhitelist_ : keepCounters_;
    }

    // Declining the agreement: the next start is a first start again.
    void Terms_Disagree() { Launch_Count = 0; }

    Counters counters() const;
    std::filesystem::path file(const char* name) const { return place_.folder / name; }

    Interceptor filter;
    Options options;
    std::int16_t Launch_Count = 0;
    bool First_Paint = false;

private:
    ProgramPlace place_;
    Settings& settings_;
    bool keepWhitelist_ = false;
    bool keepCounters_ = false;
    std::vector<std::string> unreadable_;
};

} // namespace popquell
