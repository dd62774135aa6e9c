// SPDX-License-Identifier: MIT
#include "dialogs/filechoice.h"

#include <QDir>
#include <QFileInfo>

namespace cookvale {

namespace {

QString& folder() {
    static QString last;
    return last;
}

} // namespace

QString lastFileFolder() {
    return folder().isEmpty() ? QDir::homePath() : folder();
}

void rememberFileFolder(const QString& chosenFile) {
    if (!chosenFile.isEmpty()) folder() = QFileInfo(chosenFile).absolutePath();
}

QString proposedFile(const QString& name, const QString& extension) {
    QString base;
    for (const QChar c : name.trimmed()) {
        // Separators and the characters some file systems refuse; control characters too.
        if (c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c))
            base += ' ';
        else
            base += c;
    }
    base = base.simplified();
    while (base.startsWith('.')) base.remove(0, 1); // no hidden file, no ".." folder
    if (base.isEmpty()) base = "Untitled";
    return QDir(lastFileFolder()).filePath(base + '.' + extension);
}

} // namespace cookvale
