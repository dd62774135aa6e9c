// SPDX-License-Identifier: MIT
// Renders popquell's windows to PNG files, with a few stopped popups and whitelist entries, for
// reviewers and the README. Run it on a display (xvfb-run) so fonts and styles are the desktop's:
//     xvfb-run -a build/bin/popquell-render-windows --out docs/images
#include "art.h"
#include "mainwindow.h"

#include "scripted.h"
#include "ui/scripteduiservices.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

bool save(QWidget& w, const QString& file) {
    QCoreApplication::processEvents();
    if (!w.grab().save(file)) {
        std::fprintf(stderr, "popquell-render-windows: could not write %s\n", qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("Folder for the pictures."),
                                 QStringLiteral("DIR"), QStringLiteral("build/windows-png"));
    parser.addOption(out);
    parser.addHelpOption();
    parser.process(app);
    const QDir folder(parser.value(out));
    if (!QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "popquell-render-windows: cannot make %s\n",
                     qPrintable(folder.path()));
        return 1;
    }

    // A program folder, settings and registry of its own, so nothing of the user's is touched.
    QTemporaryDir home;
    const std::filesystem::path program = home.path().toStdString();
    setenv("REGISTRY_DIR", (program / "registry").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (program / "config").c_str(), 1);
    popquell::gui::writeIcons(home.path());
    std::ofstream(program / "system.dat", std::ios::binary) << "12,35,0,0\r\n";
    std::ofstream(program / "Whitelst.txt", std::ios::binary)
        << "https://bank.example/login\r\nhttps://mail.example/\r\n";

    scripted::Browser browser;
    scripted::Keys keys;
    scripted::Sound sound;
    ui::ScriptedUiServices services;
    popquell::Settings settings((program / "settings.ini").string());
    popquell::gui::NoPopUp main({{program, (program / "popquell").string()},
                                 browser,
                                 keys,
                                 sound,
                                 settings,
                                 services,
                                 true,
                                 false});
    main.start();
    main.mainSplash.hide();
    main.show();
    // Three pages whose popups were stopped.
    int n = 0;
    for (const char* page : {"http://news.example/today", "http://free-games.example/",
                             "http://recipes.example/soup"}) {
        browser.page(page, page);
        main.Timer1Timer();
        for (int i = 0; i < 2; ++i)
            browser.openFrom(page, "p" + std::to_string(++n), std::string(page) + "ad");
    }
    main.Timer2Timer();

    bool ok = save(main, folder.filePath(QStringLiteral("popquell-main.png")));
    main.ShowWLClick();
    ok = save(main, folder.filePath(QStringLiteral("popquell-main-whitelist.png"))) && ok;
    main.Advanced_ButtonClick();
    ok = save(main.advanced, folder.filePath(QStringLiteral("popquell-advanced.png"))) && ok;
    main.blocked.notify();
    ok = save(main.blocked, folder.filePath(QStringLiteral("popquell-notice.png"))) && ok;
    main.frmSplash.remind();
    ok = save(main.frmSplash, folder.filePath(QStringLiteral("popquell-reminder.png"))) && ok;
    main.mainSplash.start();
    ok = save(main.mainSplash, folder.filePath(QStringLiteral("popquell-splash.png"))) && ok;
    main.agreeForm.show();
    ok = save(main.agreeForm, folder.filePath(QStringLiteral("popquell-agreement.png"))) && ok;
    return ok ? 0 : 1;
}
