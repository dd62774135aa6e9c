// SPDX-License-Identifier: MIT
#include "vexsetup/manifest.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "text.h"
#include "vexsetup/files.h"
#include "vexsetup/install.h"

namespace vexsetup {

namespace {

const char* const kHeader = "# vexsetup manifest: what setup created; the uninstall removes it";

std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string Unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        char c = s[++i];
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return out;
}

std::string Line(const ManifestEntry& e) {
    std::string line = e.kind;
    for (const std::string& f : e.fields) line += "\t" + Escape(f);
    return line + "\n";
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

HKEY RootOf(const std::string& name) {
    return name == "HKLM" ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

std::string RootName(HKEY root) {
    return root == HKEY_LOCAL_MACHINE ? "HKLM" : "HKCU";
}

std::string Describe(const ManifestEntry& e) {
    if (e.kind == "value") return e.fields[0] + "\\" + e.fields[1] + " value " + e.fields[2];
    if (e.kind == "key") return e.fields[0] + "\\" + e.fields[1];
    return e.fields.empty() ? e.kind : e.fields[0];
}

bool KeyIsEmpty(HKEY root, const std::string& path) {
    HKEY raw = nullptr;
    if (registry::RegOpenKeyExA(root, path.c_str(), 0, registry::KEY_READ, &raw) !=
        registry::ERROR_SUCCESS)
        return false;
    registry::UniqueKey key(raw);
    registry::DWORD subKeys = 0, values = 0;
    if (registry::RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr,
                                   &values, nullptr, nullptr, nullptr,
                                   nullptr) != registry::ERROR_SUCCESS)
        return false;
    return subKeys == 0 && values == 0;
}

enum class Removal { Gone, Kept, Failed };

// Removes one thing setup created. A thing already gone counts as removed; a folder that holds
// something else, or a key another program also uses, is kept.
Removal Remove(const ManifestEntry& e, std::string* why) {
    if (e.kind == "value" && e.fields.size() == 3) {
        HKEY root = RootOf(e.fields[0]);
        if (!RegistryValueExists(root, e.fields[1], e.fields[2])) return Removal::Gone;
        DeleteRegistryValue(root, e.fields[1], e.fields[2]);
        if (!RegistryValueExists(root, e.fields[1], e.fields[2])) return Removal::Gone;
        *why = registry::RegLastErrorText();
        if (why->empty()) *why = "the registry cannot be written";
        return Removal::Failed;
    }
    if (e.kind == "key" && e.fields.size() == 2) {
        HKEY root = RootOf(e.fields[0]);
        if (!RegistryKeyExists(root, e.fields[1])) return Removal::Gone;
        if (!KeyIsEmpty(root, e.fields[1])) return Removal::Kept;
        if (DeleteRegistryKey(root, e.fields[1]) && !RegistryKeyExists(root, e.fields[1]))
            return Removal::Gone;
        *why = registry::RegLastErrorText();
        if (why->empty()) *why = "the registry cannot be written";
        return Removal::Failed;
    }
    if (e.fields.empty()) return Removal::Gone;
    const std::string& path = e.fields[0];
    if (e.kind == "folder") {
        if (::rmdir(path.c_str()) == 0 || errno == ENOENT) return Removal::Gone;
        if (errno == ENOTEMPTY || errno == EEXIST) return Removal::Kept;
        *why = std::strerror(errno);
        return Removal::Failed;
    }
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return Removal::Gone;
    if (S_ISDIR(st.st_mode)) {
        *why = "a folder stands where setup wrote a file";
        return Removal::Failed;
    }
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return Removal::Gone;
    *why = std::strerror(errno);
    return Removal::Failed;
}

struct Journal {
    bool open = false;
    std::string path;
    std::optional<std::string> earlierText; // the manifest as an earlier run left it
    std::vector<ManifestEntry> all;         // what the manifest lists now
    std::vector<ManifestEntry> mine;        // what this run created
    int error = 0;
};

Journal& TheJournal() {
    static Journal journal;
    return journal;
}

std::vector<ManifestEntry>& Pending() {
    static std::vector<ManifestEntry> pending;
    return pending;
}

// What was noted before the current install began (start-up's distribution values).
std::vector<ManifestEntry>& BeforeInstall() {
    static std::vector<ManifestEntry> before;
    return before;
}

void Append(Journal& j, const std::string& text) {
    int fd = ::open(j.path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    int error = ok ? 0 : (errno ? errno : EIO);
    if (fd >= 0 && ::close(fd) != 0 && ok) error = errno;
    if (error && !j.error) j.error = error;
}

// Removes entries, last first: files and values, then the manifest is dealt with by the caller,
// then folders. Returns the entries that failed, with their reasons.
std::vector<std::pair<ManifestEntry, std::string>>
RemoveAll(const std::vector<ManifestEntry>& entries, bool folders, std::vector<std::string>* kept) {
    std::vector<std::pair<ManifestEntry, std::string>> failed;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if ((it->kind == "folder") != folders) continue;
        std::string why;
        Removal r = Remove(*it, &why);
        if (r == Removal::Failed) failed.push_back({*it, why});
        if (r == Removal::Kept && folders && kept) kept->push_back(it->fields[0]);
    }
    return failed;
}

} // namespace

std::string Manifest::Text() const {
    std::string text = std::string(kHeader) + "\n";
    if (fresh) text += "fresh\n";
    for (const ManifestEntry& e : entries) text += Line(e);
    if (complete) text += "complete\n";
    return text;
}

Manifest Manifest::Parse(const std::string& text) {
    Manifest m;
    for (const std::string& line : SplitLines(text)) {
        if (line.empty() || line[0] == '#') continue;
        if (line == "fresh") {
            m.fresh = true;
            continue;
        }
        if (line == "complete") {
            m.complete = true;
            continue;
        }
        ManifestEntry e;
        std::size_t start = 0;
        for (;;) {
            std::size_t tab = line.find('\t', start);
            std::string part = line.substr(start, tab == std::string::npos ? tab : tab - start);
            if (e.kind.empty())
                e.kind = part;
            else
                e.fields.push_back(Unescape(part));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        if (std::find(m.entries.begin(), m.entries.end(), e) == m.entries.end())
            m.entries.push_back(e);
    }
    return m;
}

std::optional<Manifest> Manifest::Load(const std::string& path) {
    auto text = ReadWholeFile(path);
    if (!text) return std::nullopt;
    return Parse(*text);
}

std::string ManifestPath(const std::string& installDir) {
    return installDir + "/" + kManifestName;
}

int BeginJournal(const std::string& installDir, bool fresh) {
    Journal& j = TheJournal();
    j = Journal{};
    j.path = ManifestPath(installDir);
    j.earlierText = ReadWholeFile(j.path);
    Manifest m;
    if (j.earlierText) {
        Manifest earlier = Manifest::Parse(*j.earlierText);
        m.entries = earlier.entries;
        // A first install that was killed is still a first install.
        fresh = fresh || (earlier.fresh && !earlier.complete);
    }
    m.fresh = fresh;
    j.all = m.entries;
    if (int error = WriteFileOver(j.path, m.Text(), 0644)) return error;
    j.open = true;
    std::vector<ManifestEntry> pending;
    pending.swap(Pending());
    for (const ManifestEntry& e : pending) Note(e);
    return j.error;
}

bool JournalOpen() {
    return TheJournal().open;
}

void CloseJournal() {
    TheJournal() = Journal{};
    BeforeInstall() = Pending();
}

void ResetJournal() {
    TheJournal() = Journal{};
    Pending().clear();
    BeforeInstall().clear();
}

void Note(const ManifestEntry& entry) {
    Journal& j = TheJournal();
    if (!j.open) {
        if (std::find(Pending().begin(), Pending().end(), entry) == Pending().end())
            Pending().push_back(entry);
        return;
    }
    if (std::find(j.all.begin(), j.all.end(), entry) != j.all.end()) return;
    j.all.push_back(entry);
    j.mine.push_back(entry);
    Append(j, Line(entry));
}

void NoteFile(const std::string& kind, const std::string& path) {
    Note({kind, {path}});
}

int MakeFolders(const std::string& path) {
    if (path.empty()) return ENOENT;
    for (std::size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') continue;
        const std::string prefix = path.substr(0, i);
        if (IsFolder(prefix)) continue;
        // Something else of that name is in the way: say so, not "File exists".
        if (::mkdir(prefix.c_str(), 0755) != 0) return errno == EEXIST ? ENOTDIR : errno;
        NoteFile("folder", prefix);
    }
    return 0;
}

bool SetNotedValue(HKEY root, const std::string& key, const RegistryValue& value,
                   const std::string& name, int type) {
    std::vector<std::string> newKeys;
    std::string prefix;
    for (const std::string& part : [&] {
             std::vector<std::string> parts;
             std::size_t start = 0;
             while (start <= key.size()) {
                 std::size_t slash = key.find('\\', start);
                 std::string p =
                     key.substr(start, slash == std::string::npos ? slash : slash - start);
                 if (!p.empty()) parts.push_back(p);
                 if (slash == std::string::npos) break;
                 start = slash + 1;
             }
             return parts;
         }()) {
        prefix += (prefix.empty() ? "" : "\\") + part;
        if (!RegistryKeyExists(root, prefix)) newKeys.push_back(prefix);
    }
    const bool existed = RegistryValueExists(root, key, name);
    if (!SetRegistryValue(root, key, true, value, name, type)) return false;
    for (const std::string& k : newKeys) Note({"key", {RootName(root), k}});
    if (!existed) Note({"value", {RootName(root), key, name}});
    return true;
}

int CompleteJournal() {
    Journal& j = TheJournal();
    if (!j.open) return 0;
    Append(j, "complete\n");
    return j.error;
}

void RollBackJournal(bool keepStartUp) {
    Journal& j = TheJournal();
    std::vector<ManifestEntry> mine = j.open ? j.mine : Pending();
    const std::vector<ManifestEntry> startUp = BeforeInstall();
    if (keepStartUp)
        mine.erase(std::remove_if(mine.begin(), mine.end(),
                                  [&](const ManifestEntry& e) {
                                      return std::find(startUp.begin(), startUp.end(), e) !=
                                             startUp.end();
                                  }),
                   mine.end());
    RemoveAll(mine, false, nullptr);
    if (j.open) {
        if (j.earlierText)
            WriteFileOver(j.path, *j.earlierText, 0644);
        else
            ::unlink(j.path.c_str());
    }
    RemoveAll(mine, true, nullptr);
    ResetJournal();
    if (keepStartUp) Pending() = startUp;
}

bool InterruptedFirstInstall(const std::string& installDir) {
    auto m = Manifest::Load(ManifestPath(installDir));
    return m && m->fresh && !m->complete;
}

UninstallOutcome RemoveInstalled(const std::string& installDir) {
    UninstallOutcome outcome;
    const std::string path = ManifestPath(installDir);
    auto m = Manifest::Load(path);
    // An install made before the setup kept a manifest goes by the lists it installs from.
    if (!m && !Exists(path))
        if (std::vector<ManifestEntry> known = KnownInstall(installDir); !known.empty())
            m = Manifest{known, false, true};
    if (!m) return outcome;
    outcome.manifestFound = true;
    auto failed = RemoveAll(m->entries, false, nullptr);
    ::unlink(path.c_str());
    std::vector<std::string> kept;
    for (auto& f : RemoveAll(m->entries, true, &kept)) failed.push_back(f);
    auto under = [](const std::string& inner, const std::string& folder) {
        return inner.compare(0, folder.size() + 1, folder + "/") == 0;
    };
    if (!failed.empty()) {
        // What could not go stays listed (with the folders that hold it), so that another run
        // can try again.
        Manifest rest;
        for (const ManifestEntry& e : m->entries) {
            bool again = std::any_of(failed.begin(), failed.end(),
                                     [&](const auto& f) { return f.first == e; }) ||
                         (e.kind == "folder" &&
                          std::find(kept.begin(), kept.end(), e.fields[0]) != kept.end());
            if (again) rest.entries.push_back(e);
        }
        WriteFileOver(path, rest.Text(), 0644);
    }
    // Only the deepest folders kept for files of the user's are news: their parents are kept
    // because of them, and a folder kept for what could not be removed is no news either.
    for (const std::string& k : kept) {
        bool holdsFailure = std::any_of(failed.begin(), failed.end(), [&](const auto& f) {
            return !f.first.fields.empty() && under(f.first.fields[0], k);
        });
        bool holdsKept = std::any_of(kept.begin(), kept.end(),
                                     [&](const std::string& o) { return under(o, k); });
        if (!holdsFailure && !holdsKept && !(k == installDir && !failed.empty()))
            outcome.kept.push_back(k);
    }
    for (auto& [entry, why] : failed) outcome.failed.push_back(Describe(entry) + ": " + why);
    return outcome;
}

int Uninstall(SetupUi& ui, const std::string& installDirGiven, bool ask) {
    const std::string installDir =
        installDirGiven.empty() ? RecordedInstallFolder() : installDirGiven;
    const std::string caption = "Vexclean Uninstall";
    if (!Exists(ManifestPath(installDir)) && KnownInstall(installDir).empty()) {
        ui.Message("There is no record of what setup installed in " + installDir + " (" +
                       ManifestPath(installDir) + " is missing). Nothing was removed.",
                   caption, Icon::Error, Buttons::Ok);
        return 1;
    }
    if (ask && ui.Message("Remove Vexclean and everything its setup installed from " + installDir +
                              "?\r\rFiles you added yourself are kept.",
                          caption, Icon::Information, Buttons::YesNo) != Answer::Yes)
        return 1;
    UninstallOutcome outcome = RemoveInstalled(installDir);
    std::string keptText;
    for (const std::string& k : outcome.kept)
        keptText += "\rKept " + k + ": it holds files setup did not install.";
    if (!outcome.failed.empty()) {
        std::string text = "Vexclean could not be removed completely. These are left:";
        for (const std::string& f : outcome.failed) text += "\r" + f;
        ui.Message(text + keptText, caption, Icon::Error, Buttons::Ok);
        return 1;
    }
    if (ask || !keptText.empty())
        ui.Message("Vexclean has been removed." + keptText, caption, Icon::Information,
                   Buttons::Ok);
    return 0;
}

std::string RecordedInstallFolder() {
    std::string id = GetRegistryString(HKEY_CURRENT_USER, kProductKey, "id");
    if (!id.empty() && id.front() == '/') return id;
    std::string programFiles = GetRegistryString(
        HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir");
    return programFiles + "/Quillon/Vexclean";
}

} // namespace vexsetup
