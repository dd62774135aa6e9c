// SPDX-License-Identifier: MIT
// The one QApplication of a headless window test program.
#pragma once

#include <QApplication>

// Made at the first call and never destroyed: Qt's input devices, made after it at the first
// mouse event, are gone before a static application's destructor would run at exit, and it
// would crash there.
inline QApplication& testApp() {
    static int argc = 1;
    static char arg0[] = "cookvale-test";
    static char* argv[] = {arg0, nullptr};
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}
