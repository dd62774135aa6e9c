// SPDX-License-Identifier: MIT
// Writes popquell's icon files into the folder given, at build time.
#include "art.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: popquell_icons FOLDER\n");
        return 2;
    }
    if (!popquell::gui::writeIcons(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "popquell_icons: could not write the icons into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
