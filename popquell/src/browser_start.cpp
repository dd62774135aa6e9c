// SPDX-License-Identifier: MIT
#include "popquell/browser_start.h"

#include "browser/launch.h"

#include <QTimer>

#include <cerrno>
#include <csignal>
#include <thread>
#include <sys/wait.h>

namespace popquell {

namespace {

using Clock = std::chrono::steady_clock;

std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

std::string seconds(std::chrono::milliseconds d) {
    const auto s = (d.count() + 999) / 1000;
    return std::to_string(s) + (s == 1 ? " second" : " seconds");
}

// Where a browser reached by its port was looked for, in the words of the command line.
std::string portPlace(const browser::Location& where) {
    if (!where.webSocketUrl.empty()) return "at " + where.webSocketUrl;
    if (where.port != 0) return "on port " + std::to_string(where.port);
    return "for the profile " +
           quoted(where.profileDir.empty() ? browser::defaultProfileDir() : where.profileDir);
}

} // namespace

struct BrowserStarter::Follow {
    QTimer* timer = new QTimer; // deleted later: a word said from its tick may end the follow
    ~Follow() { timer->deleteLater(); }
    Done done;
    Clock::time_point since;
    bool pipe = true;
};

BrowserStarter::BrowserStarter(browser::Chromium& layer, BrowserReach reach,
                               std::chrono::milliseconds patience)
    : layer_(layer), reach_(std::move(reach)), patience_(patience) {}

BrowserStarter::~BrowserStarter() = default;

bool BrowserStarter::reap(int* status) {
    if (own_ <= 0) return false;
    pid_t r;
    while ((r = ::waitpid(own_, status, WNOHANG)) < 0 && errno == EINTR) {}
    if (r == 0) return false;
    // Ended (or, should someone else have reaped it, gone all the same).
    own_ = -1;
    return true;
}

bool BrowserStarter::ownBrowserRuns() {
    int status = 0;
    reap(&status);
    return own_ > 0;
}

void BrowserStarter::start(const std::vector<std::string>& arguments, Done done) {
    if (follow_) {
        done("A browser start is still under way: Popquell waits for that browser to answer.");
        return;
    }
    std::string error;
    const std::string failed = "Popquell could not start the browser: ";
    // A browser reached through its port, or the protected one running: a plain start hands the
    // pages over to it (the same profile), and nothing else starts.
    const bool plain = !reach_.pipe || layer_.connected();
    if (plain) {
        if (!browser::launchPlain(reach_.program, arguments, &error)) {
            done(failed + error + ".");
            return;
        }
        // The protected browser takes the pages; a port reached gets its say below.
        if (reach_.pipe) {
            done({});
            return;
        }
    } else {
        ownBrowserRuns(); // reaps the browser of a previous start that has ended
        const auto ends = browser::launchWithPipe(reach_.program, arguments, &error);
        if (!ends) {
            done(failed + error + ".");
            return;
        }
        own_ = ends->pid;
        layer_.usePipe(ends->readFd, ends->writeFd);
    }
    follow_ = std::make_unique<Follow>();
    follow_->done = std::move(done);
    follow_->since = Clock::now();
    follow_->pipe = !plain;
    follow_->timer->setInterval(100);
    QObject::connect(follow_->timer, &QTimer::timeout, follow_->timer, [this] { follow(); });
    follow_->timer->start();
}

void BrowserStarter::follow() {
    int status = 0;
    if (follow_->pipe && reap(&status)) {
        std::string how = "it ended at once";
        if (WIFEXITED(status))
            how += " (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
        else if (WIFSIGNALED(status))
            how += " (signal " + std::to_string(WTERMSIG(status)) + ")";
        finish("The browser " + quoted(reach_.program) + " was started, but " + how +
               ". Popquell watches no browser; to start it again, use \"Start browser\".");
        return;
    }
    if (layer_.connected()) {
        finish({});
        return;
    }
    if (Clock::now() - follow_->since < patience_) return;
    if (follow_->pipe) {
        // Left running, it would be a browser without popup blocking that looks protected, and
        // nothing would watch it until popquell ends: it is ended now, while the user is told.
        endOwnBrowser(std::chrono::milliseconds(0));
        finish("The browser " + quoted(reach_.program) + " was started, but it did not answer on " +
               "its DevTools pipe within " + seconds(patience_) +
               ", so Popquell ended it. To start it again, use \"Start browser\".");
    } else
        finish("The browser " + quoted(reach_.program) + " was started, but no DevTools port " +
               "answered " + portPlace(reach_.where) + " within " + seconds(patience_) +
               ". Popquell cannot see that browser, and its popups are not stopped.");
}

void BrowserStarter::finish(const std::string& failure) {
    // The follower goes before the word is said: the word may open a box with its own loop.
    const std::unique_ptr<Follow> done = std::move(follow_);
    done->timer->stop();
    done->done(failure);
}

void BrowserStarter::endOwnBrowser(std::chrono::milliseconds grace) {
    if (follow_) follow_->timer->stop();
    if (!ownBrowserRuns()) return;
    const auto waitGone = [this](std::chrono::milliseconds limit) {
        const auto until = Clock::now() + limit;
        while (ownBrowserRuns() && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return !ownBrowserRuns();
    };
    // Its own close first: the browser ends as when its last window is closed.
    try {
        if (layer_.connected()) layer_.command(QStringLiteral("Browser.close"));
    } catch (const browser::Error&) {
        // The pipe went as the browser went, before it answered.
    }
    if (waitGone(grace)) return;
    ::kill(own_, SIGTERM);
    if (waitGone(std::chrono::seconds(5))) return;
    ::kill(own_, SIGKILL);
    waitGone(std::chrono::seconds(5));
}

} // namespace popquell
