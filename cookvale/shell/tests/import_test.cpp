// SPDX-License-Identifier: MIT
// The import button with several files of the formats other programs and web sites write.
#include "main_fixture.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

QString fixture(const char* name) {
    return QString(FIXTURE_DIR) + "/" + name;
}

class ImportButton : public MainFixture {};

TEST_F(ImportButton, SeveralFilesAreImportedAndSummed) {
    openMain();
    ui_.answerOpenFiles({fixture("collection.mmf"), fixture("cut.mmf"), fixture("graph.html")});
    ui_.answerMessage(ui::Button::Ok);
    w().BtnImportRecipeClick();
    ASSERT_EQ(ui_.shown().size(), 2u);
    EXPECT_EQ(ui_.shown()[0].caption, "Open Recipe Dialog");
    EXPECT_TRUE(ui_.shown()[0].filter.startsWith("Recipe files (*.rpf *.mmf"));
    EXPECT_EQ(ui_.shown()[1].text,
              "5 imported, 0 skipped as duplicates, 1 refused: cut.mmf: line 12: \"Pot Roast\": "
              "the file ends inside the recipe");
    EXPECT_EQ(ui_.shown()[1].icon, ui::Icon::Warning);
    w().selectRecipeNode(w().ViewAllRecipesNode);
    EXPECT_EQ(recipeList().size(), 7);
    EXPECT_TRUE(recipeList().contains("Weeknight Curry"));

    // Again: each seeming duplicate is asked about, naming the recipe and its file.
    ui_.answerOpenFiles({fixture("graph.html"), fixture("list.json")});
    ui_.answerMessage(ui::Button::No);
    ui_.answerMessage(ui::Button::Ok);
    w().BtnImportRecipeClick();
    EXPECT_TRUE(ui_.shown()[3].text.startsWith(
        "\"Weeknight Curry\" in graph.html:\nRecipe with the same name"));
    EXPECT_EQ(ui_.shown()[4].text, "2 imported, 1 skipped as duplicates, 0 refused");
    EXPECT_EQ(ui_.pendingAnswers(), 0u);
}

TEST_F(ImportButton, CancelInTheProgressDialogKeepsTheFilesBefore) {
    openMain();
    // The user presses Cancel once the second file is under way.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* progress = w().findChild<QProgressDialog*>();
        if (!progress || !progress->labelText().startsWith("collection.mmf")) return;
        QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
        watch.stop();
    });
    watch.start(0);
    ui_.answerOpenFiles({fixture("graph.html"), fixture("collection.mmf"), fixture("list.json")});
    ui_.answerMessage(ui::Button::Ok);
    w().BtnImportRecipeClick();
    EXPECT_FALSE(watch.isActive());
    EXPECT_EQ(ui_.shown().back().text, "1 imported, 0 skipped as duplicates, 0 refused\n"
                                       "Cancelled: the file under way was not imported.");
    w().selectRecipeNode(w().ViewAllRecipesNode);
    EXPECT_EQ(recipeList(), (QStringList{"Apple snack", "Tarte", "Weeknight Curry"}));
}

} // namespace
