// SPDX-License-Identifier: MIT
#include "vexsetup/files.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace vexsetup {

namespace fs = std::filesystem;

namespace {

std::string FolderOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool SetNormalAttributes(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return ::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0;
}

bool CopyFileOver(const std::string& source, const std::string& target) {
    int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return false;
    }
    std::string temp = FolderOf(target) + "/.vexsetup-XXXXXX";
    int out = ::mkostemp(temp.data(), O_CLOEXEC);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    char buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        if (!WriteAll(out, buffer, static_cast<std::size_t>(n))) {
            ok = false;
            break;
        }
    }
    ok = ok && ::fchmod(out, st.st_mode & 07777) == 0;
    ok = ::close(out) == 0 && ok;
    ::close(in);
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

bool MoveProductFile(const std::string& source, const std::string& target) {
    SetNormalAttributes(target);
    struct stat st {};
    if (::lstat(source.c_str(), &st) != 0) {
        DeleteFileQuietly(target);
        return true;
    }
    // The same file under two names (a folder reached twice): copying and deleting would lose it.
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0 && existing.st_dev == st.st_dev && existing.st_ino == st.st_ino)
        return true;
    if (!CopyFileOver(source, target)) return false;
    DeleteFileQuietly(source);
    return true;
}

void CreateShortcut(const std::string& link, const std::string& target) {
    // Made under a temporary name and renamed, so an existing file of the link's name is replaced
    // in one step and never left half-made.
    std::string temp = FolderOf(link) + "/.vexsetup-link-" + std::to_string(::getpid());
    std::error_code ignored;
    fs::remove(temp, ignored);
    fs::create_symlink(target, temp);
    std::error_code ec;
    fs::rename(temp, link, ec);
    if (ec) {
        fs::remove(temp, ignored);
        throw fs::filesystem_error("cannot create the shortcut", link, ec);
    }
}

void DeleteFileQuietly(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) ::unlink(path.c_str());
}

}  // namespace vexsetup
