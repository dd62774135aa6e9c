// SPDX-License-Identifier: MIT
// popquell's state between runs: "Whitelst.txt" and "system.dat" in the program folder, three
// per-user settings, and the start-at-log-on value in the registry's Run key.
#pragma once

#include "popquell/lists.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace popquell {

inline constexpr const char* kProgramTitle = "Popquell";
inline constexpr const char* kWhitelistFile = "Whitelst.txt";
inline constexpr const char* kCountersFile = "system.dat";
inline constexpr const char* kSoundFile = "crack.wav";
inline constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

struct Counters {
    std::int16_t Launch_Count = 0;
    std::int16_t Blocked_Total = 0;
    std::int16_t Reminder_Flag = 0;
    std::int16_t Notify_Flag = 0;
};

// How a load went. Unreadable: the file is there but could not be read (a folder, no
// permission); it must then not be written over, or the user's content would be lost.
enum class Loaded { Read, Created, Unreadable };

// Reads the file's lines into the list, each text once, up to the list's limit; empty lines
// are no entries. A missing file is created empty.
Loaded Load_Whitelist(const std::filesystem::path& file, UrlList& whitelist);
// Reads the four numbers in order; reading stops at the first that is missing, not a whole
// number from 0 to 32767, and the fields not read keep their values. A missing file is
// created empty.
Loaded Load_Counters(const std::filesystem::path& file, Counters& counters);

// The writes replace the file only once the new content is complete, so a failed write keeps
// the previous file; false then.
bool Save_Counters(const std::filesystem::path& file, const Counters& counters);
bool Save_Whitelist(const std::filesystem::path& file, const UrlList& whitelist);

// The three check boxes stored as settings.
struct Options {
    std::int16_t chkStartUp = 0;
    std::int16_t chkHideOnStart = 0;
    std::int16_t Play_Sound = 0;
};

// The per-user settings of application "Popquell", section "Options"; each value the decimal
// text "0" or "1". A key that is absent, or holds anything but "0" or "1", reads 0.
class Settings {
public:
    Settings();                                 // the user's own store
    explicit Settings(const std::string& file); // a store in the given file
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    std::int16_t read(const char* key) const; // "StartUp", "HideOnStart" or "PlaySound"
    Options read() const;
    // False when the store could not be written.
    bool write(const Options& options);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// Writes the value "Popquell" = programPath under HKEY_CURRENT_USER's Run key when on is true,
// deletes it (absent is fine) when false. When the key cannot be opened, nothing changes.
// Returns whether the Run value is now as asked.
bool Set_Run_Entry(bool on, const std::string& programPath);

} // namespace popquell
