// SPDX-License-Identifier: MIT
#include "vexsetup/files.h"

#include "system/atomic_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vexsetup {

namespace {

std::string FolderOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// 0 when everything was written, else the errno (a write that takes nothing counts as a full disk).
int WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return ENOSPC;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

} // namespace

bool SetNormalAttributes(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return ::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0;
}

mode_t InstalledMode(const std::string& name) {
    const std::string suffix = ".exe";
    bool program = name.size() >= suffix.size() &&
                   std::equal(suffix.rbegin(), suffix.rend(), name.rbegin(), [](char a, char b) {
                       return a == std::tolower(static_cast<unsigned char>(b));
                   });
    return program ? kProgramMode : kDocumentMode;
}

int CopyFileOver(const std::string& source, const std::string& target, mode_t mode,
                 const CopiedPiece& piece) {
    int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return errno;
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(in);
        return error ? error : EINVAL;
    }
    std::string temp = FolderOf(target) + "/" + kPartialCopyPrefix + "XXXXXX";
    int out = ::mkostemp(temp.data(), O_CLOEXEC);
    if (out < 0) {
        int error = errno;
        ::close(in);
        return error;
    }
    int error = 0;
    char buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        if (n <= 0) break;
        error = WriteAll(out, buffer, static_cast<std::size_t>(n));
        if (error) break;
        if (piece && !piece(static_cast<std::size_t>(n))) {
            error = ECANCELED;
            break;
        }
    }
    if (!error && ::fchmod(out, mode) != 0) error = errno;
    // A full disk may only show when the data is flushed.
    if (!error && ::fsync(out) != 0) error = errno;
    if (::close(out) != 0 && !error) error = errno;
    ::close(in);
    if (!error && ::rename(temp.c_str(), target.c_str()) != 0) error = errno;
    if (error) ::unlink(temp.c_str());
    return error;
}

int WriteFileOver(const std::string& target, const std::string& text, mode_t mode) {
    return platform::writeFileAtomically(target, text, {mode, kPartialCopyPrefix, true});
}

int CopyProductFile(const std::string& source, const std::string& target, mode_t mode,
                    const CopiedPiece& piece) {
    SetNormalAttributes(target);
    struct stat st {};
    if (::lstat(source.c_str(), &st) != 0) return 0;
    // Already in place as a second name of the same file (a hard link): nothing to copy, and deleting
    // the source later keeps it. A symbolic link to the source is replaced by a real copy.
    struct stat existing {};
    if (::lstat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
        existing.st_dev == st.st_dev && existing.st_ino == st.st_ino)
        return ::chmod(target.c_str(), mode) == 0 ? 0 : errno;
    return CopyFileOver(source, target, mode, piece);
}

void RemovePartialCopies(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const std::string prefix = kPartialCopyPrefix;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        struct stat st {};
        const std::string path = folder + "/" + name;
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
    }
    ::closedir(dir);
}

void DeleteFileQuietly(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) ::unlink(path.c_str());
}

} // namespace vexsetup
