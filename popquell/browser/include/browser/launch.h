// SPDX-License-Identifier: MIT
// Starting the browser with its DevTools on a pipe only the starting program holds, instead of
// a port every process on the machine can reach.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace browser {

struct PipeEnds {
    int readFd = -1;  // the browser's answers and events
    int writeFd = -1; // the commands for the browser
    pid_t pid = -1;   // the browser, a child of this program in a session of its own
};

// Starts `program` with --remote-debugging-pipe and the given arguments (the user's own: pages
// to open, a profile, ...), its DevTools reading from our writeFd and writing to our readFd. The
// browser is this program's child: the caller follows it (and reaps it) through its id. Nothing,
// and the reason in error (in words for the user), when it could not be started.
std::optional<PipeEnds> launchWithPipe(const std::string& program,
                                       const std::vector<std::string>& arguments,
                                       std::string* error = nullptr);

// Starts `program` with the arguments and no DevTools at all: a browser already running with
// the same profile takes them over (opens the pages in itself) and this start ends.
bool launchPlain(const std::string& program, const std::vector<std::string>& arguments,
                 std::string* error = nullptr);

} // namespace browser
