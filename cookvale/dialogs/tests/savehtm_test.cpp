// SPDX-License-Identifier: MIT
// The HTML dialog's template list, preview file, save dialog and checks, headless and without
// the browser engine (its module is pointed at nothing, as on a system that lacks it).
#include "dialog_fixture.h"

#include "controls/GraphicButton.h"
#include "dialogs/DialogSaveHTM.h"
#include "widget_driving.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <fstream>
#include <sstream>

namespace {

using driving::click;

namespace fs = std::filesystem;
using cookvale::TFormTemplateDialog;
using ui::Button;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream b;
    b << in.rdbuf();
    return b.str();
}

QString q(const fs::path& p) {
    return QString::fromStdString(p.string());
}

class SaveHtmDialog : public DialogFixture {
protected:
    void SetUp() override {
        qputenv("COOKVALE_WEBPREVIEW", "/nonexistent/cookvale-webpreview.so");
        DialogFixture::SetUp();
        fs::create_directories(templates());
        std::ofstream(templates() / "b.rht")
            << "<html><head></head>\n<body>\n<h1>\n#RECIPENAME\n</h1>\n</body>\n";
        std::ofstream(templates() / "A card.rht") << "<BODY>\n<p>card</p>\n#RECIPENAME\n";
        std::ofstream(templates() / "notes.txt") << "not a template";
        open();
        recipes().ShowAllRecipes();
        EXPECT_TRUE(recipes().qryRecipeDescDisplay.locate("R_ID", db::Value(1)));
        dialog().FormCreate(q(program_));
    }
    void TearDown() override {
        dialog().hide();
        DialogFixture::TearDown();
    }

    fs::path templates() const { return program_ / "SaveHTML Templates"; }
    fs::path previewFile() const { return program_ / "TEMP.%%%" / "abfws3244.htm"; }
    cookvale::TDialogSaveHTM& dialog() { return *dialogs().DialogSaveHTM; }
};

TEST_F(SaveHtmDialog, ListsTheTemplatesAndPreviewsTheFirstWhenShown) {
    auto& d = dialog();
    EXPECT_FALSE(fs::exists(previewFile())) << "no preview before the dialog is shown";
    d.show();
    ASSERT_EQ(d.FileListBox1->count(), 2);
    EXPECT_EQ(d.FileListBox1->item(0)->text(), "A card.rht");
    EXPECT_EQ(d.FileListBox1->item(1)->text(), "b.rht");
    EXPECT_EQ(d.FileListBox1->currentRow(), 0);
    EXPECT_EQ(d.windowTitle(), "Save Recipe (Export to HTM) Dialog");
    EXPECT_EQ(d.editFileName->text(), cookvale::TDialogSaveHTM::kPlaceholder);
    EXPECT_EQ(d.FileListBox1->toolTip(), q(templates() / "A card.rht"));
    EXPECT_NE(slurp(previewFile()).find("<p>card</p>\nTarte\n"), std::string::npos);

    d.FileListBox1->setCurrentRow(1);
    EXPECT_EQ(d.FileListBox1->toolTip(), q(templates() / "b.rht"));
    EXPECT_NE(slurp(previewFile()).find("<h1>\nTarte\n</h1>"), std::string::npos);

    // Without the engine the dialog says so where the preview would be, and still saves.
    ASSERT_EQ(d.preview(), nullptr);
    auto* missing = d.CppWebBrowser1->findChild<QLabel*>("lblPreviewMissing");
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->text().startsWith("The preview is not available: "));
    EXPECT_FALSE(d.btnPrint->isEnabled());
    EXPECT_FALSE(d.btnSavePdf->isEnabled());
}

TEST_F(SaveHtmDialog, AnUnusableTemplatePreviewsTheErrorPage) {
    std::ofstream(templates() / "c.rht") << "<p>no body here</p>\n";
    dialog().FormCreate(q(program_));
    dialog().show();
    dialog().FileListBox1->setCurrentRow(2); // c.rht
    EXPECT_NE(slurp(previewFile()).find("ERROR in the Template File"), std::string::npos);
    // A template that went away after the list was read: the error page as well.
    fs::remove(templates() / "b.rht");
    dialog().FileListBox1->setCurrentRow(1);
    EXPECT_NE(slurp(previewFile()).find("ERROR in the Template File"), std::string::npos);
}

TEST_F(SaveHtmDialog, OkChecksTheNameThenTheFolderThenSaves) {
    auto& d = dialog();
    d.show();
    d.FileListBox1->setCurrentRow(1);
    ui_.answerMessage(Button::Ok);
    click(d.BtnOk);
    EXPECT_EQ(ui_.messages(), QStringList{"Please Choose a File Name first"});
    EXPECT_TRUE(d.isVisible());

    const fs::path nowhere = program_ / "no such folder" / "tarte.htm";
    ui_.answerSaveFile(q(nowhere));
    click(d.btnFileChoose);
    ASSERT_FALSE(ui_.shown().empty());
    const auto& save = ui_.shown().back();
    EXPECT_EQ(save.caption, "Save Recipe (export to HTM) Dialog");
    EXPECT_EQ(save.filter, "HTML Formatl (htm) (*.htm)");
    EXPECT_TRUE(save.folder.endsWith("/Tarte.htm")) << save.folder.toStdString();
    EXPECT_EQ(d.editFileName->text(), q(nowhere));
    ui_.answerMessage(Button::Ok);
    click(d.BtnOk);
    EXPECT_EQ(ui_.messages().last(), "Invalid Path:" + q(nowhere));
    EXPECT_TRUE(d.isVisible());

    const fs::path out = program_ / "tarte.htm";
    std::ofstream(out) << "old page";
    ui_.answerSaveFile(q(out));
    click(d.btnFileChoose);
    // The last folder chosen comes back: the one of the folder that did not exist.
    EXPECT_EQ(ui_.shown().back().folder, q(program_ / "no such folder" / "Tarte.htm"));
    click(d.BtnOk);
    EXPECT_EQ(d.PendingResult, TFormTemplateDialog::mrOk);
    EXPECT_FALSE(d.isVisible());
    EXPECT_NE(slurp(out).find("<h1>\nTarte\n</h1>"), std::string::npos);
    EXPECT_EQ(ui_.pendingAnswers(), 0u);

    // A cancelled save dialog keeps the name, and each opening starts from the placeholder.
    d.show();
    EXPECT_EQ(d.editFileName->text(), cookvale::TDialogSaveHTM::kPlaceholder);
    ui_.answerSaveFile(std::nullopt);
    click(d.btnFileChoose);
    EXPECT_EQ(d.editFileName->text(), cookvale::TDialogSaveHTM::kPlaceholder);
}

TEST_F(SaveHtmDialog, WithoutTemplatesOkSaysSoAndWritesNothing) {
    fs::remove_all(templates());
    dialog().FormCreate(q(program_));
    dialog().show();
    EXPECT_EQ(dialog().FileListBox1->count(), 0);
    const fs::path out = program_ / "tarte.htm";
    ui_.answerSaveFile(q(out));
    click(dialog().btnFileChoose);
    ui_.answerMessage(Button::Ok);
    click(dialog().BtnOk);
    EXPECT_EQ(ui_.messages(), QStringList{"Invalid Template File"});
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(SaveHtmDialog, APreviewFolderThatCannotBeMadeIsReported) {
    std::ofstream(program_ / "TEMP.%%%") << "a file where the folder should be";
    ui_.answerMessage(Button::Ok);
    dialog().show();
    EXPECT_EQ(ui_.messages(),
              QStringList{"Error Creating the Directory:\n" + q(program_ / "TEMP.%%%")});
}

} // namespace
