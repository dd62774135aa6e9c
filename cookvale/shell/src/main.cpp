// SPDX-License-Identifier: MIT
// cookvale: creates the data modules and the main window, in that order, and runs them.
#include "mainwindow.h"
#include "messageprompt.h"

#include "db/session.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>
#include <memory>

namespace {

// An error escaping an event handler is shown and the program goes on.
class Application : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            QMessageBox::critical(activeWindow(), applicationDisplayName(), QString::fromUtf8(e.what()));
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv) {
    Application app(argc, argv);
    QApplication::setApplicationName("Cookvale");
    QApplication::setApplicationDisplayName("Cookvale");
    cookvale::MessagePrompt prompt;
    try {
        db::Session session;
        session.loadAliasFile(db::Session::userAliasFile());
        std::string programFolder = QCoreApplication::applicationDirPath().toStdString();
        cookvale::TDataModuleFoods foods(session, programFolder, prompt);
        cookvale::TDataModuleRecipes recipes(foods);
        cookvale::TFormMain main(foods, recipes);
        main.show();
        return app.exec();
    } catch (const std::exception& e) {
        // At start-up an error ends the program, after it has been shown.
        QMessageBox::critical(nullptr, "Cookvale", QString::fromUtf8(e.what()));
        return 1;
    }
}
