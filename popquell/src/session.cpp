// SPDX-License-Identifier: MIT
#include "popquell/session.h"

namespace popquell {

Session::Session(ProgramPlace place, browser::Windows& windows, KeyState& keys, Sound& sound,
                 Ui& ui, Settings& settings)
    : filter(windows, keys, sound, ui, (place.folder / kSoundFile).string()),
      place_(std::move(place)),
      settings_(settings)
{
}

Counters Session::counters() const
{
    return {Launch_Count, filter.Blocked_Total, filter.Reminder_Flag, filter.Notify_Flag};
}

bool Session::startUp()
{
    options = settings_.read();
    filter.Play_Sound = options.Play_Sound;

    Load_Whitelist(file(kWhitelistFile), filter.lstWhiteList);
    Counters c;
    Load_Counters(file(kCountersFile), c);
    Launch_Count = c.Launch_Count;
    filter.Reminder_Flag = c.Reminder_Flag;
    filter.Notify_Flag = c.Notify_Flag;
    filter.setTotal(c.Blocked_Total);

    const bool firstStart = Launch_Count == 0;
    if (firstStart) {
        options = {1, 1, 1};
        filter.Play_Sound = 1;
        filter.Reminder_Flag = 1;
        filter.Notify_Flag = 1;
    }

    // At the 16-bit limit the count stays, rather than wrapping to a negative number.
    if (Launch_Count < 32767)
        ++Launch_Count;
    Save_Counters(file(kCountersFile), counters());

    filter.Blocking_Enabled = true;
    First_Paint = true;
    return firstStart;
}

Session::ExitResult Session::exitSequence()
{
    ExitResult r;
    r.whitelistSaved = Save_Whitelist(file(kWhitelistFile), filter.lstWhiteList);
    r.countersSaved = Save_Counters(file(kCountersFile), counters());
    options.Play_Sound = filter.Play_Sound;
    r.settingsSaved = settings_.write(options);
    r.runEntrySet = Set_Run_Entry(options.chkStartUp != 0, place_.programPath);
    return r;
}

}  // namespace popquell
