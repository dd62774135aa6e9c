// SPDX-License-Identifier: MIT
// The import button with several files of the formats other programs and web sites write.
#include "main_fixture.h"
#include "ui/dataaware.h"

#include <QComboBox>
#include <QDialog>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

QString fixture(const char* name) {
    return QString(FIXTURE_DIR) + "/" + name;
}

class ImportButton : public MainFixture {
protected:
    // A copy in the test's own folder, beside which the import may write an error file.
    QString copy(const char* name) {
        const auto target = program_ / name;
        std::filesystem::copy_file(fixture(name).toStdString(), target,
                                   std::filesystem::copy_options::overwrite_existing);
        return QString::fromStdString(target.string());
    }
};

TEST_F(ImportButton, SeveralFilesAreImportedAndSummed) {
    openMain();
    const QString cut = copy("cut.mmf");
    ui_.answerOpenFiles({fixture("collection.mmf"), cut, fixture("graph.html")});
    // The collection has a recipe in Windows-1252; the code page proposed is taken.
    ui_.answerModal(ui::ModalResult::Ok);
    ui_.answerMessage(ui::Button::Ok);
    w().BtnImportRecipeClick();
    ASSERT_EQ(ui_.shown().size(), 3u);
    EXPECT_EQ(ui_.shown()[0].caption, "Open Recipe Dialog");
    EXPECT_TRUE(ui_.shown()[0].filter.startsWith("Recipe files (*.rpf *.mmf"));
    EXPECT_EQ(ui_.shown()[2].text,
              "5 imported, 0 skipped as duplicates, 1 refused: cut.mmf: line 12: \"Pot Roast\": "
              "the file ends inside the recipe\nThe refused recipes of cut.mmf are in " +
                  cut + ".errors.txt: mend them there and import that file.");
    EXPECT_EQ(ui_.shown()[2].icon, ui::Icon::Warning);
    w().selectRecipeNode(w().ViewAllRecipesNode);
    EXPECT_EQ(recipeList().size(), 7);
    EXPECT_TRUE(recipeList().contains("Weeknight Curry"));

    // Again: each seeming duplicate is asked about, naming the recipe and its file.
    ui_.answerOpenFiles({fixture("graph.html"), fixture("list.json")});
    ui_.answerMessage(ui::Button::No);
    ui_.answerMessage(ui::Button::Ok);
    w().BtnImportRecipeClick();
    EXPECT_TRUE(ui_.shown()[4].text.startsWith(
        "\"Weeknight Curry\" in graph.html:\nRecipe with the same name"));
    EXPECT_EQ(ui_.shown()[5].text, "2 imported, 1 skipped as duplicates, 0 refused");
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
    ui_.answerModal(ui::ModalResult::Ok);
    ui_.answerMessage(ui::Button::Ok);
    w().BtnImportRecipeClick();
    EXPECT_FALSE(watch.isActive());
    EXPECT_EQ(ui_.shown().back().text, "1 imported, 0 skipped as duplicates, 0 refused\n"
                                       "Cancelled: the file under way was not imported.");
    w().selectRecipeNode(w().ViewAllRecipesNode);
    EXPECT_EQ(recipeList(), (QStringList{"Apple snack", "Tarte", "Weeknight Curry"}));
}

// Text from a DOS program: the user is asked which code page it is in, proposed the one its
// bytes suggest; Cancel imports nothing.
TEST_F(ImportButton, TheCodePageOfAFileNotInUtf8IsChosen) {
    openMain();
    const auto file = program_ / "dos.mmf";
    std::ofstream(file, std::ios::binary)
        << "MMMMM----- Recipe via Meal-Master (tm) v8.05\r\n\r\n      Title: M\x81sli\r\n\r\n"
           "      1 c  Oats\r\n\r\nMMMMM\r\n";
    const QString path = QString::fromStdString(file.string());
    QString proposed;
    ui_.answerOpenFiles({path});
    ui_.answerModal(ui::ModalResult::Cancel, [&](QDialog& d) {
        proposed = d.findChild<QComboBox*>("cmbEncoding")->currentText();
    });
    w().BtnImportRecipeClick();
    EXPECT_EQ(proposed, "DOS (code page 437)");
    EXPECT_EQ(ui_.shown().size(), 2u);

    ui_.answerOpenFiles({path});
    ui_.answerModal(ui::ModalResult::Ok, [](QDialog& d) {
        d.findChild<QComboBox*>("cmbEncoding")->setCurrentText("Windows (Windows-1252)");
    });
    ui_.answerMessage(ui::Button::Ok);
    w().BtnImportRecipeClick();
    ui_.answerOpenFiles({path});
    ui_.answerModal(ui::ModalResult::Ok);
    ui_.answerMessage(ui::Button::Ok);
    w().BtnImportRecipeClick();
    w().selectRecipeNode(w().ViewAllRecipesNode);
    EXPECT_TRUE(recipeList().contains("M\xC2\x81sli")); // Windows-1252 leaves 0x81 as it is
    EXPECT_TRUE(recipeList().contains("M\xC3\xBCsli"));
    EXPECT_EQ(ui_.pendingAnswers(), 0u);
}

// The recipes selected in the list leave as one MealMaster file, which imports back.
TEST_F(ImportButton, SelectedRecipesExportAsOneMealMasterFile) {
    openMain();
    ui_.answerOpenFiles({fixture("collection.mmf")});
    ui_.answerModal(ui::ModalResult::Ok);
    ui_.answerMessage(ui::Button::Ok);
    w().BtnImportRecipeClick();
    w().selectRecipeNode(w().ViewAllRecipesNode);
    auto* grid = w().DBGridRecipeList;
    const int chili = static_cast<int>(recipeList().indexOf("Chili Con Carne"));
    const int bars = static_cast<int>(recipeList().indexOf("Lemon Bars & Squares"));
    ASSERT_GE(chili, 0);
    ASSERT_GE(bars, 0);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->QTableView::model()->index(chili, 0)).center());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      grid->visualRect(grid->QTableView::model()->index(bars, 0)).center());
    const auto out = program_ / "two.mmf";
    ui_.answerSaveFile(QString::fromStdString(out.string()));
    ui_.answerMessage(ui::Button::Ok);
    w().BtnExportRecipeClick();
    ASSERT_FALSE(ui_.shown().empty());
    EXPECT_TRUE(ui_.shown().back().text.startsWith("2 recipes were exported to:"))
        << ui_.shown().back().text.toStdString();
    std::ifstream in(out, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("      Title: Chili Con Carne\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("      Title: Lemon Bars & Squares\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Caf"), std::string::npos);
    EXPECT_NE(text.find("      2 lb Ground beef\r\n"), std::string::npos);
}

} // namespace
