// SPDX-License-Identifier: MIT
// popquell's entry point: the windowed program in the notification area, or with --headless
// both filters without windows or tray, logging each stop on stdout.
#include "mainwindow.h"
#include "popquell/browser_start.h"
#include "popquell/session.h"

#include "browser/chromium.h"
#include "browser/launch.h"
#include "system/keys.h"
#include "system/sound.h"

#include "ui/qtuiservices.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QSaveFile>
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

// The command line's word on the browser: how it is reached, and a start asked for at once.
struct BrowserReach : popquell::BrowserReach {
    std::vector<std::string> startArguments; // the user's, for a browser started at once
    bool startNow = false;
};

QString connectionNote(const BrowserReach& reach) {
    if (reach.pipe)
        return QStringLiteral("Popquell protects the browser it starts (\"Start browser\" in the "
                              "tray menu, or \"Chromium with popup blocking\") through a pipe only "
                              "Popquell holds: no other program can reach the browser through it.");
    return QStringLiteral("Popquell reaches the browser through its DevTools port. While the "
                          "browser listens there, any program of any user on this computer can "
                          "drive it: read its pages and cookies and run scripts in them.");
}

// The launcher "Chromium with popup blocking" in the user's applications menu: it starts the
// browser through the running popquell (or starts popquell first). Written only when it differs.
void installLauncher(const QString& program) {
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty()) data = QDir::homePath() + QStringLiteral("/.local/share");
    const QString dir = data + QStringLiteral("/applications");
    QString quoted = program;
    for (const char* special : {"\\", "\"", "`", "$"})
        quoted.replace(QLatin1String(special), QLatin1String("\\") + QLatin1String(special));
    const QByteArray text =
        QStringLiteral("[Desktop Entry]\nType=Application\nName=Chromium with popup blocking\n"
                       "Comment=Chromium, its popups stopped by Popquell\n"
                       "Exec=\"%1\" --start-browser %U\nIcon=chromium\nTerminal=false\n"
                       "Categories=Network;WebBrowser;\n"
                       "MimeType=text/html;x-scheme-handler/http;x-scheme-handler/https;\n")
            .arg(quoted)
            .toUtf8();
    const QString path = dir + QStringLiteral("/popquell-chromium.desktop");
    QFile old(path);
    if (old.open(QIODevice::ReadOnly) && old.readAll() == text) return;
    QSaveFile file(path);
    if (!QDir().mkpath(dir) || !file.open(QIODevice::WriteOnly) ||
        file.write(text) != text.size() || !file.commit())
        std::fprintf(stderr, "popquell: could not write the launcher %s\n", qPrintable(path));
}

popquell::ProgramPlace programPlace() {
    const QString dir = QCoreApplication::applicationDirPath();
    return {std::filesystem::path(dir.toStdString()),
            QCoreApplication::applicationFilePath().toStdString()};
}

QString runtimeFolder() {
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

// The running copy takes requests to start the browser on a socket in the user's runtime folder:
// the arguments, each ended by a zero byte.
QString requestSocket() {
    return QDir(runtimeFolder()).filePath(QStringLiteral("popquell.socket"));
}

bool askRunningCopy(const std::vector<std::string>& arguments) {
    QLocalSocket socket;
    socket.connectToServer(requestSocket());
    if (!socket.waitForConnected(3000)) return false;
    QByteArray text;
    for (const std::string& a : arguments) text += QByteArray::fromStdString(a) + '\0';
    text += '\n'; // the end of the request
    socket.write(text);
    if (!socket.waitForBytesWritten(3000)) return false;
    socket.disconnectFromServer();
    return true;
}

void takeRequests(QLocalServer& server,
                  std::function<void(const std::vector<std::string>&)> startBrowser) {
    QLocalServer::removeServer(requestSocket());
    server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server.listen(requestSocket())) return;
    QObject::connect(&server, &QLocalServer::newConnection, &server, [&server, startBrowser] {
        while (QLocalSocket* s = server.nextPendingConnection()) {
            QObject::connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            QObject::connect(s, &QLocalSocket::readyRead, s, [s, startBrowser] {
                QByteArray text = s->property("request").toByteArray() + s->readAll();
                s->setProperty("request", text);
                if (!text.endsWith('\n')) return;
                std::vector<std::string> arguments;
                for (const QByteArray& a : text.chopped(1).split('\0'))
                    if (!a.isEmpty()) arguments.push_back(a.toStdString());
                s->setProperty("request", QByteArray());
                startBrowser(arguments);
            });
        }
    });
}

// One running copy per user, windowed or headless: two would watch the same browser and both
// act on it. The lock lives in the user's runtime folder.
QString lockFile() {
    return QDir(runtimeFolder()).filePath(QStringLiteral("popquell.lock"));
}

int runWindowed(const BrowserReach& reach) {
    QApplication::setQuitOnLastWindowClosed(false);
    QLockFile lock(lockFile());
    lock.setStaleLockTime(0);
    const bool anotherCopy = !lock.tryLock(0);
    // The launcher's start while a copy runs: that copy starts the browser, and this one ends.
    if (anotherCopy && reach.startNow && askRunningCopy(reach.startArguments)) return 0;

    browser::Location where = reach.where;
    where.pipeOnly = reach.pipe;
    browser::Chromium windows(where);
    popquell::BrowserStarter starter(windows, reach);
    SystemKeys keys;
    SystemSound sound;
    popquell::Settings settings;
    ui::QtUiServices services;
    popquell::gui::NoPopUp main({programPlace(), windows, keys, sound, settings, services,
                                 QSystemTrayIcon::isSystemTrayAvailable(), anotherCopy, &starter});
    QObject::connect(&main, &popquell::gui::NoPopUp::ended, &main,
                     [] { QCoreApplication::quit(); });
    // Logging out ends the program as "Exit" does.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, &main,
                     [&main] { main.closeForGood(); });
    if (!onTermination(&main, [&main] { main.closeForGood(); })) return 1;
    main.setConnectionNote(connectionNote(reach));
    QLocalServer requests;
    if (!anotherCopy) {
        takeRequests(requests, [&main](const std::vector<std::string>& arguments) {
            main.startBrowser(arguments);
        });
        if (reach.pipe) installLauncher(QCoreApplication::applicationFilePath());
    }
    // The start may show message boxes, and an end requested meanwhile (a signal, logging out)
    // ends it: the event loop is then never entered.
    if (!main.start() || main.hasEnded()) return 0;
    if (!main.isVisible() && main.isEnabled()) main.show();
    if (reach.startNow) main.startBrowser(reach.startArguments);
    QCoreApplication::exec();
    main.closeForGood();
    return 0;
}

int runHeadless(const BrowserReach& reach) {
    QLockFile lock(lockFile());
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        // As a windowed start does: the running copy starts the browser asked for.
        if (reach.startNow && askRunningCopy(reach.startArguments)) return 0;
        std::fprintf(stderr,
                     "popquell: another copy of popquell is already running for this user (it "
                     "holds %s); two would both act on the same browser, so this one ends\n",
                     qPrintable(lockFile()));
        return 1;
    }
    const popquell::ProgramPlace place = programPlace();
    browser::Location where = reach.where;
    where.pipeOnly = reach.pipe;
    browser::Chromium windows(where);
    popquell::BrowserStarter starter(windows, reach);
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
    // Starts asked for by the launcher or a second start; what failed is said on stderr.
    QLocalServer requests;
    takeRequests(requests, [&starter](const std::vector<std::string>& arguments) {
        starter.start(arguments, [](const std::string& failure) {
            if (!failure.empty()) std::fprintf(stderr, "popquell: %s\n", failure.c_str());
        });
    });
    // The first sweep tells the browser that blocking is on before the browser starts.
    session.filter.sweep();
    // Without a browser to watch, a run asked to start one has nothing to do: it says what
    // failed and ends as a failure.
    int code = 0;
    if (reach.startNow)
        starter.start(reach.startArguments, [&code](const std::string& failure) {
            if (failure.empty()) return;
            std::fprintf(stderr, "popquell: %s\n", failure.c_str());
            code = 1;
            // Queued: the failure may be known before the event loop has begun.
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        });

    QCoreApplication::exec();
    timer.stop();
    // The browser this run started goes with it: nobody would stop its popups any more.
    starter.endOwnBrowser();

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
    return code;
}

} // namespace

int main(int argc, char* argv[]) {
    // Without --headless the program needs the widgets' application, and with it a display;
    // look before making one. Asking for help needs none.
    bool headlessRun = false;
    bool help = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") break; // the browser's own arguments follow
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
    const QCommandLineOption start(
        QStringLiteral("start-browser"),
        QStringLiteral("Start the browser, with the arguments given after the options (pages to "
                       "open, the browser's own options after --), connected through a pipe only "
                       "popquell holds; a running popquell is asked to do it."));
    const QCommandLineOption program(QStringLiteral("chromium"),
                                     QStringLiteral("The browser program (default chromium)."),
                                     QStringLiteral("PROGRAM"));
    parser.addOptions({headless, browserUrl, browserPort, profile, start, program});
    parser.addPositionalArgument(QStringLiteral("arguments"),
                                 QStringLiteral("With --start-browser: the browser's arguments."),
                                 QStringLiteral("[-- ARGUMENTS...]"));
    parser.process(*app);

    BrowserReach reach;
    browser::Location& where = reach.where;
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
    reach.pipe = !parser.isSet(browserUrl) && !parser.isSet(browserPort) && !parser.isSet(profile);
    if (parser.isSet(program)) reach.program = parser.value(program).toStdString();
    reach.startNow = parser.isSet(start);
    for (const QString& a : parser.positionalArguments())
        reach.startArguments.push_back(a.toStdString());
    if (reach.startNow && !reach.pipe) {
        std::fprintf(stderr, "popquell: --start-browser starts a browser of its own; it does not "
                             "go with --browser, --browser-port or --profile\n");
        return 2;
    }

    return parser.isSet(headless) ? runHeadless(reach) : runWindowed(reach);
}
