// SPDX-License-Identifier: MIT
// popquell's entry point: the windowed program in the notification area, or with --headless
// both filters without windows or tray, logging each stop on stdout.
#include "mainwindow.h"
#include "popquell/session.h"

#include "browser/chromium.h"
#include "system/keys.h"
#include "system/sound.h"

#include "ui/qtuiservices.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QLockFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTimer>

#include <memory>

#include <csignal>
#include <functional>
#include <string>
#include <cstdio>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

namespace {

class SystemKeys final : public popquell::KeyState {
public:
    std::uint16_t GetAsyncKeyState(int virtualKey) override {
        return sys::GetAsyncKeyState(virtualKey);
    }
};

class SystemSound final : public popquell::Sound {
public:
    void sndPlaySoundA(const std::string& path, unsigned flags) override {
        sys::sndPlaySoundA(path.c_str(), flags);
    }
};

// Without windows: the stops go to stdout, questions are answered No.
class LogUi final : public popquell::Ui {
public:
    bool askYesNo(const std::string&) override { return false; }
    void stopped(Stop how, const std::string& url) override {
        std::printf("%s %s\n", how == Stop::Blocked ? "blocked" : "closed", url.c_str());
        std::fflush(stdout);
    }
};

int signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT end the run through the event loop, so the exit sequence runs on the main
// thread like any other close.
bool onTermination(QObject* context, std::function<void()> end) {
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) {
        std::perror("popquell: socketpair");
        return false;
    }
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [end = std::move(end)] {
        char byte = 0;
        [[maybe_unused]] const ssize_t n = read(signalPipe[0], &byte, 1);
        // A second request to end finds everything saved by the first: nothing holds it up.
        static bool asked = false;
        if (asked) std::_Exit(0);
        asked = true;
        end();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    return true;
}

popquell::ProgramPlace programPlace() {
    const QString dir = QCoreApplication::applicationDirPath();
    return {std::filesystem::path(dir.toStdString()),
            QCoreApplication::applicationFilePath().toStdString()};
}

int runWindowed(const browser::Location& where) {
    QApplication::setQuitOnLastWindowClosed(false);
    // One running copy per user: the lock lives in the user's runtime folder.
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) runtime = QDir::tempPath();
    QLockFile lock(QDir(runtime).filePath(QStringLiteral("popquell.lock")));
    lock.setStaleLockTime(0);
    const bool anotherCopy = !lock.tryLock(0);

    browser::Chromium windows(where);
    SystemKeys keys;
    SystemSound sound;
    popquell::Settings settings;
    ui::QtUiServices services;
    popquell::gui::NoPopUp main({programPlace(), windows, keys, sound, settings, services,
                                 QSystemTrayIcon::isSystemTrayAvailable(), anotherCopy});
    QObject::connect(&main, &popquell::gui::NoPopUp::ended, &main,
                     [] { QCoreApplication::quit(); });
    // Logging out ends the program as "Exit" does.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, &main,
                     [&main] { main.closeForGood(); });
    if (!onTermination(&main, [&main] { main.closeForGood(); })) return 1;
    // The start may show message boxes, and an end requested meanwhile (a signal, logging out)
    // ends it: the event loop is then never entered.
    if (!main.start() || main.hasEnded()) return 0;
    if (!main.isVisible() && main.isEnabled()) main.show();
    QCoreApplication::exec();
    main.closeForGood();
    return 0;
}

int runHeadless(const browser::Location& where) {
    const popquell::ProgramPlace place = programPlace();
    browser::Chromium windows(where);
    SystemKeys keys;
    SystemSound sound;
    LogUi ui;
    popquell::Settings settings;
    popquell::Session session(place, windows, keys, sound, ui, settings);
    // Without a window there is no agreement to show: a first start turns no option on and stays
    // a first start for the windowed program.
    session.startUp(false);
    for (const std::string& note : session.unreadable())
        std::fprintf(stderr, "popquell: %s\n", note.c_str());

    QTimer timer;
    timer.setInterval(popquell::kSweepIntervalMs);
    QObject::connect(&timer, &QTimer::timeout, &timer, [&session] { session.filter.sweep(); });
    timer.start();

    QObject context;
    if (!onTermination(&context, [] { QCoreApplication::quit(); })) return 1;

    QCoreApplication::exec();
    timer.stop();

    const auto saved = session.exitSequence();
    if (!saved.whitelistSaved && !session.kept(popquell::kWhitelistFile))
        std::fprintf(stderr, "popquell: could not write %s; the previous file is kept\n",
                     session.file(popquell::kWhitelistFile).c_str());
    if (!saved.countersSaved && !session.kept(popquell::kCountersFile))
        std::fprintf(stderr, "popquell: could not write %s; the previous file is kept\n",
                     session.file(popquell::kCountersFile).c_str());
    if (!saved.settingsSaved) std::fprintf(stderr, "popquell: could not write the settings\n");
    if (!saved.runEntrySet)
        std::fprintf(stderr, "popquell: could not change the start-at-log-on entry\n");
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    // Without --headless the program needs the widgets' application, and with it a display;
    // look before making one. Asking for help needs none.
    bool headlessRun = false;
    bool help = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        headlessRun = headlessRun || arg == "--headless";
        help = help || arg == "--help" || arg == "-h" || arg == "-?" || arg == "--help-all";
    }
    if (!headlessRun && !help && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "popquell: no display to show its windows on; run it on the desktop, "
                             "or with --headless\n");
        return 1;
    }
    std::unique_ptr<QCoreApplication> app = headlessRun || help
                                                ? std::make_unique<QCoreApplication>(argc, argv)
                                                : std::make_unique<QApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("popquell"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stops the popups of pages in Chromium."));
    parser.addHelpOption();
    const QCommandLineOption headless(QStringLiteral("headless"),
                                      QStringLiteral("Run the filters without windows or tray."));
    const QCommandLineOption browserUrl(QStringLiteral("browser"),
                                        QStringLiteral("The browser's DevTools WebSocket address."),
                                        QStringLiteral("ws://…"));
    const QCommandLineOption browserPort(QStringLiteral("browser-port"),
                                         QStringLiteral("The browser's DevTools port on loopback."),
                                         QStringLiteral("N"));
    const QCommandLineOption profile(
        QStringLiteral("profile"),
        QStringLiteral("The browser's user-data folder (default ~/.config/chromium)."),
        QStringLiteral("DIR"));
    parser.addOptions({headless, browserUrl, browserPort, profile});
    parser.process(*app);

    browser::Location where;
    if (parser.isSet(browserUrl)) {
        where.webSocketUrl = parser.value(browserUrl).toStdString();
        if (where.webSocketUrl.rfind("ws://", 0) != 0) {
            std::fprintf(stderr, "popquell: --browser takes a ws:// address, not \"%s\"\n",
                         where.webSocketUrl.c_str());
            return 2;
        }
    }
    if (parser.isSet(browserPort)) {
        bool ok = false;
        where.port = parser.value(browserPort).toInt(&ok);
        if (!ok || where.port < 1 || where.port > 65535) {
            std::fprintf(stderr,
                         "popquell: --browser-port takes a port from 1 to 65535, not \"%s\"\n",
                         qPrintable(parser.value(browserPort)));
            return 2;
        }
    }
    if (parser.isSet(profile)) where.profileDir = parser.value(profile).toStdString();

    return parser.isSet(headless) ? runHeadless(where) : runWindowed(where);
}
