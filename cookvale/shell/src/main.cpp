// SPDX-License-Identifier: MIT
// cookvale: creates the data modules, the skin, the main window and the dialogs, in that
// order, and runs them.
#include "Main.h"
#include "placement.h"
#include "store/session.h"
#include "startupclock.h"

#include "controls/eventguard.h"
#include "dialogs/DialogSet.h"
#include "dialogs/Imagecontainer.h"
#include "dialogs/MessagePrompt.h"
#include "dialogs/Templatedialog.h"
#include "store/Databasefoods.h"
#include "store/Databaserecipes.h"

#include "db/session.h"
#include "ui/guardedapplication.h"
#include "ui/qtuiservices.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>

namespace {

// The UI services every window uses; one for the program's lifetime.
ui::QtUiServices& services() {
    static ui::QtUiServices instance;
    return instance;
}

// --measure-startup: once the main window has painted for the first time (so it is shown, with
// both lists already filled by its construction), print the time since process start and quit.
class StartupMeter : public QObject {
public:
    StartupMeter(std::chrono::steady_clock::time_point mainStart, std::function<bool()> listsFilled)
        : mainStart_(mainStart), listsFilled_(std::move(listsFilled)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !done_) {
            done_ = true;
            // After this paint has finished, not in the middle of it.
            QTimer::singleShot(0, this, [this] { report(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void report() {
        if (!listsFilled_()) {
            std::fprintf(stderr, "startup: the main window was shown without its lists\n");
            QCoreApplication::exit(1);
            return;
        }
        std::printf("startup: %.0f ms\n", cookvale::millisecondsSinceProcessStart(mainStart_));
        std::fflush(stdout);
        QCoreApplication::exit(0);
    }

    std::chrono::steady_clock::time_point mainStart_;
    std::function<bool()> listsFilled_;
    bool done_ = false;
};

} // namespace

int main(int argc, char** argv) {
    const auto mainStart = std::chrono::steady_clock::now();
    bool measureStartup = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--measure-startup") == 0) measureStartup = true;

    // An error escaping an event handler is shown and the program goes on.
    ui::GuardedApplication app(argc, argv, [](const std::exception& e) {
        services().message(QApplication::applicationDisplayName(), QString::fromUtf8(e.what()),
                           ui::Button::Ok, ui::Icon::Error);
    });
    QApplication::setApplicationName("Cookvale");
    QApplication::setApplicationDisplayName("Cookvale");
    cookvale::MessagePrompt prompt(services());
    controls::setEventExceptionHandler([](const std::exception& e) {
        services().message(QApplication::applicationDisplayName(), QString::fromUtf8(e.what()),
                           ui::Button::Ok, ui::Icon::Error);
    });
    try {
        db::Session session = cookvale::makeSession();
        session.loadAliasFile(cookvale::userAliasFile());
        std::string programFolder = QCoreApplication::applicationDirPath().toStdString();
        cookvale::TDataModuleFoods foods(session, programFolder, prompt);
        cookvale::TDataModuleRecipes recipes(foods);
        // The skin comes before the main window, whose buttons take their faces and sizes
        // from it as they are made.
        cookvale::TFormImageContainer images;
        cookvale::TFormMain main(foods, recipes, services(), images,
                                 QString::fromStdString(programFolder));
        // Every dialog centres on the main window; they go before it at the end.
        cookvale::DialogSet dialogs(foods, recipes, services(), images, &main);
        main.setDialogs(dialogs);
        main.usePlacementFile(cookvale::userPlacementFile());
        // The sizes the user gave the large dialogs, beside the main window's placement.
        cookvale::TFormTemplateDialog::keepSizesIn(
            QFileInfo(cookvale::userPlacementFile()).dir().filePath("dialogs.conf"));
        StartupMeter meter(mainStart, [&] {
            return foods.qryFoodDescDisplay.isOpen() &&
                   foods.qryFoodDescDisplay.recordCount() > 0 &&
                   recipes.qryRecipeDescDisplay.isOpen();
        });
        if (measureStartup) main.installEventFilter(&meter);
        const QString databaseFile = QString::fromStdString(foods.database().file());
        const bool readOnly = cookvale::dataIsReadOnly(databaseFile);
        main.setReadOnly(readOnly);
        main.show();
        // Said at start, over the window, before the user types anything that could not be kept.
        if (readOnly && !measureStartup)
            QTimer::singleShot(0, &main,
                               [&main, databaseFile] { main.tellReadOnly(databaseFile); });
        return app.exec();
    } catch (const std::exception& e) {
        // At start-up an error ends the program, after it has been shown.
        if (measureStartup)
            std::fprintf(stderr, "cookvale: %s\n", e.what());
        else
            services().message("Cookvale", QString::fromUtf8(e.what()), ui::Button::Ok,
                               ui::Icon::Error);
        return 1;
    }
}
