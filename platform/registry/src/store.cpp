// SPDX-License-Identifier: MIT
#include "store.h"

#include "system/atomic_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <mutex>
#include <pwd.h>
#include <sstream>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace registry::detail {

std::string envOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

std::string homeDirectory() {
    if (const char* h = std::getenv("HOME"); h && *h) return h;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

std::string xdgDataHome() {
    return envOr("XDG_DATA_HOME", homeDirectory() + "/.local/share");
}

} // namespace registry::detail

namespace registry {

std::string registryDirectory() {
    return detail::envOr("REGISTRY_DIR", detail::xdgDataHome() + "/registry");
}

} // namespace registry

namespace registry::detail {

namespace {

const char* const kRunKey[] = {"Software", "Microsoft", "Windows", "CurrentVersion", "Run"};

std::string baseName(Root r) {
    return rootName(r);
}

bool makeDirectories(const std::string& path) {
    std::string partial;
    std::size_t pos = 0;
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        partial = path.substr(0, pos);
        if (partial.empty()) continue;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// xdg-user-dir's answer for DESKTOP: user-dirs.dirs if it names one, else ~/Desktop.
std::string desktopFolder() {
    const std::string home = homeDirectory();
    std::ifstream in(envOr("XDG_CONFIG_HOME", home + "/.config") + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        const std::string prefix = "XDG_DESKTOP_DIR=";
        if (line.rfind(prefix, 0) != 0) continue;
        std::string v = line.substr(prefix.size());
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        if (v.rfind("$HOME", 0) == 0) v = home + v.substr(5);
        if (!v.empty() && v.front() == '/') return v;
    }
    return home + "/Desktop";
}

Value stringValue(const std::string& name, const std::string& text) {
    Value v{name, 1, {}};
    v.data.assign(text.begin(), text.end());
    v.data.push_back(0);
    return v;
}

// What a fresh Windows has in a hive and programs read, mapped to this user's Linux folders.
std::unique_ptr<Key> freshHive(Root r) {
    auto root = std::make_unique<Key>();
    root->name = rootName(r);
    Key& cv = root->child("Software").child("Microsoft").child("Windows").child("CurrentVersion");
    cv.child("Run"); // exists on every Windows; programs open it without creating it
    if (r == Root::Users) {
        root = std::make_unique<Key>();
        root->name = rootName(r);
        root->child(".DEFAULT");
    } else if (r == Root::LocalMachine) {
        cv.setValue(stringValue("ProgramFilesDir", homeDirectory() + "/.local/opt"));
        // What HKEY_CLASSES_ROOT and HKEY_CURRENT_CONFIG show.
        root->child("Software").child("Classes");
        root->child("SYSTEM")
            .child("CurrentControlSet")
            .child("Hardware Profiles")
            .child("Current");
    } else {
        Key& shell = cv.child("Explorer").child("Shell Folders");
        shell.setValue(stringValue("Desktop", desktopFolder()));
        shell.setValue(stringValue("Programs", xdgDataHome() + "/applications"));
    }
    return root;
}

std::string serialise(const Key& root, Root r) {
    return regFileText(root, rootName(r));
}

} // namespace

bool replaceFile(const std::string& path, const std::string& text, mode_t mode,
                 std::string* message, bool durable) {
    const int error = platform::writeFileAtomically(path, text, {mode, {}, durable});
    if (error == 0) return true;
    *message = path + ": cannot write: " + std::strerror(error) + "; the previous file is kept";
    return false;
}

// Only a writer holding the lock has a new file in progress, so under the lock every one left
// beside the hive belongs to a writer that died before it could rename or remove it.
void removeStaleTemporaries(const std::string& path) {
    const std::string dir = path.substr(0, path.rfind('/'));
    const std::string prefix = platform::temporaryPrefix(path);
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    while (const dirent* e = ::readdir(d)) {
        std::string_view name = e->d_name;
        if (name.size() == prefix.size() + 6 && name.substr(0, prefix.size()) == prefix)
            ::unlinkat(::dirfd(d), e->d_name, 0);
    }
    ::closedir(d);
}

namespace {

// The inter-process lock of one hive, held while it lives. Wait::No takes it only when no one
// holds it (held() tells).
class HiveLock {
public:
    enum class Wait { Yes, No };
    explicit HiveLock(Root r, Wait wait = Wait::Yes) {
        std::string dir = registryDirectory();
        makeDirectories(dir);
        fd_ = ::open((dir + "/." + baseName(r) + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC,
                     0600);
        if (fd_ < 0) return;
        if (wait == Wait::No) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
                ::close(fd_);
                fd_ = -1;
            }
            return;
        }
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {}
    }
    ~HiveLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    HiveLock(const HiveLock&) = delete;
    HiveLock& operator=(const HiveLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

struct Identity {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    bool operator==(const Identity& o) const {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

struct CacheEntry {
    Identity id;
    std::shared_ptr<const Key> tree;
    LONG error = ERROR_SUCCESS;
    std::string message;
    std::string warning; // a key refused inside a hive that is read
};

std::atomic<bool> damageReports{true};
std::mutex cacheMutex;
std::map<std::string, CacheEntry> cache;

Identity identityOf(const struct stat& st) {
    return Identity{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

// Reads and parses the file. ENOENT gives *missing = true and no tree.
// A key deeper than Windows allows (earlier versions could write one) is kept in the file but
// refused: no path can open it. The warning says how to remove it.
std::string deepKeyWarning(const std::string& path, const Key& root) {
    std::vector<std::pair<const Key*, std::size_t>> work{{&root, 0}};
    std::vector<const Key*> trail; // the keys down to the one being looked at
    while (!work.empty()) {
        auto [key, depth] = work.back();
        work.pop_back();
        trail.resize(depth);
        trail.push_back(key);
        if (depth > kMaxKeyDepth) {
            std::string name = root.name;
            for (std::size_t k = 1; k < trail.size(); ++k) name += "\\" + trail[k]->name;
            return path + ": a key deeper than " + std::to_string(kMaxKeyDepth) +
                   " levels cannot be opened and is left as it is; remove it with: reg delete \"" +
                   name + "\" /f";
        }
        for (const auto& [f, sub] : key->subkeys) work.emplace_back(sub.get(), depth + 1);
    }
    return {};
}

LONG loadFile(const std::string& path, Root r, bool* missing, Identity* id,
              std::unique_ptr<Key>* tree, std::string* message, std::string* warning = nullptr,
              std::optional<std::uint64_t>* unfinished = nullptr) {
    *missing = false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            *missing = true;
            return ERROR_SUCCESS;
        }
        *message = path + ": cannot read: " + std::strerror(errno);
        return ERROR_ACCESS_DENIED;
    }
    struct stat st {};
    ::fstat(fd, &st);
    *id = identityOf(st);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    try {
        auto root = std::make_unique<Key>();
        root->name = rootName(r);
        std::vector<Section> sections =
            parseRegFile(fd, RegText::Hive, std::size_t(-1), unfinished);
        for (const Section& s : sections)
            if (s.root != r || s.aliased)
                throw ParseError(s.line, std::string("a key outside ") + rootName(r));
        applySections(*root, r, sections);
        if (warning) *warning = deepKeyWarning(path, *root);
        *tree = std::move(root);
        return ERROR_SUCCESS;
    } catch (const ParseError& e) {
        std::ostringstream m;
        m << path << ":";
        if (e.line > 0) m << e.line << ":";
        m << " damaged registry file, left as it is: " << e.what();
        *message = m.str();
        return ERROR_BADDB;
    }
}

void remember(const std::string& path, const Identity& id, std::shared_ptr<const Key> tree,
              LONG error, const std::string& message, const std::string& warning = {}) {
    std::lock_guard<std::mutex> g(cacheMutex);
    CacheEntry& e = cache[path];
    // A damaged file is reported once per state of the file, as a system log would.
    if (damageReports && error == ERROR_BADDB &&
        !(e.error == ERROR_BADDB && e.id == id && e.message == message))
        std::fprintf(stderr, "registry: %s\n", message.c_str());
    if (damageReports && !warning.empty() && e.warning != warning)
        std::fprintf(stderr, "registry: %s\n", warning.c_str());
    e = CacheEntry{id, std::move(tree), error, message, warning};
}

const Key* runKey(const Key* root) {
    for (const char* part : kRunKey) {
        if (!root) return nullptr;
        root = root->find(part);
    }
    return root;
}

} // namespace

// ---- the index of a hive's sections, and the changes appended to a hive ----
//
// For each hive, an index lists where every key's section lies in the hive file, sorted by
// the key's folded path, so that one key is read without reading the hive: a binary search in
// the index, then one read of that section. It names the hive file it describes (device, inode,
// size, time); any other file (edited by hand, written by an earlier version) is read whole as
// before. The hive stays the only record: the index is never needed.
//
// A small change (one value, one key) is appended to the hive as a block of .reg sections
// (see kChangeBegin) and synced, and the index's first line is rewritten in place to name the
// longer file; the index's lines keep describing the text written whole, and a reader of one key
// applies the appended blocks, which are few, after it. Once the appended part passes a bound
// (tailLimit), the next change writes the hive whole again, with a new index.

namespace {

constexpr char kIndexMagic[] = "REGINDEX2";

// Derived data, so it lives with the user's caches, not beside the hives (a program that takes
// back the registry files it made finds only those it knows); named after the hive file's path.
std::string indexPath(Root r) {
    const std::string hive = hivePath(r);
    char hash[20];
    std::snprintf(hash, sizeof hash, "%016zx", std::hash<std::string>{}(hive));
    const std::string dir = envOr("XDG_CACHE_HOME", homeDirectory() + "/.cache") + "/registry";
    makeDirectories(dir);
    return dir + "/" + hash + "-" + rootName(r) + ".index";
}

// The index's first line: the hive file it describes and where its text written whole ends.
// Every number has a fixed width, so that the line is rewritten in place after an append.
std::string headLine(const Identity& id, std::uint64_t baseEnd) {
    char buf[256];
    std::snprintf(buf, sizeof buf, "%s\t%020llu\t%020llu\t%020llu\t%020lld\t%020lld\t%020llu\n",
                  kIndexMagic, static_cast<unsigned long long>(id.dev),
                  static_cast<unsigned long long>(id.ino), static_cast<unsigned long long>(id.size),
                  static_cast<long long>(id.mtime.tv_sec), static_cast<long long>(id.mtime.tv_nsec),
                  static_cast<unsigned long long>(baseEnd));
    return buf;
}

bool parseHeadLine(std::string_view text, Identity* id, std::uint64_t* baseEnd) {
    const std::size_t length = headLine(Identity{}, 0).size();
    if (text.size() < length) return false;
    const std::string line(text.substr(0, length));
    unsigned long long dev = 0, ino = 0, size = 0, end = 0;
    long long sec = 0, nsec = 0;
    if (std::sscanf(line.c_str() + sizeof kIndexMagic, "%llu\t%llu\t%llu\t%lld\t%lld\t%llu", &dev,
                    &ino, &size, &sec, &nsec, &end) != 6)
        return false;
    id->dev = static_cast<dev_t>(dev);
    id->ino = static_cast<ino_t>(ino);
    id->size = static_cast<off_t>(size);
    id->mtime.tv_sec = static_cast<time_t>(sec);
    id->mtime.tv_nsec = static_cast<long>(nsec);
    *baseEnd = end;
    return headLine(*id, end) == line && end <= size;
}

// Path parts are joined with \x01, which sorts below every character a name may hold here, so
// that the order of the index is the order the hive's sections are written in.
constexpr char kJoin = '\x01';

// A key's line: its folded path, where its section starts and ends, where its [key] line ends,
// its stored name. A value's line: the key's folded path, \x02, the value's folded name, where
// its lines start and end, 0, its stored name. Sorted by the first field.
constexpr char kValueMark = '\x02';

bool lineSafe(const std::string& name) {
    for (unsigned char c : name)
        if (c < 0x20) return false;
    return true;
}

void writeIndex(Root r, const Identity& id, const std::vector<SectionSpan>& spans) {
    const std::string path = indexPath(r);
    std::vector<std::pair<std::string, std::string>> lines;
    std::vector<std::size_t> lengths;
    std::string folded;
    auto numbers = [](std::uint64_t a, std::uint64_t b, std::uint64_t c) {
        return std::to_string(a) + "\t" + std::to_string(b) + "\t" + std::to_string(c) + "\t";
    };
    for (const SectionSpan& s : spans) {
        if (!lineSafe(s.key->name)) { // a name the index's lines cannot hold: no index
            ::unlink(path.c_str());
            return;
        }
        if (s.depth > 0) {
            folded.resize(lengths[s.depth - 1]);
            if (s.depth > 1) folded += kJoin;
            folded += fold(s.key->name);
        }
        lengths.resize(s.depth);
        lengths.push_back(folded.size());
        lines.emplace_back(folded, numbers(s.start, s.end, s.headEnd) + s.key->name);
        std::uint64_t from = s.headEnd;
        for (std::size_t k = 0; k < s.valueEnds.size() && k < s.key->values.size(); ++k) {
            const std::string& name = s.key->values[k].name;
            if (!lineSafe(name)) {
                ::unlink(path.c_str());
                return;
            }
            lines.emplace_back(folded + kValueMark + fold(name),
                               numbers(from, s.valueEnds[k], 0) + name);
            from = s.valueEnds[k];
        }
    }
    std::sort(lines.begin(), lines.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string text = headLine(id, static_cast<std::uint64_t>(id.size));
    for (const auto& [key, rest] : lines) {
        text += key;
        text += '\t';
        text += rest;
        text += '\n';
    }
    std::string ignored;
    if (!replaceFile(path, text, 0600, &ignored, false)) ::unlink(path.c_str());
}

// After an append: the index names the longer file. One that cannot be updated is removed (the
// hive is then read whole until the next time it is written whole).
void updateIndexHead(Root r, const Identity& id, std::uint64_t baseEnd) {
    const std::string path = indexPath(r);
    const std::string line = headLine(id, baseEnd);
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    const bool ok =
        fd >= 0 && ::pwrite(fd, line.data(), line.size(), 0) == static_cast<ssize_t>(line.size());
    if (fd >= 0) ::close(fd);
    if (!ok) ::unlink(path.c_str());
}

// How long the appended part may grow before the hive is written whole again: a share of the text
// written whole, so that rewriting is paid for by the appends before it. Half of it for a small
// hive; from 128 KiB on, at most 1/64 of it (128 KiB up to an 8 MB hive), so that a reader of one
// key reads little besides it, and a large hive is rewritten once per appended share of its size,
// not once per fixed amount: the rewrite's cost per small change stays the same for every size.
std::uint64_t tailLimit(std::uint64_t baseEnd) {
    const std::uint64_t most = std::max<std::uint64_t>(128 * 1024, baseEnd / 64);
    return std::min<std::uint64_t>(most, std::max<std::uint64_t>(8 * 1024, baseEnd / 2));
}

struct IndexLine {
    std::string_view key, stored;
    std::uint64_t start = 0, end = 0, headEnd = 0;
    std::size_t next = 0; // where the next line starts
};

// A hive file and its index, when the index describes the file as it is now.
class IndexView {
public:
    IndexView() = default;
    IndexView(const IndexView&) = delete;
    IndexView& operator=(const IndexView&) = delete;
    ~IndexView() {
        if (data_) ::munmap(const_cast<char*>(data_), size_);
        if (hive_ >= 0) ::close(hive_);
    }

    bool open(Root r) {
        hive_ = ::open(hivePath(r).c_str(), O_RDONLY | O_CLOEXEC);
        const int index = ::open(indexPath(r).c_str(), O_RDONLY | O_CLOEXEC);
        struct stat hs {
        }, is{};
        const bool ok = hive_ >= 0 && index >= 0 && ::fstat(hive_, &hs) == 0 &&
                        ::fstat(index, &is) == 0 && is.st_size > 0;
        if (ok) {
            size_ = static_cast<std::size_t>(is.st_size);
            void* p = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, index, 0);
            data_ = p == MAP_FAILED ? nullptr : static_cast<const char*>(p);
        }
        if (index >= 0) ::close(index);
        if (!data_) return false;
        Identity described;
        if (!parseHeadLine(std::string_view(data_, size_), &described, &baseEnd_) ||
            !(described == identityOf(hs)))
            return false;
        id_ = described;
        linesStart_ = headLine(described, baseEnd_).size();
        return true;
    }

    const Identity& identity() const { return id_; }
    std::uint64_t fileSize() const { return static_cast<std::uint64_t>(id_.size); }
    std::uint64_t baseEnd() const { return baseEnd_; }
    std::uint64_t tailSize() const { return fileSize() - baseEnd_; }
    bool damaged() const { return damaged_; }

    // Binary search over the lines.
    bool find(const std::string& target, IndexLine* found) {
        std::size_t lo = linesStart_, hi = size_;
        while (lo < hi) {
            std::size_t mid = lo + (hi - lo) / 2;
            while (mid > lo && data_[mid - 1] != '\n') --mid;
            IndexLine line;
            if (!parse(mid, &line)) {
                damaged_ = true;
                return false;
            }
            if (line.key == target) {
                *found = line;
                return true;
            }
            if (line.key < target)
                lo = line.next;
            else
                hi = mid;
        }
        return false;
    }

    bool parse(std::size_t at, IndexLine* line) const {
        const char* endOfLine = static_cast<const char*>(std::memchr(data_ + at, '\n', size_ - at));
        if (!endOfLine) return false;
        std::string_view text(data_ + at, static_cast<std::size_t>(endOfLine - (data_ + at)));
        std::size_t tabs[4];
        std::size_t from = 0;
        for (std::size_t& t : tabs) {
            t = text.find('\t', from);
            if (t == std::string_view::npos) return false;
            from = t + 1;
        }
        auto number = [&](int k) {
            return std::strtoull(
                std::string(text.substr(tabs[k] + 1, tabs[k + 1] - tabs[k] - 1)).c_str(), nullptr,
                10);
        };
        line->key = text.substr(0, tabs[0]);
        line->start = number(0);
        line->end = number(1);
        line->headEnd = number(2);
        line->stored = text.substr(tabs[3] + 1);
        line->next = static_cast<std::size_t>(endOfLine - data_) + 1;
        return line->end >= line->start;
    }
    std::size_t indexSize() const { return size_; }

    // Bytes of the hive file as the index describes it.
    bool readSpan(std::uint64_t start, std::uint64_t end, std::string* to) const {
        if (end < start || end > fileSize()) return false;
        const std::size_t at = to->size();
        to->resize(at + static_cast<std::size_t>(end - start));
        std::size_t done = 0;
        while (at + done < to->size()) {
            ssize_t n = ::pread(hive_, to->data() + at + done, to->size() - at - done,
                                static_cast<off_t>(start + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

private:
    int hive_ = -1;
    const char* data_ = nullptr;
    std::size_t size_ = 0, linesStart_ = 0;
    Identity id_;
    std::uint64_t baseEnd_ = 0;
    bool damaged_ = false;
};

// The start of a .reg text, for reading pieces of a hive on their own.
std::string wideHeader() {
    std::string text("\xFF\xFE");
    for (char c : std::string(kRegHeader) + "\r\n") text += std::string{c, '\0'};
    return text;
}

bool alongPath(const std::vector<std::string>& a, const std::vector<std::string>& b,
               std::size_t count) {
    for (std::size_t k = 0; k < count; ++k)
        if (!equalsFolded(a[k], b[k])) return false;
    return true;
}

// What of the appended sections reaches what scope reads: the key, the keys above it, and with
// all its values, the names of its sub-keys.
std::vector<Section> sectionsFor(const std::vector<Section>& sections, const Scope& scope) {
    const std::size_t n = scope.path.size();
    const std::size_t reach = n + (scope.values == Scope::Values::All ? 1 : 0);
    std::vector<Section> out;
    for (const Section& s : sections) {
        if (!alongPath(s.path, scope.path, std::min(s.path.size(), n))) continue;
        if (s.eraseKey) {
            if (s.path.size() <= reach) out.push_back(s);
            continue;
        }
        Section t;
        t.root = s.root;
        t.path.assign(s.path.begin(),
                      s.path.begin() + static_cast<std::ptrdiff_t>(std::min(s.path.size(), reach)));
        if (s.path.size() == n)
            for (const ValueOp& op : s.values)
                if (scope.values == Scope::Values::All ||
                    (scope.values == Scope::Values::One && equalsFolded(op.name, scope.value)))
                    t.values.push_back(op);
        out.push_back(std::move(t));
    }
    return out;
}

// The keys down to scope's key as the hive holds them now, with what scope reads of that key,
// through the index and the appended changes. kNoIndex when the index does not serve.
LONG readScope(IndexView& view, Root r, const Scope& scope, std::unique_ptr<Key>* out) {
    auto root = std::make_unique<Key>();
    root->name = rootName(r);
    auto apply = [&](const std::string& text, std::size_t depth) {
        try {
            std::vector<Section> sections = parseRegText(text, RegText::Hive);
            if (sections.size() != 1 || sections[0].root != r || sections[0].aliased ||
                sections[0].path.size() != depth)
                return false;
            applySections(*root, r, sections);
            return true;
        } catch (const ParseError&) {
            return false;
        }
    };
    std::string target;
    std::vector<std::size_t> prefixEnds; // target's length after each part
    for (std::size_t k = 0; k < scope.path.size(); ++k) {
        if (k) target += kJoin;
        target += fold(scope.path[k]);
        prefixEnds.push_back(target.size());
    }
    IndexLine found;
    std::string text = wideHeader();
    if (view.find(target, &found)) {
        if (scope.values == Scope::Values::All) {
            if (!view.readSpan(found.start, found.end, &text)) return kNoIndex;
        } else {
            // The [key] line, and the one value's lines only.
            if (!view.readSpan(found.start, found.headEnd, &text)) return kNoIndex;
            IndexLine value;
            if (scope.values == Scope::Values::One &&
                view.find(target + kValueMark + fold(scope.value), &value) &&
                !view.readSpan(value.start, value.end, &text))
                return kNoIndex;
        }
        if (view.damaged() || !apply(text, scope.path.size())) return kNoIndex;
        Key* key = root.get();
        for (const auto& part : scope.path)
            if (!(key = key->find(part))) return kNoIndex;
        // Its sub-keys' names: the lines of its children, which follow it.
        const std::string childPrefix = target.empty() ? std::string() : target + kJoin;
        for (std::size_t at = found.next;
             scope.values == Scope::Values::All && at < view.indexSize();) {
            IndexLine line;
            if (!view.parse(at, &line)) return kNoIndex;
            if (line.key.substr(0, childPrefix.size()) != childPrefix) break;
            if (line.key.find_first_of(std::string{kJoin, kValueMark}, childPrefix.size()) ==
                std::string_view::npos)
                key->child(line.stored);
            at = line.next;
        }
    } else {
        if (view.damaged()) return kNoIndex;
        // The deepest key above it that the hive holds, with the names it is stored with.
        for (std::size_t depth = scope.path.empty() ? 0 : scope.path.size() - 1; depth > 0;
             --depth) {
            if (!view.find(target.substr(0, prefixEnds[depth - 1]), &found)) {
                if (view.damaged()) return kNoIndex;
                continue;
            }
            if (!view.readSpan(found.start, found.headEnd, &text) || !apply(text, depth))
                return kNoIndex;
            break;
        }
    }
    if (view.tailSize() > 0) {
        std::string tail = wideHeader();
        if (!view.readSpan(view.baseEnd(), view.fileSize(), &tail)) return kNoIndex;
        try {
            std::vector<Section> sections = parseRegText(tail, RegText::Hive);
            for (const Section& s : sections)
                if (s.root != r || s.aliased) return kNoIndex;
            applySections(*root, r, sectionsFor(sections, scope));
        } catch (const ParseError&) {
            return kNoIndex;
        }
    }
    *out = std::move(root);
    return ERROR_SUCCESS;
}

// The sections that take a hive from before to after, two trees read for the same scope: keys
// gone, keys made (with their values), values set or gone.
std::vector<Section> changesBetween(const Key& before, const Key& after, Root r) {
    std::vector<Section> out;
    struct Item {
        const Key* before;
        const Key* after;
        std::vector<std::string> path;
    };
    std::vector<Item> work{{&before, &after, {}}};
    while (!work.empty()) {
        Item item = std::move(work.back());
        work.pop_back();
        Section s;
        s.root = r;
        s.path = item.path;
        if (!item.after) {
            s.eraseKey = true;
            out.push_back(std::move(s));
            continue;
        }
        const Key* was = item.before;
        for (const Value& v : item.after->values) {
            const Value* old = was ? was->findValue(v.name) : nullptr;
            if (!old || old->type != v.type || old->data != v.data || old->oddTail != v.oddTail)
                s.values.push_back(ValueOp{v.name, false, v.type, v.data, v.oddTail});
        }
        if (was)
            for (const Value& v : was->values)
                if (!item.after->findValue(v.name))
                    s.values.push_back(ValueOp{v.name, true, 0, {}, false});
        if ((!was && !item.path.empty()) || !s.values.empty()) out.push_back(std::move(s));
        for (const auto& [folded, child] : item.after->subkeys) {
            const Key* old = nullptr;
            if (was)
                if (auto it = was->subkeys.find(folded); it != was->subkeys.end())
                    old = it->second.get();
            std::vector<std::string> path = item.path;
            path.push_back(child->name);
            work.push_back({old, child.get(), std::move(path)});
        }
        if (was)
            for (const auto& [folded, child] : was->subkeys)
                if (!item.after->subkeys.count(folded)) {
                    std::vector<std::string> path = item.path;
                    path.push_back(child->name);
                    work.push_back({child.get(), nullptr, std::move(path)});
                }
    }
    return out;
}

// Whether a change of scope can be appended: the autostart entries follow the Run key's values,
// so a change that could take the Run key with it is written whole, where all of them are seen.
bool appendable(Root r, const Scope& scope) {
    if (r != Root::CurrentUser) return true;
    const std::size_t runDepth = std::size(kRunKey);
    const std::size_t n = std::min(scope.path.size(), runDepth);
    for (std::size_t k = 0; k < n; ++k)
        if (!equalsFolded(scope.path[k], kRunKey[k])) return true;
    if (scope.path.size() < runDepth) return false;
    return scope.path.size() > runDepth || scope.values != Scope::Values::None;
}

// Appends one block to the hive the view describes and syncs it; the index then names the
// longer file. A failed write is cut off again (and were that to fail too, the block lacks its
// end line and is not read).
LONG appendChange(Root r, const IndexView& view, const std::string& block, std::string* message,
                  Identity* written) {
    const std::string path = hivePath(r);
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !(identityOf(st) == view.identity())) {
        if (fd >= 0) ::close(fd);
        return kNoIndex;
    }
    const auto at = static_cast<off_t>(view.fileSize());
    std::size_t done = 0;
    bool ok = true;
    while (done < block.size()) {
        ssize_t n =
            ::pwrite(fd, block.data() + done, block.size() - done, at + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    int err = errno;
    if (ok && ::fsync(fd) != 0) ok = false, err = errno;
    if (!ok) {
        if (::ftruncate(fd, at) == 0) ::fsync(fd);
        ::close(fd);
        ::unlink(indexPath(r).c_str());
        *message =
            path + ": cannot write: " + std::strerror(err) + "; the previous content is kept";
        return ERROR_CANTWRITE;
    }
    ::fstat(fd, &st);
    ::close(fd);
    *written = identityOf(st);
    updateIndexHead(r, *written, view.baseEnd());
    return ERROR_SUCCESS;
}

// After this process appended block to the hive: a cached tree of the file just before takes the
// block as a reader of the file would take it, so that the next read does not read the whole hive
// again. The tree is changed in place when the cache alone holds it, else a copy is.
void rememberAppend(Root r, const Identity& before, const Identity& after,
                    const std::string& block) {
    std::lock_guard<std::mutex> g(cacheMutex);
    auto it = cache.find(hivePath(r));
    if (it == cache.end()) return;
    CacheEntry& e = it->second;
    if (!(e.id == before) || e.error != ERROR_SUCCESS || !e.tree || !e.warning.empty()) return;
    try {
        const std::vector<Section> sections = parseRegText(wideHeader() + block, RegText::Hive);
        std::shared_ptr<Key> tree = e.tree.use_count() == 1 ? std::const_pointer_cast<Key>(e.tree)
                                                            : std::shared_ptr<Key>(e.tree->clone());
        e.tree.reset();
        applySections(*tree, r, sections);
        e.tree = std::move(tree);
        e.id = after;
    } catch (const ParseError&) {
        cache.erase(it); // read from the file next time
    }
}

} // namespace

LONG readHiveKey(Root r, const std::vector<std::string>& path, std::shared_ptr<const Key>* out,
                 const std::string* valueName) {
    IndexView view;
    if (!view.open(r)) return kNoIndex;
    Scope scope{path, valueName ? Scope::Values::One : Scope::Values::All,
                valueName ? *valueName : std::string()};
    std::unique_ptr<Key> root;
    if (LONG rc = readScope(view, r, scope, &root); rc != ERROR_SUCCESS) return rc;
    const Key* key = root.get();
    for (const auto& part : path)
        if (!(key = key->find(part))) return ERROR_FILE_NOT_FOUND;
    *out = std::move(root);
    return ERROR_SUCCESS;
}

bool findKey(Root r, const std::vector<std::string>& path, std::vector<std::string>* stored) {
    const std::string file = hivePath(r);
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return false;
    std::shared_ptr<const Key> tree;
    {
        std::lock_guard<std::mutex> g(cacheMutex);
        auto it = cache.find(file);
        if (it != cache.end() && it->second.id == identityOf(st) &&
            it->second.error == ERROR_SUCCESS)
            tree = it->second.tree;
    }
    if (!tree) {
        IndexView view;
        std::unique_ptr<Key> keys;
        if (!view.open(r) ||
            readScope(view, r, Scope{path, Scope::Values::None, {}}, &keys) != ERROR_SUCCESS)
            return false;
        tree = std::move(keys);
    }
    stored->clear();
    const Key* key = tree.get();
    for (const auto& part : path) {
        if (!(key = key->find(part))) return false;
        stored->push_back(key->name);
    }
    return true;
}

void setDamageReports(bool on) {
    damageReports = on;
}

std::string hiveWarning(Root r) {
    std::lock_guard<std::mutex> g(cacheMutex);
    auto it = cache.find(hivePath(r));
    return it == cache.end() ? std::string() : it->second.warning;
}

std::string hivePath(Root r) {
    return registryDirectory() + "/" + baseName(r) + ".reg";
}

namespace {

// A change that a writer left cut short (killed, or the machine stopped, during its append) counts
// for no reader here, but a program given the file as it lies (regedit or reg import on Windows)
// would apply its complete lines: half a change. Once no writer holds the hive's lock (one that
// does may be that very append), the file is cut back to where the change began, as its writer
// cuts off a write that fails, so that every reader reads it the same way. A lock that is held is
// not waited for: its holder, or the next writer, writes the hive whole anyway.
bool cutOffUnfinishedChange(Root r, const std::string& path, const Identity& id, std::uint64_t at,
                            Identity* after) {
    const HiveLock lock(r, HiveLock::Wait::No);
    if (!lock.held()) return false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    struct stat st {};
    bool cut = false;
    // Only the very file that was read: a writer may have replaced it since.
    if (fd >= 0 && ::fstat(fd, &st) == 0 && identityOf(st) == id &&
        at < static_cast<std::uint64_t>(st.st_size) &&
        ::ftruncate(fd, static_cast<off_t>(at)) == 0 && ::fsync(fd) == 0 && ::fstat(fd, &st) == 0) {
        *after = identityOf(st);
        cut = true;
    }
    if (fd >= 0) ::close(fd);
    return cut;
}

} // namespace

LONG readHive(Root r, std::shared_ptr<const Key>* out, std::string* message) {
    const std::string path = hivePath(r);
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        std::lock_guard<std::mutex> g(cacheMutex);
        auto it = cache.find(path);
        if (it != cache.end() && it->second.id == identityOf(st)) {
            *out = it->second.tree;
            *message = it->second.message;
            return it->second.error;
        }
    }
    bool missing = false;
    Identity id;
    std::unique_ptr<Key> tree;
    std::string warning;
    std::optional<std::uint64_t> unfinished;
    LONG rc = loadFile(path, r, &missing, &id, &tree, message, &warning, &unfinished);
    // The tree read is the file's without that change: it is the file's once cut too.
    if (rc == ERROR_SUCCESS && unfinished) cutOffUnfinishedChange(r, path, id, *unfinished, &id);
    if (missing) {
        // Created under the lock so that two first users do not both write the defaults.
        HiveLock lock(r);
        rc = loadFile(path, r, &missing, &id, &tree, message);
        if (missing) {
            auto fresh = freshHive(r);
            std::string ignored;
            if (lock.held() && replaceFile(path, serialise(*fresh, r), 0600, &ignored))
                return readHive(r, out, message);
            *out = std::move(fresh); // an unwritable folder still answers the well-known values
            return ERROR_SUCCESS;
        }
    }
    if (rc != ERROR_SUCCESS && rc != ERROR_BADDB) return rc;
    std::shared_ptr<const Key> shared = std::move(tree);
    remember(path, id, shared, rc, rc == ERROR_BADDB ? *message : std::string(), warning);
    *out = shared;
    return rc;
}

namespace {

// A change of the whole hive, made on the file itself under the lock, before it is written.
struct Rewrite {
    Root root{};
    std::string path;
    bool write = false;             // false: the change changed nothing
    std::unique_ptr<Key> runBefore; // the HKCU Run key as it was, for the autostart entries
    std::shared_ptr<Key> after;
    std::vector<SectionSpan> spans; // of text, pointing into after
    std::string text;
    std::string temp; // the new file, once prepared
};

LONG prepareRewrite(Root r, const Change& change, Rewrite* w, std::string* message) {
    w->root = r;
    w->path = hivePath(r);
    bool missing = false;
    Identity id;
    std::unique_ptr<Key> before;
    std::string warning;
    // Always read the file itself here: only the locked read is sure to see the other writers.
    LONG rc = loadFile(w->path, r, &missing, &id, &before, message, &warning);
    if (rc == ERROR_BADDB) remember(w->path, id, nullptr, rc, *message);
    if (rc != ERROR_SUCCESS) return rc;
    if (missing) before = freshHive(r);
    // The change works on the tree just read, which nothing else holds; only the Run key is kept
    // as it was, for the autostart entries.
    if (const Key* run = runKey(before.get()); run && r == Root::CurrentUser)
        w->runBefore = run->clone();
    w->after = std::move(before);
    bool changed = false;
    rc = change(*w->after, &changed);
    if (rc != ERROR_SUCCESS) return rc;
    w->write = changed || missing;
    if (w->write) w->text = regFileText(*w->after, rootName(r), &w->spans);
    return ERROR_SUCCESS;
}

// Once the new file is the hive: its index, the cache and the autostart entries.
void finishRewrite(Rewrite& w) {
    // A change is durable once the hive is; the index is not synced to disk (it names the hive
    // file it describes, so one lost in a crash is not used).
    struct stat st {};
    if (::stat(w.path.c_str(), &st) == 0) {
        const std::string deep = deepKeyWarning(w.path, *w.after);
        // A hive with a key too deep is read whole, so that the warning is given.
        if (deep.empty())
            writeIndex(w.root, identityOf(st), w.spans);
        else
            ::unlink(indexPath(w.root).c_str());
        remember(w.path, identityOf(st), w.after, ERROR_SUCCESS, {}, deep);
    }
    if (w.root == Root::CurrentUser) syncRunEntries(w.runBefore.get(), runKey(w.after.get()));
}

// The change on the whole hive, written whole: under the lock, from the file itself.
LONG rewriteHive(Root r, const Change& change, std::string* message) {
    Rewrite w;
    if (LONG rc = prepareRewrite(r, change, &w, message); rc != ERROR_SUCCESS || !w.write)
        return rc;
    if (!replaceFile(w.path, w.text, 0600, message)) {
        ::unlink(indexPath(r).c_str());
        return ERROR_CANTWRITE;
    }
    finishRewrite(w);
    return ERROR_SUCCESS;
}

// Puts the prepared new files in place, in order, all or none. Before a hive is replaced while
// another is still to come, its file gets a second name (a hard link named like the writers' new
// files, so that one left behind is removed by the next writer); if a later rename fails, the
// hives already replaced are renamed back from those names, which are the very files they were.
//
// A crash between two renames leaves the hives before it changed and those after it as they were.
// Each hive on its own is whole (its old file or its new one, both complete on disk before the
// first rename), so nothing is torn or unreadable; and applying the same change again (an import:
// it only sets and deletes) gives what one application gives, so running it again completes it.
// The second names left behind are removed by the next writer of each hive.
int commitAll(const std::vector<Rewrite*>& ws, std::string* failedPath, std::string* notPutBack) {
    std::vector<std::pair<Rewrite*, std::string>> replaced; // with the old file's second name
    int error = 0;
    for (std::size_t k = 0; k < ws.size(); ++k) {
        Rewrite& w = *ws[k];
        std::string old;
        if (k + 1 < ws.size()) {
            old = w.path.substr(0, w.path.rfind('/') + 1) + platform::temporaryPrefix(w.path) +
                  "backup";
            ::unlink(old.c_str());
            if (::link(w.path.c_str(), old.c_str()) != 0) {
                if (errno != ENOENT) { // ENOENT: no hive yet, so none to put back
                    error = errno;
                    *failedPath = w.path;
                    break;
                }
                old.clear();
            }
        }
        error = platform::commitFile(w.temp, w.path, true);
        w.temp.clear();
        if (error) {
            *failedPath = w.path;
            if (!old.empty()) ::unlink(old.c_str());
            break;
        }
        replaced.emplace_back(&w, old);
    }
    for (Rewrite* w : ws)
        if (!w->temp.empty()) {
            ::unlink(w->temp.c_str());
            w->temp.clear();
        }
    for (auto& [w, old] : replaced) {
        if (!error) {
            if (!old.empty()) ::unlink(old.c_str());
            continue;
        }
        // Neither is to be expected once a rename in the same folder worked; should it fail,
        // the message says which hive kept the change.
        const bool back = old.empty() ? ::unlink(w->path.c_str()) == 0
                                      : platform::commitFile(old, w->path, true) == 0;
        if (!back) *notPutBack += (notPutBack->empty() ? "" : ", ") + w->path;
    }
    return error;
}

} // namespace

LONG modifyHives(const std::vector<Root>& roots, const HivesChange& change, std::string* message) {
    // One order for every writer of several hives, so that two of them never wait on each other.
    std::vector<Root> order = roots;
    std::sort(order.begin(), order.end());
    order.erase(std::unique(order.begin(), order.end()), order.end());
    std::vector<std::unique_ptr<HiveLock>> locks;
    for (Root r : order) {
        locks.push_back(std::make_unique<HiveLock>(r));
        if (!locks.back()->held()) {
            *message = registryDirectory() + "/." + baseName(r) +
                       ".lock: cannot take the lock; no hive was changed";
            return ERROR_CANTWRITE;
        }
    }
    std::vector<Rewrite> ws(order.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        const Root r = order[k];
        removeStaleTemporaries(hivePath(r));
        removeStaleTemporaries(indexPath(r));
        LONG rc = prepareRewrite(
            r, [&](Key& root, bool* changed) { return change(r, root, changed); }, &ws[k], message);
        if (rc != ERROR_SUCCESS) return rc;
    }
    // Every new file complete on disk before the first is put in place.
    std::vector<Rewrite*> writing;
    int error = 0;
    std::string failed, notPutBack;
    for (Rewrite& w : ws) {
        if (!w.write) continue;
        writing.push_back(&w);
        error = platform::prepareFile(w.path, w.text, {0600, {}, true}, &w.temp);
        if (error) {
            failed = w.path;
            break;
        }
    }
    if (!error) error = commitAll(writing, &failed, &notPutBack);
    if (error) {
        for (Rewrite* w : writing)
            if (!w->temp.empty()) ::unlink(w->temp.c_str());
        *message = failed + ": cannot write: " + std::strerror(error) +
                   (notPutBack.empty() ? "; no hive was changed"
                                       : "; changed all the same: " + notPutBack);
        return ERROR_CANTWRITE;
    }
    for (Rewrite* w : writing) finishRewrite(*w);
    return ERROR_SUCCESS;
}

LONG modifyHive(Root r, const Change& change, std::string* message, const Scope* scope) {
    const std::string path = hivePath(r);
    HiveLock lock(r);
    if (!lock.held()) {
        *message = registryDirectory() + ": cannot create the registry folder or its lock file";
        return ERROR_CANTWRITE;
    }
    removeStaleTemporaries(path);
    removeStaleTemporaries(indexPath(r));
    IndexView view;
    std::unique_ptr<Key> before;
    if (scope && appendable(r, *scope) && view.open(r) &&
        view.tailSize() < tailLimit(view.baseEnd()) &&
        readScope(view, r, *scope, &before) == ERROR_SUCCESS) {
        std::unique_ptr<Key> after = before->clone();
        bool changed = false;
        LONG rc = change(*after, &changed);
        if (rc != ERROR_SUCCESS || !changed) return rc;
        const std::vector<Section> sections = changesBetween(*before, *after, r);
        if (sections.empty()) {
            // Nothing to write; an autostart entry the user removed still comes back.
            if (r == Root::CurrentUser) syncRunEntries(runKey(before.get()), runKey(after.get()));
            return ERROR_SUCCESS;
        }
        const std::string block = changeText(sections, r);
        if (view.tailSize() + block.size() <= tailLimit(view.baseEnd())) {
            Identity written;
            rc = appendChange(r, view, block, message, &written);
            if (rc == ERROR_SUCCESS) rememberAppend(r, view.identity(), written, block);
            if (rc == ERROR_SUCCESS && r == Root::CurrentUser)
                syncRunEntries(runKey(before.get()), runKey(after.get()));
            if (rc != kNoIndex) return rc;
        }
        // Too much to append (or the file is not the one the index describes): the same change,
        // written whole.
        return rewriteHive(
            r,
            [&](Key& root, bool* written) {
                applySections(root, r, sections);
                *written = true;
                return ERROR_SUCCESS;
            },
            message);
    }
    return rewriteHive(r, change, message);
}

} // namespace registry::detail
