// SPDX-License-Identifier: MIT
// Starting the browser popquell protects, following the start until the browser answers (so a
// start that failed is told, with what failed), and ending, when popquell ends, the browser it
// started itself. A browser the user started is never touched.
#pragma once

#include "browser/chromium.h"
#include "browser/endpoint.h"

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace popquell {

// How the browser is reached: through a pipe to a browser this program starts (nobody else can
// use it), or through a DevTools port or socket given on the command line (any local process can).
struct BrowserReach {
    bool pipe = true;
    browser::Location where;
    std::string program = "chromium";
};

class BrowserStarter {
public:
    // What failed, in a sentence for the user; empty when the browser answers.
    using Done = std::function<void(const std::string& failure)>;

    // The layer must be the one the filters watch the browser through, and outlive this object.
    // patience: how long a started browser has to answer.
    BrowserStarter(browser::Chromium& layer, BrowserReach reach,
                   std::chrono::milliseconds patience = std::chrono::seconds(30));
    ~BrowserStarter();
    BrowserStarter(const BrowserStarter&) = delete;
    BrowserStarter& operator=(const BrowserStarter&) = delete;

    // Starts the browser with the user's arguments: through a new pipe when none is connected,
    // else as a plain start that hands the arguments (the pages) to the running browser. done is
    // called once, from the event loop or at once, when the browser answers or the start failed.
    // A start asked for while one is followed is told to wait.
    void start(const std::vector<std::string>& arguments, Done done);

    // Whether the browser this program started through its pipe still runs.
    bool ownBrowserRuns();
    // Closes the browser this program started, as its own close would (so it keeps its session),
    // and ends it when it does not go within the time given. Nothing for a browser it did not
    // start. Waits, without the event loop, until it is gone.
    void endOwnBrowser(std::chrono::milliseconds grace = std::chrono::seconds(10));
    // The user keeps the browser this program started: endOwnBrowser leaves it running.
    void keepOwnBrowser() { own_ = -1; }

    const BrowserReach& reach() const { return reach_; }

private:
    void follow();
    void finish(const std::string& failure);
    bool reap(int* status);

    browser::Chromium& layer_;
    BrowserReach reach_;
    std::chrono::milliseconds patience_;
    pid_t own_ = -1; // the browser started through the pipe, until it is reaped
    struct Follow;
    std::unique_ptr<Follow> follow_;
};

} // namespace popquell
