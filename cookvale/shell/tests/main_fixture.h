// SPDX-License-Identifier: MIT
// The sample world of the dialog tests with the main window on top, headless.
#pragma once

#include "Main.h"
#include "dialog_fixture.h"

#include <QTreeWidget>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

class MainFixture : public DialogFixture {
protected:
    // Opens the modules, skin and dialogs, then the window; showWindow runs FormShow as the
    // program's first show does.
    void openMain(bool showWindow = true) {
        open();
        main_ = std::make_unique<cookvale::TFormMain>(foods(), recipes(), ui_, *images_,
                                                      QString::fromStdString(program_.string()));
        main_->setDialogs(dialogs());
        if (showWindow) main_->FormShow();
    }
    void TearDown() override {
        main_.reset();
        DialogFixture::TearDown();
    }

    cookvale::TFormMain& w() { return *main_; }

    static QStringList childTexts(const QTreeWidgetItem* root) {
        QStringList out;
        for (int i = 0; i < root->childCount(); ++i) out << root->child(i)->text(0);
        return out;
    }
    static QTreeWidgetItem* child(QTreeWidgetItem* root, const QString& text) {
        for (int i = 0; i < root->childCount(); ++i)
            if (root->child(i)->text(0) == text) return root->child(i);
        ADD_FAILURE() << "no node " << text.toStdString() << " under "
                      << root->text(0).toStdString();
        return nullptr;
    }
    QStringList foodList() {
        QStringList out;
        auto& c = foods().qryFoodDescDisplay;
        for (int i = 0; i < c.recordCount(); ++i)
            out << QString::fromStdString(c.valueAt(i, "Desc").asText());
        return out;
    }
    QStringList recipeList() {
        QStringList out;
        auto& c = recipes().qryRecipeDescDisplay;
        for (int i = 0; i < c.recordCount(); ++i)
            out << QString::fromStdString(c.valueAt(i, "Recipe Name").asText());
        return out;
    }

    std::unique_ptr<cookvale::TFormMain> main_;
};
