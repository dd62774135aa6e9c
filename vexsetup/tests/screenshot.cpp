// SPDX-License-Identifier: MIT
// Saves the whole X screen as a PNG file: the pictures of the setup's pages for the README.
// usage: vexsetup_screenshot FILE.png
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vexsetup_screenshot FILE.png\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !screen->grabWindow(0).save(argv[1], "PNG")) {
        std::fprintf(stderr, "vexsetup_screenshot: cannot grab the screen into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
