// SPDX-License-Identifier: MIT
// Helpers for tests that wait on the browser engine and read the PDF files it writes.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace enginetest {

inline QString q(const std::filesystem::path& p) {
    return QString::fromStdString(p.string());
}

// Runs the event loop until done() holds or the engine has had long enough.
inline bool waitFor(const std::function<bool()>& done, int ms = 30000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QTest::qWait(20);
    return done();
}

// The text of a PDF file as pdftotext reads it; empty when it cannot be read.
inline std::string pdfText(const std::filesystem::path& pdf) {
    const std::filesystem::path txt = pdf.string() + ".txt";
    const std::string cmd = "pdftotext '" + pdf.string() + "' '" + txt.string() + "'";
    if (std::system(cmd.c_str()) != 0) return {};
    std::ifstream in(txt);
    std::ostringstream b;
    b << in.rdbuf();
    return b.str();
}

} // namespace enginetest
