// SPDX-License-Identifier: MIT
// The wizards' page menu: selecting entries, the header, hovering, and clicks on the labels.
#include "dialogs/Imagecontainer.h"
#include "dialogs/Templatedialog.h"
#include "dialogs/Wizardmenu.h"
#include "test_app.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

using cookvale::TWizardMenu;

void hover(QWidget* w, bool enter) {
    if (enter) {
        QEnterEvent e(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(w, &e);
    } else {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(w, &e);
    }
}

void click(QWidget* w) {
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    const QPointF global = w->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

class WizardMenu : public ::testing::Test {
protected:
    void SetUp() override {
        testApp();
        menu = std::make_unique<TWizardMenu>();
        menu->OnPageSelected = [this](const QString& name) { selected.push_back(name); };
        menu->addPage("Overview", "Overview", "Welcome to Food Wizard.",
                      "This wizard will guide step by step to  add/edit  food  record.");
        menu->addPage("FoodNameAndGroup", "Food Name and Group", "Food Name and Food Group",
                      "Specify the Food Name and Select the appropriate Food Group.");
        menu->addPage("UsefulMeasures", "Useful Measures", "Useful Measures", "");
        menu->resize(600, 400);
        menu->show();
    }

    // Every entry's look, as one comparable picture of the menu's state.
    struct Look {
        QColor panel;
        bool bold, underline, current;
        bool operator==(const Look&) const = default;
    };
    std::vector<Look> looks() const {
        std::vector<Look> out;
        for (int i = 0; i < menu->entryCount(); ++i) {
            const auto& e = menu->entry(i);
            out.push_back({e.panel->palette().color(QPalette::Window), e.label->font().bold(),
                           e.label->font().underline(), e.current});
        }
        return out;
    }
    QLabel* label(int i) const { return menu->entry(i).label; }

    std::unique_ptr<TWizardMenu> menu;
    std::vector<QString> selected;
};

TEST_F(WizardMenu, SelectingAnEntryPaintsItShowsItsPageAndHeader) {
    EXPECT_EQ(menu->currentEntry(), -1);
    menu->SelectWizardPage("FoodNameAndGroup");
    EXPECT_EQ(menu->currentEntry(), 1);
    EXPECT_EQ(menu->Notebook->currentWidget(), menu->page("FoodNameAndGroup"));
    EXPECT_EQ(menu->lblHeaderTitle->text(), "Food Name and Food Group");
    EXPECT_EQ(menu->lblHeaderDesc->text(),
              "Specify the Food Name and Select the appropriate Food Group.");
    EXPECT_TRUE(menu->lblHeaderTitle->font().bold());
    EXPECT_TRUE(menu->lblHeaderDesc->wordWrap());
    EXPECT_EQ(menu->PanelHeader->palette().color(QPalette::Window), QColor(Qt::white));
    const Look plain{QColor(73, 107, 243), false, false, false};
    EXPECT_EQ(looks(), (std::vector<Look>{plain, {QColor(0, 9, 119), true, false, true}, plain}));

    // Another entry: the first one goes back to plain.
    click(label(2));
    EXPECT_EQ(menu->currentPageName(), "UsefulMeasures");
    EXPECT_EQ(menu->lblHeaderTitle->text(), "Useful Measures");
    EXPECT_EQ(menu->lblHeaderDesc->text(), "");
    EXPECT_EQ(looks(), (std::vector<Look>{plain, plain, {QColor(0, 9, 119), true, false, true}}));
    EXPECT_EQ(selected, (std::vector<QString>{"FoodNameAndGroup", "UsefulMeasures"}));
}

TEST_F(WizardMenu, SelectingTheCurrentEntryAgainChangesNothing) {
    menu->SelectWizardPage("Overview");
    hover(label(1), true); // another entry underlined under the mouse
    menu->lblHeaderDesc->setText("kept");
    const auto before = looks();
    ASSERT_TRUE(before[1].underline);

    menu->SelectWizardPage(0);
    click(label(0));
    EXPECT_EQ(looks(), before);
    EXPECT_EQ(menu->lblHeaderDesc->text(), "kept");
    EXPECT_EQ(selected, (std::vector<QString>{"Overview"}));
}

TEST_F(WizardMenu, HoveringUnderlinesOnlyEntriesThatAreNotCurrent) {
    menu->SelectWizardPage("Overview");
    hover(label(0), true);
    EXPECT_FALSE(label(0)->font().underline());
    hover(label(0), false);
    EXPECT_TRUE(label(0)->font().bold()); // the current entry stays bold

    hover(label(2), true);
    EXPECT_TRUE(label(2)->font().underline());
    EXPECT_FALSE(label(2)->font().bold());
    hover(label(2), false);
    EXPECT_FALSE(label(2)->font().underline());

    // Clicking a hovered entry makes it current: bold, no longer underlined.
    hover(label(1), true);
    click(label(1));
    EXPECT_TRUE(label(1)->font().bold());
    EXPECT_FALSE(label(1)->font().underline());
}

TEST_F(WizardMenu, ResetLeavesNoEntryCurrentAndAnEmptyHeader) {
    menu->SelectWizardPage("FoodNameAndGroup");
    menu->ResetWizardMenu();
    EXPECT_EQ(menu->currentEntry(), -1);
    EXPECT_EQ(menu->lblHeaderTitle->text(), "");
    EXPECT_EQ(menu->lblHeaderDesc->text(), "");
    for (const Look& l : looks()) EXPECT_EQ(l, (Look{QColor(73, 107, 243), false, false, false}));
    // After a reset the same entry can be selected again.
    menu->SelectWizardPage("FoodNameAndGroup");
    EXPECT_EQ(menu->currentEntry(), 1);
    EXPECT_EQ(selected.size(), 2u);
}

TEST_F(WizardMenu, PagesAreAddressedByUniqueNames) {
    EXPECT_EQ(menu->page("UsefulMeasures")->objectName(), "UsefulMeasures");
    EXPECT_EQ(menu->page("Nutrition"), nullptr);
    EXPECT_THROW(menu->SelectWizardPage("Nutrition"), std::invalid_argument);
    EXPECT_THROW(menu->SelectWizardPage(3), std::out_of_range);
    EXPECT_THROW(menu->addPage("Overview", "Again", "", ""), std::invalid_argument);
    auto* own = new QWidget;
    EXPECT_EQ(menu->addPage("Source", "Source", "Source", "", own), own);
    EXPECT_EQ(own->parentWidget(), menu->Notebook);
}

TEST(WizardMenuInADialog, ClickingAnEntryDoesNotDragTheDialog) {
    testApp();
    cookvale::TFormImageContainer images(1.0);
    cookvale::TFormTemplateDialog dialog(images);
    auto* menu = new TWizardMenu(dialog.clientArea());
    menu->addPage("Overview", "Overview", "Welcome", "");
    menu->setGeometry(dialog.clientArea()->rect());
    dialog.show();
    const QPointF at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, menu->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(menu->entry(0).label, &press);
    EXPECT_FALSE(dialog.Dragging);
    QApplication::sendEvent(menu->PanelMenu, &press);
    EXPECT_FALSE(dialog.Dragging);
}

} // namespace
