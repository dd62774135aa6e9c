// SPDX-License-Identifier: MIT
// Writing a file the user named (reg export): the name may be a link, a read-only file, a FIFO or
// a device, and each must come out as a command that writes to a path leaves it.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "store.h"

namespace registry::detail {

namespace {

std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The path a chain of symbolic links ends at (which need not exist yet, as a shell's > would
// create it). Fails with ELOOP on a cycle.
bool followLinks(std::string path, std::string* out) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            *out = path;
            return true;
        }
        std::vector<char> buf(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
        ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
        if (n < 0) return false;
        std::string target(buf.data(), static_cast<std::size_t>(n));
        path = !target.empty() && target.front() == '/' ? target : directoryOf(path) + "/" + target;
    }
    errno = ELOOP;
    return false;
}

// The new file of a replacement is named .NAME.XXXXXX and locked by its writer while it lives;
// one that is not locked belongs to an export that was killed before it could finish.
void removeDeadExports(const std::string& dir, const std::string& prefix) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    while (const dirent* e = ::readdir(d)) {
        std::string_view name = e->d_name;
        if (name.size() != prefix.size() + 6 || name.substr(0, prefix.size()) != prefix) continue;
        int fd = ::openat(::dirfd(d), e->d_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat st {};
        char head[2] = {};
        // Only a regular file that starts as every export does, and whose writer is gone.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() &&
            (st.st_size == 0 ||
             (::pread(fd, head, 2, 0) == 2 && head[0] == '\xFF' && head[1] == '\xFE')) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(::dirfd(d), e->d_name, 0);
        ::close(fd);
    }
    ::closedir(d);
}

// A new file beside path that vanishes if this process dies before it is renamed into place:
// an unnamed file (O_TMPFILE) given its name only at the end, else a named one under a lock.
class NewFile {
public:
    NewFile(const std::string& dir, const std::string& prefix, mode_t mode)
        : dir_(dir), prefix_(prefix) {
        fd_ = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (fd_ >= 0) {
            unnamed_ = true;
        } else {
            std::string tmpl = dir + "/" + prefix + "XXXXXX";
            std::vector<char> name(tmpl.begin(), tmpl.end());
            name.push_back(0);
            fd_ = ::mkstemp(name.data());
            if (fd_ >= 0) name_ = name.data();
        }
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~NewFile() {
        if (!name_.empty()) ::unlink(name_.c_str());
        if (fd_ >= 0) ::close(fd_);
    }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    int fd() const { return fd_; }

    // Gives the file its final name, replacing what is there.
    bool renameTo(const std::string& path) {
        if (unnamed_) {
            // linkat cannot replace, so the file gets a locked temporary name for a moment.
            for (int attempt = 0; attempt < 100 && name_.empty(); ++attempt) {
                char suffix[8];
                std::snprintf(
                    suffix, sizeof suffix, "%06x",
                    static_cast<unsigned>((::getpid() * 2654435761u + attempt) & 0xFFFFFF));
                std::string candidate = dir_ + "/" + prefix_ + suffix;
                std::string self = "/proc/self/fd/" + std::to_string(fd_);
                if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(),
                             AT_SYMLINK_FOLLOW) == 0)
                    name_ = candidate;
                else if (errno != EEXIST)
                    return false;
            }
            if (name_.empty()) return false;
        }
        if (::rename(name_.c_str(), path.c_str()) != 0) return false;
        name_.clear();
        return true;
    }

private:
    std::string dir_, prefix_, name_;
    int fd_ = -1;
    bool unnamed_ = false;
};

} // namespace

bool writeUserFile(const std::string& requested, const std::string& text, std::string* message) {
    auto failed = [&](const std::string& what, int err) {
        *message = requested + ": " + what + ": " + std::strerror(err);
        return false;
    };
    std::string path;
    if (!followLinks(requested, &path)) return failed("cannot follow the link", errno);
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) return failed("cannot write", errno);
    if (exists && !S_ISREG(st.st_mode)) {
        // A FIFO or a character device is written to, as a shell's > would; a directory, a
        // block device or a socket is no file to export into.
        if (!S_ISFIFO(st.st_mode) && !S_ISCHR(st.st_mode))
            return failed("cannot write", S_ISDIR(st.st_mode)   ? EISDIR
                                          : S_ISBLK(st.st_mode) ? ENOTSUP
                                                                : EINVAL);
        int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) return failed("cannot write", errno);
        bool ok = writeAll(fd, text);
        int err = errno;
        if (::close(fd) != 0 && ok) ok = false, err = errno;
        return ok || failed("cannot write", err);
    }
    // Windows refuses to overwrite a read-only file, even for an administrator; so does this.
    if (exists && (st.st_mode & 0222) == 0) return failed("cannot write", EACCES);
    if (exists && ::access(path.c_str(), W_OK) != 0) return failed("cannot write", errno);
    const std::string dir = directoryOf(path);
    const std::string prefix = "." + baseOf(path) + ".";
    removeDeadExports(dir, prefix);
    // A file with other names (hard links) is rewritten in place, so that every name still shows
    // it; its space is reserved first so that a full disk fails before the old text is touched.
    // A directory that takes no new file gets the same treatment.
    if (exists && (st.st_nlink > 1 || ::access(dir.c_str(), W_OK) != 0)) {
        int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) return failed("cannot write", errno);
        int err = 0;
        if (!text.empty() && (err = ::posix_fallocate(fd, 0, static_cast<off_t>(text.size()))) &&
            err != EOPNOTSUPP && err != EINVAL) {
            ::close(fd);
            return failed("cannot write, the file is kept", err);
        }
        bool ok = writeAll(fd, text) && ::ftruncate(fd, static_cast<off_t>(text.size())) == 0 &&
                  ::fsync(fd) == 0;
        err = errno;
        if (::close(fd) != 0 && ok) ok = false, err = errno;
        return ok || failed("cannot write", err);
    }
    // Otherwise a new file replaces the old one only when complete, with the old one's owner and
    // permissions (a file kept private stays private).
    const mode_t mask = ::umask(0);
    ::umask(mask);
    NewFile file(dir, prefix, 0666 & ~mask);
    if (file.fd() < 0) return failed("cannot create a new file", errno);
    if (exists) {
        if (::fchown(file.fd(), st.st_uid, st.st_gid) != 0)
            (void)::fchown(file.fd(), -1, st.st_gid);
        ::fchmod(file.fd(), st.st_mode & 07777);
    } else {
        ::fchmod(file.fd(), 0666 & ~mask);
    }
    if (!writeAll(file.fd(), text) || ::fsync(file.fd()) != 0 || !file.renameTo(path))
        return failed("cannot write, the previous file is kept", errno);
    if (int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); d >= 0) {
        ::fsync(d);
        ::close(d);
    }
    return true;
}

} // namespace registry::detail
