// SPDX-License-Identifier: MIT
// What the program's file dialogs propose: the folder the user last chose a file in (during
// this run), and a file name made from what is being written (the recipe's name).
#pragma once

#include <QString>

namespace cookvale {

// The folder of the last file chosen in any of the program's file dialogs; the user's home
// folder before the first choice.
QString lastFileFolder();
// Remembers the chosen file's folder for the next file dialog.
void rememberFileFolder(const QString& chosenFile);
// The last folder with a file named after name (characters no file name may hold replaced,
// "Untitled" for an empty name) and the extension (without its point).
QString proposedFile(const QString& name, const QString& extension);

} // namespace cookvale
