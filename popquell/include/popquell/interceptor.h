// SPDX-License-Identifier: MIT
// The two popup filters of the main window and the lists they keep: the event filter on every
// watched page (the first seven of a sweep held by sinks) and the 40 ms sweep over all browser
// windows. Everything here runs on the main window's thread, one event or tick at a time.
#pragma once

#include "popquell/host.h"
#include "popquell/lists.h"

#include "browser/windows.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace popquell {

inline constexpr int kSweepIntervalMs = 40;
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr unsigned SND_NODEFAULT = 2;

class Interceptor {
public:
    // soundFile is the kill sound's full path. The interceptor becomes the browser's new-window
    // handler; all references must outlive it.
    Interceptor(browser::Windows& windows, KeyState& keys, Sound& sound, Ui& ui,
                std::string soundFile);
    ~Interceptor();
    Interceptor(const Interceptor&) = delete;
    Interceptor& operator=(const Interceptor&) = delete;

    // The new-window event of sink 1..7; the result is Cancel (true stops the new window).
    bool NewWindow2(int sink);
    // The new-window event of any watched page: decided as on the sink holding the page, and as
    // on the first sinks for a page no sink holds (the eighth and later of a sweep, or one not
    // swept yet), so that no page goes unwatched.
    bool NewWindow(const browser::WindowId& page);
    // One tick of Timer1.
    void sweep();
    void Toggle_Enable();

    // List edits. Manual_URL is the entry box's text, reset to "http://" by the click. The
    // double-clicks take the selected entry's index; outside the list nothing happens.
    void Add_URL_Click(std::string& Manual_URL);
    void lstBlockedUrls_DblClick(int selected);
    void lstWhiteList_DblClick(int selected);

    // Adds one stop to Blocked_Total (it stays at 32767) and shows it.
    void raiseTotal();
    // Sets Blocked_Total and shows it (start-up, the Reset button).
    void setTotal(std::int16_t total);

    // The main window's state that these filters read and write. Flags and key states are
    // 0 or 1 as stored; Blocking_Enabled and Allow_Flag are the 16-bit booleans.
    bool Blocking_Enabled = false;
    std::int16_t Blocked_Total = 0;
    std::int16_t Ctrl_State = 0;
    std::int16_t Shift_State = 0;
    bool Allow_Flag = false;
    std::int16_t Notify_Flag = 0;
    std::int16_t Reminder_Flag = 0;
    std::int16_t Play_Sound = 0;
    int Html_Count = 0;
    UrlList lstWhiteList;
    UrlList lstBlockedUrls{UrlList::kMaxEntries};
    std::array<std::optional<browser::WindowId>, browser::kSinkSlots> IE_Events;

private:
    bool held(int virtualKey);
    bool decide(const browser::WindowId& page, int sink);
    void readKeys(std::optional<browser::Modifiers> fromPage);
    void playKillSound();
    void showNotices();
    void sweepWindow(const browser::WindowId& w);
    // Lets the watched pages refuse, themselves, the windows NewWindow2 would stop.
    void tellRefusal();

    browser::Windows& windows_;
    KeyState& keys_;
    Sound& sound_;
    Ui& ui_;
    std::string soundFile_;
};

} // namespace popquell
