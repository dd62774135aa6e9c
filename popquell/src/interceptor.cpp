// SPDX-License-Identifier: MIT
#include "popquell/interceptor.h"

#include <exception>

namespace popquell {

namespace {

// The sweep goes on past a failing browser call; a step that fails is simply left out.
template <class Step>
bool attempt(Step&& step) {
    try {
        step();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

Interceptor::Interceptor(browser::Windows& windows, KeyState& keys, Sound& sound, Ui& ui,
                         std::string soundFile)
    : windows_(windows), keys_(keys), sound_(sound), ui_(ui), soundFile_(std::move(soundFile)) {
    windows_.setNewWindowHandler([this](const browser::WindowId& page) { return NewWindow(page); });
}

Interceptor::~Interceptor() {
    windows_.setNewWindowHandler({});
}

bool Interceptor::held(int virtualKey) {
    // Only the top bit, with or without the "pressed since" bit, counts; 0x0001 alone does not.
    const std::uint16_t state = keys_.GetAsyncKeyState(virtualKey);
    return state == 0x8000 || state == 0x8001;
}

void Interceptor::raiseTotal() {
    if (Blocked_Total < 32767) ++Blocked_Total;
    ui_.setTotalText(std::to_string(Blocked_Total));
}

void Interceptor::setTotal(std::int16_t total) {
    Blocked_Total = total;
    ui_.setTotalText(std::to_string(Blocked_Total));
}

void Interceptor::playKillSound() {
    if (Play_Sound == 1) attempt([&] { sound_.sndPlaySoundA(soundFile_, SND_NODEFAULT); });
}

void Interceptor::showNotices() {
    if (Notify_Flag == 1) ui_.showBlocked();
    if (Reminder_Flag == 1 && Blocked_Total % 10 == 0) ui_.showReminder();
}

void Interceptor::readKeys(std::optional<browser::Modifiers> fromPage) {
    Ctrl_State = (fromPage ? fromPage->ctrl : held(VK_CONTROL)) ? 1 : 0;
    Shift_State = (fromPage ? fromPage->shift : held(VK_SHIFT)) ? 1 : 0;
}

bool Interceptor::NewWindow2(int sink) {
    if (!Blocking_Enabled) return false;
    if (sink >= 1 && sink <= browser::kSinkSlots && IE_Events[static_cast<std::size_t>(sink - 1)])
        return decide(*IE_Events[static_cast<std::size_t>(sink - 1)], sink);
    readKeys(std::nullopt);
    return false;
}

bool Interceptor::NewWindow(const browser::WindowId& page) {
    if (!Blocking_Enabled) return false;
    int sink = 0;
    for (std::size_t i = 0; i < IE_Events.size() && sink == 0; ++i)
        if (IE_Events[i] == page) sink = static_cast<int>(i) + 1;
    return decide(page, sink);
}

bool Interceptor::decide(const browser::WindowId& page, int sink) {
    // The keys of the click that asked for the window, as the page saw them; the keyboard's own
    // state only when the page did not say.
    std::optional<browser::Modifiers> input;
    attempt([&] { input = windows_.recentInput(page); });
    readKeys(input);

    // The opener's address. When the browser cannot give it (the page just went away) there is
    // nothing to decide on: the window opens and the sweep judges it like any other.
    std::string A;
    if (!attempt([&] { A = windows_.locationUrl(page); })) return false;

    if (Shift_State == 1 && !In_List(lstWhiteList, A)) lstWhiteList.append(A);

    bool cancel = false;
    if (!In_List(lstWhiteList, A) && Ctrl_State == 0 && Shift_State == 0) {
        cancel = true;
        raiseTotal();
        if (!In_List(lstBlockedUrls, A)) lstBlockedUrls.append(A);
        ui_.stopped(Ui::Stop::Blocked, A);
        playKillSound();
        showNotices();
    }

    Allow_Flag = In_List(lstWhiteList, A);
    // Sinks 6 and 7 leave the key states as read and let only the whitelist decide Allow_Flag.
    if (sink <= 5) {
        if (Ctrl_State == 1) {
            Allow_Flag = true;
            Ctrl_State = 0;
        }
        if (Shift_State == 1) {
            Allow_Flag = true;
            Shift_State = 0;
        }
    }
    return cancel;
}

void Interceptor::sweep() {
    Html_Count = 0;
    if (Blocking_Enabled) {
        std::vector<browser::WindowId> all;
        attempt([&] { all = windows_.enumerate(); });
        for (const browser::WindowId& w : all) sweepWindow(w);
    }
    Allow_Flag = false;
    tellRefusal();
}

void Interceptor::tellRefusal() {
    attempt([&] { windows_.setRefusal(Blocking_Enabled, lstWhiteList.snapshot()); });
}

void Interceptor::sweepWindow(const browser::WindowId& w) {
    // A window whose document cannot be read is taken as no web page: it gets no sink and is
    // never closed on a guess.
    bool page = false;
    if (!attempt([&] { page = windows_.isHtmlDocument(w); }) || !page) return;
    ++Html_Count;

    if (Html_Count == 1) {
        IE_Events.fill(std::nullopt);
        attempt([&] { windows_.clearSinks(); });
    }
    if (Html_Count <= browser::kSinkSlots) {
        IE_Events[static_cast<std::size_t>(Html_Count - 1)] = w;
        attempt([&] { windows_.connectSink(Html_Count, w); });
    }

    std::optional<browser::Modifiers> input;
    attempt([&] { input = windows_.openingInput(w); });
    readKeys(input);
    if (Allow_Flag) Ctrl_State = 1;

    std::string url;
    bool popup = false;
    if (!attempt([&] {
            popup = windows_.hasOpener(w) && !In_List(lstWhiteList, url = windows_.locationUrl(w));
        }) ||
        !popup)
        return;
    // An unreadable mark counts as set, so a window is closed only when it is known unmarked.
    // A window whose address is not known yet is not judged at all: a later sweep will, once
    // its first navigation has told where it goes (it may be whitelisted).
    bool marked = true;
    attempt([&] { marked = windows_.registerAsBrowser(w); });
    if (!url.empty() && !marked && Ctrl_State == 0 && Shift_State == 0 && !Allow_Flag) {
        playKillSound();
        // Only a window that really was closed counts as stopped.
        if (attempt([&] { windows_.quit(w); })) {
            raiseTotal();
            ui_.stopped(Ui::Stop::Closed, url);
            showNotices();
        }
    }

    if (Ctrl_State == 1 || Shift_State == 1) {
        std::string name;
        if (attempt([&] { name = windows_.parentName(w); }) && name == browser::kParentName)
            attempt([&] { windows_.setRegisterAsBrowser(w, true); });
    }
}

void Interceptor::Toggle_Enable() {
    Blocking_Enabled = !Blocking_Enabled;
    // At once: a page must not go on refusing windows once blocking is off.
    tellRefusal();
    ui_.blockingChanged(Blocking_Enabled);
}

void Interceptor::Add_URL_Click(std::string& Manual_URL) {
    if (!In_List(lstWhiteList, Manual_URL)) lstWhiteList.append(Manual_URL);
    Manual_URL = "http://";
}

void Interceptor::lstBlockedUrls_DblClick(int selected) {
    if (lstBlockedUrls.empty() || selected < 0 || selected >= lstBlockedUrls.count()) return;
    const std::string E = lstBlockedUrls.at(selected);
    if (ui_.askYesNo("Add " + E + " to White List?") && !In_List(lstWhiteList, E))
        lstWhiteList.append(E);
}

void Interceptor::lstWhiteList_DblClick(int selected) {
    if (lstWhiteList.empty() || selected < 0 || selected >= lstWhiteList.count()) return;
    if (ui_.askYesNo("Remove " + lstWhiteList.at(selected) + " from White List?"))
        lstWhiteList.removeAt(selected);
}

} // namespace popquell
