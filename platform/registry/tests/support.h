// SPDX-License-Identifier: MIT
// Test helpers: a private registry and XDG environment per test; programs run as whole processes
// through testsupport/process.h.
#pragma once

#include "testsupport/process.h"
#include "testsupport/scoped_env.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A .reg file as regedit writes it (UTF-16LE after a byte order mark) as UTF-8 text; "" when the
// file is not in that form.
inline std::string readRegText(const std::string& path) {
    const std::string raw = readFile(path);
    if (raw.size() < 2 || raw.size() % 2 || raw.compare(0, 2, "\xFF\xFE") != 0) return {};
    std::string out;
    for (std::size_t i = 2; i < raw.size(); i += 2) {
        char32_t u = static_cast<unsigned char>(raw[i]) | static_cast<unsigned char>(raw[i + 1])
                                                              << 8;
        if (u >= 0xD800 && u < 0xDC00 && i + 3 < raw.size()) {
            char32_t low = static_cast<unsigned char>(raw[i + 2]) |
                           static_cast<unsigned char>(raw[i + 3]) << 8;
            u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x800) {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else if (u < 0x10000) {
            out += static_cast<char>(0xE0 | (u >> 12));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (u >> 18));
            out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

// Writes text (ASCII) as regedit writes a .reg file: UTF-16LE after a byte order mark.
inline std::string wideText(const std::string& ascii) {
    std::string out;
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}
inline void writeRegText(const std::string& path, const std::string& ascii) {
    writeFile(path, "\xFF\xFE" + wideText(ascii));
}

// Points REGISTRY_DIR, HOME and the XDG folders into a fresh temporary folder, and puts every
// variable back afterwards. The real home is never touched.
class TempEnvironment {
public:
    TempEnvironment() {
        char tmpl[] = "/tmp/registry-test-XXXXXX";
        root_ = ::mkdtemp(tmpl);
        set("HOME", root_ + "/home");
        set("REGISTRY_DIR", root_ + "/registry");
        set("XDG_CONFIG_HOME", root_ + "/config");
        set("XDG_DATA_HOME", root_ + "/data");
        set("XDG_CACHE_HOME", root_ + "/cache");
        std::filesystem::create_directories(root_ + "/home");
    }
    ~TempEnvironment() {
        env_.restore();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    TempEnvironment(const TempEnvironment&) = delete;
    TempEnvironment& operator=(const TempEnvironment&) = delete;

    // Sets (or with nullopt unsets) a variable for this test only.
    void set(const std::string& name, const std::optional<std::string>& value) {
        env_.set(name, value);
    }

    const std::string& root() const { return root_; }
    std::string hive(const std::string& name) const { return root_ + "/registry/" + name + ".reg"; }
    std::string autostart(const std::string& name) const {
        return root_ + "/config/autostart/" + name + ".desktop";
    }

    // Another process may have written the file within the same clock tick; a new mtime makes
    // the next call read the file itself.
    void forceReread() const {
        for (const char* h : {"HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER"}) {
            std::string p = hive(h);
            struct stat st {};
            if (::stat(p.c_str(), &st) != 0) continue;
            timespec times[2] = {st.st_atim, st.st_mtim};
            times[1].tv_sec -= 1000;
            ::utimensat(AT_FDCWD, p.c_str(), times, 0);
        }
    }

private:
    std::string root_;
    testsupport::ScopedEnv env_;
};

} // namespace testsupport
