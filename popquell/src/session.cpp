// SPDX-License-Identifier: MIT
#include "popquell/session.h"

namespace popquell {

Session::Session(ProgramPlace place, browser::Windows& windows, KeyState& keys, Sound& sound,
                 Ui& ui, Settings& settings)
    : filter(windows, keys, sound, ui, (place.folder / kSoundFile).string()),
      place_(std::move(place)), settings_(settings) {}

Counters Session::counters() const {
    return {Launch_Count, filter.Blocked_Total, filter.Reminder_Flag, filter.Notify_Flag};
}

bool Session::startUp(bool agreementShown) {
    options = settings_.read();
    filter.Play_Sound = options.Play_Sound;

    unreadable_.clear();
    keepWhitelist_ =
        Load_Whitelist(file(kWhitelistFile), filter.lstWhiteList) == Loaded::Unreadable;
    Counters c;
    keepCounters_ = Load_Counters(file(kCountersFile), c) == Loaded::Unreadable;
    for (const auto& [keep, name] :
         {std::pair{keepWhitelist_, kWhitelistFile}, std::pair{keepCounters_, kCountersFile}}) {
        if (keep)
            unreadable_.push_back(
                file(name).string() +
                " could not be read; it is left as it is and not written by this run.");
    }
    Launch_Count = c.Launch_Count;
    filter.Reminder_Flag = c.Reminder_Flag;
    filter.Notify_Flag = c.Notify_Flag;
    filter.setTotal(c.Blocked_Total);

    const bool firstStart = Launch_Count == 0;
    if (firstStart) {
        // Starting at log-on and hiding are what the user agrees to with the agreement; a run
        // without it turns neither on.
        if (agreementShown) {
            options = {1, 1, 1};
            filter.Play_Sound = 1;
        }
        filter.Reminder_Flag = 1;
        filter.Notify_Flag = 1;
    }

    // At the 16-bit limit the count stays, rather than wrapping to a negative number.
    if (Launch_Count < 32767 && (agreementShown || !firstStart)) ++Launch_Count;
    if (!keepCounters_) Save_Counters(file(kCountersFile), counters());

    filter.Blocking_Enabled = true;
    First_Paint = true;
    return firstStart;
}

Session::ExitResult Session::exitSequence() {
    ExitResult r;
    r.whitelistSaved = !keepWhitelist_ && Save_Whitelist(file(kWhitelistFile), filter.lstWhiteList);
    r.countersSaved = !keepCounters_ && Save_Counters(file(kCountersFile), counters());
    options.Play_Sound = filter.Play_Sound;
    r.settingsSaved = settings_.write(options);
    r.runEntrySet = Set_Run_Entry(options.chkStartUp != 0, place_.programPath);
    return r;
}

} // namespace popquell
