// SPDX-License-Identifier: MIT
// Test support: a sandbox that points every folder the setup reads (home, XDG folders, registry,
// temporary folder) at a fresh temporary folder, and a scripted user and desktop.
#pragma once

#include "testsupport/scoped_env.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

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
    std::deque<Answer> answers; // for Yes/No questions; Yes when empty
    int settles = 0;
    Answer Message(const std::string& text, const std::string& caption, Icon icon,
                   Buttons buttons) override {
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
    std::vector<std::string> trusted;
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
    void TrustLauncher(const std::string& path) override { trusted.push_back(path); }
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

// The [Desktop Entry] group of a launcher, key by key, values as written.
inline std::map<std::string, std::string> ReadDesktopEntry(const fs::path& path) {
    std::map<std::string, std::string> entry;
    std::istringstream in(ReadFile(path));
    std::string line;
    bool inGroup = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[') inGroup = line == "[Desktop Entry]";
        std::size_t eq = line.find('=');
        if (inGroup && eq != std::string::npos) entry[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return entry;
}

// An Exec value read back as a desktop would run it: the string escapes undone, then split into
// arguments at blanks, double quotes grouping, backslash escaping inside them, "%%" a percent sign.
inline std::vector<std::string> ParseExec(const std::string& value) {
    std::string s;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            char c = value[++i];
            s += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c == 's' ? ' ' : c;
        } else {
            s += value[i];
        }
    }
    std::vector<std::string> argv;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == ' ') ++i;
        if (i >= s.size()) break;
        std::string arg;
        bool quoted = false;
        for (; i < s.size() && (quoted || s[i] != ' '); ++i) {
            if (s[i] == '"')
                quoted = !quoted;
            else if (quoted && s[i] == '\\' && i + 1 < s.size())
                arg += s[++i];
            else if (s[i] == '%' && i + 1 < s.size() && s[i + 1] == '%')
                arg += s[i++];
            else
                arg += s[i];
        }
        argv.push_back(arg);
    }
    return argv;
}

// desktop-file-validate's verdict: empty when the file passes, else what the tool said.
inline std::string DesktopFileProblems(const fs::path& path) {
    std::string command = "desktop-file-validate '" + path.string() + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return "cannot run desktop-file-validate";
    std::string said;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) said += buffer;
    int status = ::pclose(pipe);
    if (status != 0 && said.empty()) said = "desktop-file-validate failed";
    return status == 0 ? std::string() : said;
}

// A scratch folder that cannot take the install: a read-only or a tiny file system mounted on it.
// Mounting needs root (root also ignores mode bits, so a mode-0555 folder would not stop it);
// without root a read-only folder is made with its mode bits instead.
class ScratchMount {
public:
    enum class Kind { ReadOnly, Tiny };
    // Empty when the folder is ready, else why it could not be made (the test is then skipped).
    std::string Make(const fs::path& folder, Kind kind) {
        fs::create_directories(folder);
        if (::geteuid() != 0) {
            if (kind == Kind::Tiny)
                return "a full file system needs a tmpfs mount, which needs root";
            fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
            return {};
        }
        unsigned long flags = kind == Kind::ReadOnly ? MS_RDONLY : 0;
        if (::mount("tmpfs", folder.c_str(), "tmpfs", flags, "size=64k") != 0)
            return std::string("cannot mount a tmpfs: ") + std::strerror(errno);
        mounted_ = folder;
        return {};
    }
    void Unmount() {
        if (!mounted_.empty()) ::umount2(mounted_.c_str(), MNT_DETACH);
        mounted_.clear();
    }
    ~ScratchMount() { Unmount(); }

private:
    fs::path mounted_;
};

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
        // The registry's own cache (its index) belongs with the registry, not the user's home.
        Set("XDG_CACHE_HOME", (root / "cache").string());
        Set("TMP", extract.string());
        for (const char* name : {"TEMP", "TMPDIR", "WINDIR", "DISPLAY"}) Set(name, std::nullopt);
    }

    void TearDown() override {
        env_.restore();
        std::error_code ec;
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root, ec);
    }

    void Set(const std::string& name, const std::optional<std::string>& value) {
        env_.set(name, value);
    }

    // The extract folder as the setup sees it.
    std::string ExtractDir() const { return extract.string() + "/"; }

private:
    testsupport::ScopedEnv env_;
};

} // namespace vexsetup::testing
