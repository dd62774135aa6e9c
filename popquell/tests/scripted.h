// SPDX-License-Identifier: MIT
// A scripted browser, keyboard, sound and window set for driving the filters in tests.
#pragma once

#include "popquell/host.h"

#include "browser/windows.h"

#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace scripted {

struct Window {
    browser::WindowId id;
    std::string url;
    bool page = true;   // false: a file-system window
    std::string opener; // the opener's id; empty when opened by the user
    bool mark = false;  // RegisterAsBrowser
    std::string parent = browser::kParentName;
    std::set<std::string>
        failing; // operations that throw: document opener url parent mark setMark quit
    std::optional<browser::Modifiers>
        input; // the keys of the page's last input, as it reported them
};

class Browser final : public browser::Windows {
public:
    std::vector<Window> windows;
    std::vector<browser::WindowId> quits;
    std::array<browser::WindowId, browser::kSinkSlots> sinks{};
    int enumerations = 0;
    bool enumerateFails = false;
    bool connectFails = false;

    Window& add(Window w) {
        windows.push_back(std::move(w));
        return windows.back();
    }
    Window& page(const std::string& id, const std::string& url, const std::string& opener = {}) {
        Window w;
        w.id = id;
        w.url = url;
        w.opener = opener;
        return add(std::move(w));
    }
    // A shell window that shows no web page, such as a folder.
    Window& folder(const std::string& id, const std::string& url, const std::string& opener = {}) {
        Window& w = page(id, url, opener);
        w.page = false;
        return w;
    }
    Window* find(const browser::WindowId& id) {
        for (auto& w : windows)
            if (w.id == id) return &w;
        return nullptr;
    }
    bool isOpen(const browser::WindowId& id) { return find(id) != nullptr; }

    // The page `opener` asks for a new window, as the browser would: the handler is asked
    // first. Returns whether the new window opened (it then joins the windows).
    bool openFrom(const browser::WindowId& opener, const std::string& id, const std::string& url) {
        if (handler_ && handler_(opener)) return false;
        page(id, url, opener);
        return true;
    }
    int sinkOf(const browser::WindowId& id) const {
        for (int slot = 1; slot <= browser::kSinkSlots; ++slot)
            if (sinks[static_cast<std::size_t>(slot - 1)] == id) return slot;
        return 0;
    }

    std::vector<browser::WindowId> enumerate() override {
        ++enumerations;
        if (enumerateFails) throw browser::Error("enumerate");
        std::vector<browser::WindowId> ids;
        for (const auto& w : windows) ids.push_back(w.id);
        return ids;
    }
    bool isHtmlDocument(const browser::WindowId& id) override { return get(id, "document").page; }
    bool hasOpener(const browser::WindowId& id) override {
        return !get(id, "opener").opener.empty();
    }
    std::string locationUrl(const browser::WindowId& id) override { return get(id, "url").url; }
    std::string parentName(const browser::WindowId& id) override {
        return get(id, "parent").parent;
    }
    bool registerAsBrowser(const browser::WindowId& id) override { return get(id, "mark").mark; }
    void setRegisterAsBrowser(const browser::WindowId& id, bool value) override {
        get(id, "setMark").mark = value;
    }
    void quit(const browser::WindowId& id) override {
        get(id, "quit");
        quits.push_back(id);
        windows.erase(std::remove_if(windows.begin(), windows.end(),
                                     [&](const Window& w) { return w.id == id; }),
                      windows.end());
    }
    std::optional<browser::Modifiers> recentInput(const browser::WindowId& id) override {
        return get(id, "url").input;
    }
    std::optional<browser::Modifiers> openingInput(const browser::WindowId& id) override {
        const Window& w = get(id, "opener");
        const Window* opener = w.opener.empty() ? nullptr : find(w.opener);
        return opener != nullptr ? opener->input : std::nullopt;
    }
    void setNewWindowHandler(NewWindowHandler handler) override { handler_ = std::move(handler); }
    void connectSink(int slot, const browser::WindowId& id) override {
        if (connectFails) throw browser::Error("connect");
        sinks.at(static_cast<std::size_t>(slot - 1)) = id;
    }
    void clearSinks() override { sinks.fill({}); }
    void setRefusal(bool enabled, browser::AllowedPages allowedPages) override {
        refusal = {enabled, allowedPages};
    }
    // What the pages were last told to refuse by: blocking on, and the addresses let through.
    std::optional<std::pair<bool, browser::AllowedPages>> refusal;

private:
    Window& get(const browser::WindowId& id, const std::string& op) {
        Window* w = find(id);
        if (w == nullptr || w->failing.count(op) != 0) throw browser::Error(op + " " + id);
        return *w;
    }
    NewWindowHandler handler_;
};

class Keys final : public popquell::KeyState {
public:
    std::map<int, std::uint16_t> state;
    int reads = 0;
    std::uint16_t GetAsyncKeyState(int vk) override {
        ++reads;
        return state[vk];
    }
};

class Sound final : public popquell::Sound {
public:
    std::vector<std::string> played;
    std::vector<unsigned> flags;
    void sndPlaySoundA(const std::string& path, unsigned f) override {
        played.push_back(path);
        flags.push_back(f);
    }
};

class Ui final : public popquell::Ui {
public:
    std::string totalText = "0";
    int notices = 0;
    int reminders = 0;
    std::vector<bool> blockingChanges;
    std::vector<std::string> questions;
    std::deque<bool> answers;
    std::vector<std::string> log;

    void setTotalText(const std::string& text) override { totalText = text; }
    void showBlocked() override { ++notices; }
    void showReminder() override { ++reminders; }
    void blockingChanged(bool enabled) override { blockingChanges.push_back(enabled); }
    bool askYesNo(const std::string& text) override {
        questions.push_back(text);
        const bool yes = !answers.empty() && answers.front();
        if (!answers.empty()) answers.pop_front();
        return yes;
    }
    void stopped(Stop how, const std::string& url) override {
        log.push_back((how == Stop::Blocked ? "blocked " : "closed ") + url);
    }
};

} // namespace scripted
