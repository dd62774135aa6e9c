// SPDX-License-Identifier: MIT
#include "popquell/stored_state.h"

#include "registry/registry.h"

#include <QSettings>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <fstream>
#include <iterator>
#include <optional>

namespace popquell {

namespace {

// Opening a missing file for appending creates it empty and leaves an existing one as it is.
void createIfMissing(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) std::ofstream(file, std::ios::binary | std::ios::app);
}

// Only a regular file (or a link to one) is read; a folder or a device in its place is
// unreadable, as is a file without read permission.
bool readAll(const std::filesystem::path& file, std::string& bytes) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// A missing file is created; anything else in its place that cannot be read is left alone.
std::optional<Loaded> openForLoad(const std::filesystem::path& file, std::string& bytes) {
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(file, ec);
    if (status.type() == std::filesystem::file_type::not_found) {
        createIfMissing(file);
        return Loaded::Created;
    }
    if (!readAll(file, bytes)) return Loaded::Unreadable;
    return std::nullopt;
}

// The new content goes to a temporary file beside the old one, which is replaced only when
// every byte is on disk. Each write's result is checked: a short write (a full disk, a size
// limit) must not pass for success.
bool replaceFile(const std::filesystem::path& file, const std::string& bytes) {
    std::string temp = file.string() + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) return false;
    bool ok = fchmod(fd, 0644) == 0;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
    }
    ok = ok && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp.c_str(), file.c_str()) == 0;
    if (!ok) unlink(temp.c_str());
    return ok;
}

} // namespace

Loaded Load_Whitelist(const std::filesystem::path& file, UrlList& whitelist) {
    std::string bytes;
    if (const auto early = openForLoad(file, bytes)) return *early;
    // Lines end in CR LF as written; a lone LF or CR (a file edited elsewhere) ends one too.
    std::size_t at = 0;
    while (at < bytes.size() && !whitelist.full()) {
        std::size_t end = bytes.find_first_of("\r\n", at);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(at, end - at);
        at = end;
        if (at < bytes.size() && bytes[at] == '\r') ++at;
        if (at < bytes.size() && bytes[at] == '\n') ++at;
        // An empty entry would match a window whose address is not known yet.
        if (!line.empty() && !In_List(whitelist, line)) whitelist.append(std::move(line));
    }
    return Loaded::Read;
}

Loaded Load_Counters(const std::filesystem::path& file, Counters& counters) {
    std::string bytes;
    if (const auto early = openForLoad(file, bytes)) return *early;
    std::int16_t* fields[] = {&counters.Launch_Count, &counters.Blocked_Total,
                              &counters.Reminder_Flag, &counters.Notify_Flag};
    std::size_t at = 0;
    for (std::int16_t* field : fields) {
        // One field: blanks, a whole number, blanks, then a comma, a line end or the end.
        while (at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\t')) ++at;
        std::int16_t value = 0;
        const char* first = bytes.data() + at;
        const char* last = bytes.data() + bytes.size();
        if (first != last && *first == '+') ++first;
        const auto [ptr, err] = std::from_chars(first, last, value);
        // Counts and flags are never negative.
        if (err != std::errc() || ptr == first || value < 0) return Loaded::Read;
        at = static_cast<std::size_t>(ptr - bytes.data());
        while (at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\t')) ++at;
        if (at < bytes.size() && bytes[at] != ',' && bytes[at] != '\r' && bytes[at] != '\n')
            return Loaded::Read;
        *field = value;
        if (at < bytes.size() && bytes[at] == ',') ++at;
        while (at < bytes.size() && (bytes[at] == '\r' || bytes[at] == '\n')) ++at;
    }
    return Loaded::Read;
}

bool Save_Counters(const std::filesystem::path& file, const Counters& c) {
    return replaceFile(
        file, std::to_string(c.Launch_Count) + ',' + std::to_string(c.Blocked_Total) + ',' +
                  std::to_string(c.Reminder_Flag) + ',' + std::to_string(c.Notify_Flag) + "\r\n");
}

bool Save_Whitelist(const std::filesystem::path& file, const UrlList& whitelist) {
    std::string bytes;
    for (const std::string& entry : whitelist.entries()) bytes += entry + "\r\n";
    return replaceFile(file, bytes);
}

struct Settings::Impl {
    std::unique_ptr<QSettings> store;
};

Settings::Settings() : d_(std::make_unique<Impl>()) {
    d_->store = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                            QString::fromLatin1(kProgramTitle),
                                            QString::fromLatin1(kProgramTitle));
}

Settings::Settings(const std::string& file) : d_(std::make_unique<Impl>()) {
    d_->store = std::make_unique<QSettings>(QString::fromStdString(file), QSettings::IniFormat);
}

Settings::~Settings() = default;

std::int16_t Settings::read(const char* key) const {
    d_->store->sync(); // another copy of the program may have written meanwhile
    const QString text =
        d_->store->value(QStringLiteral("Options/") + QLatin1String(key), QStringLiteral("0"))
            .toString()
            .trimmed();
    return text == QLatin1String("1") ? 1 : 0;
}

Options Settings::read() const {
    return {read("StartUp"), read("HideOnStart"), read("PlaySound")};
}

bool Settings::write(const Options& o) {
    d_->store->setValue(QStringLiteral("Options/StartUp"), QString::number(o.chkStartUp));
    d_->store->setValue(QStringLiteral("Options/HideOnStart"), QString::number(o.chkHideOnStart));
    d_->store->setValue(QStringLiteral("Options/PlaySound"), QString::number(o.Play_Sound));
    d_->store->sync();
    return d_->store->status() == QSettings::NoError;
}

bool Set_Run_Entry(bool on, const std::string& programPath) {
    using namespace registry;
    HKEY key = nullptr;
    // Windows always has the Run key; a fresh registry here may not, and then setting the value
    // must create it rather than quietly do nothing.
    const LONG opened = on ? RegCreateKeyExA(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_WRITE,
                                             nullptr, &key, nullptr)
                           : RegOpenKeyExA(HKEY_CURRENT_USER, kRunKey, 0, KEY_WRITE, &key);
    if (opened != ERROR_SUCCESS) return !on && opened == ERROR_FILE_NOT_FOUND;
    const UniqueKey closer(key);
    if (on) {
        // REG_SZ data counts its terminating zero.
        return RegSetValueExA(key, kProgramTitle, 0, REG_SZ,
                              reinterpret_cast<const BYTE*>(programPath.c_str()),
                              static_cast<DWORD>(programPath.size() + 1)) == ERROR_SUCCESS;
    }
    const LONG deleted = RegDeleteValueA(key, kProgramTitle);
    return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND;
}

} // namespace popquell
