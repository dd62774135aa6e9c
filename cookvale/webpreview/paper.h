// SPDX-License-Identifier: MIT
// The paper a printed recipe goes on: the user's locale decides, as for every locale category.
#pragma once

#include <QByteArray>
#include <QLocale>
#include <QPageSize>
#include <QString>

#include <initializer_list>

namespace cookvale::webpreview {

// Letter in the countries whose offices use it, A4 everywhere else and when unknown.
inline QPageSize::PageSizeId PaperForLocaleName(const QString& name) {
    if (name.isEmpty() || name == "C" || name == "POSIX" || name.startsWith("C."))
        return QPageSize::A4;
    const QLocale::Territory t = QLocale(name.section('.', 0, 0).section('@', 0, 0)).territory();
    for (QLocale::Territory letter :
         {QLocale::UnitedStates, QLocale::Canada, QLocale::Mexico, QLocale::Philippines,
          QLocale::Chile, QLocale::Colombia, QLocale::Venezuela, QLocale::CostaRica,
          QLocale::Guatemala, QLocale::PuertoRico})
        if (t == letter) return QPageSize::Letter;
    return QPageSize::A4;
}

// The locale that names the paper: LC_ALL, else LC_PAPER, else LANG (the first one set).
inline QString PaperLocaleName() {
    for (const char* var : {"LC_ALL", "LC_PAPER", "LANG"}) {
        const QByteArray v = qgetenv(var);
        if (!v.isEmpty()) return QString::fromLocal8Bit(v);
    }
    return {};
}

inline QPageSize::PageSizeId LocalPaper() {
    return PaperForLocaleName(PaperLocaleName());
}

} // namespace cookvale::webpreview
