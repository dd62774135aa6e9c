// SPDX-License-Identifier: MIT
#include "system/atomic_file.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

std::string temporaryPrefix(const std::string& path) {
    return "." + path.substr(path.rfind('/') + 1) + ".";
}

namespace {

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

int prepareFile(const std::string& path, std::string_view text, const AtomicWrite& how,
                std::string* temp) {
    const std::string prefix = how.tempPrefix.empty() ? temporaryPrefix(path) : how.tempPrefix;
    std::string name = folderOf(path) + "/" + prefix + "XXXXXX";
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return errno;
    int error = ::fchmod(fd, how.mode) == 0 ? 0 : errno;
    std::size_t done = 0;
    while (!error && done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // A full disk may only show when the data is flushed.
    if (!error && how.durable && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && !error) error = errno;
    if (error) {
        ::unlink(name.c_str());
        return error;
    }
    *temp = std::move(name);
    return 0;
}

int commitFile(const std::string& temp, const std::string& path, bool durable) {
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return error;
    }
    if (durable) {
        // The rename itself reaches the disk with the folder.
        if (int d = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); d >= 0) {
            ::fsync(d);
            ::close(d);
        }
    }
    return 0;
}

int writeFileAtomically(const std::string& path, std::string_view text, const AtomicWrite& how) {
    std::string temp;
    if (int error = prepareFile(path, text, how, &temp)) return error;
    return commitFile(temp, path, how.durable);
}

} // namespace platform
