// SPDX-License-Identifier: MIT
// Test support: a sandbox that points every folder the setup reads (home, XDG folders, registry,
// temporary folder) at a fresh temporary folder, and a scripted user and desktop.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "vexsetup/setup.h"

namespace vexsetup::testing {

namespace fs = std::filesystem;

struct ShownMessage {
    std::string text, caption;
    Icon icon;
    Buttons buttons;
};

class ScriptedUi : public SetupUi {
public:
    std::vector<ShownMessage> messages;
    std::deque<Answer> answers;  // for Yes/No questions; Yes when empty
    int settles = 0;
    Answer Message(const std::string& text, const std::string& caption, Icon icon, Buttons buttons) override {
        messages.push_back({text, caption, icon, buttons});
        if (buttons == Buttons::Ok) return Answer::Ok;
        if (answers.empty()) return Answer::Yes;
        Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    void Settle(std::chrono::milliseconds) override { ++settles; }
};

class RecordingDesktop : public Desktop {
public:
    std::vector<std::string> opened, requested;
    std::vector<std::vector<std::string>> started;
    std::vector<WindowId> closeRequests;
    std::optional<WindowId> runningProduct;
    bool connected = true;
    bool requestFails = false;
    void OpenPage(const std::string& url) override { opened.push_back(url); }
    void RequestPage(const std::string& url) override {
        requested.push_back(url);
        if (requestFails) throw std::runtime_error("Cannot open URL " + url);
    }
    bool Connected() override { return connected; }
    std::optional<WindowId> FindRunningProduct() override { return runningProduct; }
    void PostCloseRequest(WindowId window) override { closeRequests.push_back(window); }
    bool Start(const std::vector<std::string>& argv) override {
        started.push_back(argv);
        return true;
    }
};

inline void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Sets the environment so that nothing outside root is read or written; restores it afterwards.
class Sandbox : public ::testing::Test {
protected:
    fs::path root, home, extract, setupFolder;

    void SetUp() override {
        char templ[] = "/tmp/vexsetup-test-XXXXXX";
        root = ::mkdtemp(templ);
        home = root / "home";
        extract = root / "extract";
        setupFolder = root / "setup";
        for (const fs::path& p : {home, extract, setupFolder}) fs::create_directories(p);
        Set("HOME", home.string());
        Set("XDG_DATA_HOME", (home / ".local/share").string());
        Set("XDG_CONFIG_HOME", (home / ".config").string());
        Set("REGISTRY_DIR", (root / "registry").string());
        Set("TMP", extract.string());
        for (const char* name : {"TEMP", "TMPDIR", "WINDIR", "DISPLAY"}) Set(name, std::nullopt);
    }

    void TearDown() override {
        for (auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        std::error_code ec;
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root, ec);
    }

    void Set(const std::string& name, const std::optional<std::string>& value) {
        if (!saved_.count(name)) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }

    // The extract folder as the setup sees it.
    std::string ExtractDir() const { return extract.string() + "/"; }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace vexsetup::testing
