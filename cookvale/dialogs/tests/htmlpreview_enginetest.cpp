// SPDX-License-Identifier: MIT
// The HTML dialog with the real browser engine: the preview shows the rendered recipe as the
// engine lays it out, runs no script, fetches nothing from the network, and prints to PDF;
// and the paper follows the locale.
#include "dialog_fixture.h"

#include "controls/GraphicButton.h"
#include "dialogs/DialogSaveHTM.h"
#include "paper.h"

#include "engine_driving.h"

#include <QElapsedTimer>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>

#include <cstdlib>
#include <functional>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using ui::ModalResult;

using enginetest::pdfText;
using enginetest::q;
using enginetest::waitFor;

class HtmlPreviewEngine : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        fs::create_directories(templates());
        rows(
            R"(UPDATE Recipe_Des SET "Recipe Name" = 'Tarte <script>document.title="x"</script>' WHERE R_ID = 1)");
        open();
        recipes().ShowAllRecipes();
        EXPECT_TRUE(recipes().qryRecipeDescDisplay.locate("R_ID", db::Value(1)));
    }
    void TearDown() override {
        dialogs().DialogSaveHTM->hide();
        DialogFixture::TearDown();
    }
    fs::path templates() const { return program_ / "SaveHTML Templates"; }

    // Shows the dialog on the template and waits for the engine to show the page.
    QString showAndRead(const std::string& templ) {
        std::ofstream(templates() / "t.rht") << templ;
        auto& d = *dialogs().DialogSaveHTM;
        d.FormCreate(q(program_));
        int loads = 0;
        d.OnPreviewLoaded = [&loads](bool) { ++loads; };
        d.show();
        EXPECT_NE(d.preview(), nullptr) << "the engine module did not load";
        if (!d.preview()) return {};
        EXPECT_TRUE(waitFor([&] { return loads > 0; })) << "the page never loaded";
        QString text;
        bool replied = false;
        d.preview()->pageText([&](const QString& t) {
            text = t;
            replied = true;
        });
        EXPECT_TRUE(waitFor([&] { return replied; }));
        d.OnPreviewLoaded = {};
        return text;
    }
};

TEST_F(HtmlPreviewEngine, ShowsTheRecipeAsTextRunningNoScriptAndFetchingNothing) {
    QTcpServer web;
    ASSERT_TRUE(web.listen(QHostAddress::LocalHost));
    const std::string remote = "http://127.0.0.1:" + std::to_string(web.serverPort());
    const QString text =
        showAndRead("<html><head><link rel=stylesheet href=\"" + remote +
                    "/s.css\"></head>\n<body>\n<h1>\n#RECIPENAME\n</h1>\n<p>\n"
                    "#LIST_INGREDIENT_START\n#INGREDIENT_NAME\n#LIST_INGREDIENT_END\n</p>\n"
                    "<script>document.body.append('SCRIPT RAN')</script>\n<img src=\"" +
                    remote + "/i.png\">\n</body>\n");
    EXPECT_TRUE(text.contains("Tarte <script>document.title=\"x\"</script>")) << text.toStdString();
    EXPECT_TRUE(text.contains("butter")) << text.toStdString();
    EXPECT_TRUE(text.contains("apples")) << text.toStdString();
    EXPECT_FALSE(text.contains("SCRIPT RAN")) << text.toStdString();
    QTest::qWait(300);
    EXPECT_FALSE(web.hasPendingConnections()) << "the preview reached the network";
}

// A template's own style sheet beside it applies in the preview, as in the user's browser.
TEST_F(HtmlPreviewEngine, AStyleSheetBesideTheTemplateApplies) {
    std::ofstream(templates() / "card.css") << ".hidden { display: none }\n";
    // The renderer keeps what follows the body line only, so a template links its sheet there.
    const QString text =
        showAndRead("<body>\n<link rel=stylesheet href=\"card.css\">\n"
                    "<p class=hidden>NOT SHOWN</p>\n<p>\n#RECIPENAME\n</p>\n</body>\n");
    EXPECT_TRUE(text.contains("Tarte")) << text.toStdString();
    EXPECT_FALSE(text.contains("NOT SHOWN")) << text.toStdString();
}

TEST_F(HtmlPreviewEngine, AnUnusableTemplateShowsTheErrorPage) {
    const QString text = showAndRead("<p>#RECIPENAME</p>\n");
    EXPECT_TRUE(text.contains("ERROR in the Template File")) << text.toStdString();
}

TEST_F(HtmlPreviewEngine, SaveAsPdfAndPrintWriteThePage) {
    showAndRead(
        "<body>\n<h1>\n#RECIPENAME\n</h1>\n#LIST_INGREDIENT_START\n<p>\n#INGREDIENT_NAME\n</p>\n"
        "#LIST_INGREDIENT_END\n</body>\n");
    auto& d = *dialogs().DialogSaveHTM;

    const fs::path pdf = program_ / "tarte.pdf";
    ui_.answerSaveFile(q(pdf));
    QTest::mouseClick(d.btnSavePdf, Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return fs::exists(pdf) && fs::file_size(pdf) > 0; }));
    const std::string saved = pdfText(pdf);
    EXPECT_NE(saved.find("Tarte"), std::string::npos) << saved;
    EXPECT_NE(saved.find("butter"), std::string::npos) << saved;

    // The print dialog, answered by choosing a PDF file as the printer.
    const fs::path printed = program_ / "printed.pdf";
    ui_.answerModal(ModalResult::Ok, [&](QDialog& dlg) {
        auto& print = dynamic_cast<QPrintDialog&>(dlg);
        print.printer()->setOutputFormat(QPrinter::PdfFormat);
        print.printer()->setOutputFileName(q(printed));
    });
    QTest::mouseClick(d.btnPrint, Qt::LeftButton);
    EXPECT_FALSE(d.btnPrint->isEnabled()) << "one print at a time";
    EXPECT_TRUE(waitFor([&] { return d.btnPrint->isEnabled(); }));
    // Printed as the engine lays the page out for paper: text that can be read back.
    const std::string onPaper = pdfText(printed);
    EXPECT_NE(onPaper.find("Tarte"), std::string::npos) << onPaper;
    EXPECT_NE(onPaper.find("butter"), std::string::npos) << onPaper;
    EXPECT_TRUE(ui_.messages().isEmpty());

    // Cancelled: nothing printed, nothing said.
    ui_.answerModal(ModalResult::Cancel);
    QTest::mouseClick(d.btnPrint, Qt::LeftButton);
    EXPECT_TRUE(ui_.messages().isEmpty());
    EXPECT_EQ(ui_.pendingAnswers(), 0u);
}

// The words of the PDF with their boxes (pdftotext -bbox), and the page size, in points.
struct PdfWords {
    double pageWidth = 0;
    int pages = 0;
    double right = 0; // the largest right edge of a word
    double left = 1e9;
};

PdfWords pdfWords(const fs::path& pdf) {
    const fs::path html = pdf.string() + ".bbox.html";
    PdfWords out;
    if (std::system(("pdftotext -bbox '" + pdf.string() + "' '" + html.string() + "'").c_str()) !=
        0)
        return out;
    std::ifstream in(html);
    std::string line;
    const auto attr = [](const std::string& l, const std::string& name) {
        const auto at = l.find(name + "=\"");
        return at == std::string::npos ? -1.0 : std::stod(l.substr(at + name.size() + 2));
    };
    while (std::getline(in, line)) {
        if (line.find("<page ") != std::string::npos) {
            ++out.pages;
            out.pageWidth = attr(line, "width");
        } else if (line.find("<word ") != std::string::npos) {
            out.right = std::max(out.right, attr(line, "xMax"));
            out.left = std::min(out.left, attr(line, "xMin"));
        }
    }
    return out;
}

TEST_F(HtmlPreviewEngine, PrintLaysALongRecipeOutOnPagesWithMargins) {
    // A long method and a line wider than any paper.
    std::string method;
    for (int i = 1; i <= 120; ++i) method += "Stir step " + std::to_string(i) + ".\r\n";
    rows("UPDATE Recipe_Des SET Procedures = '" + method + "' WHERE R_ID = 1");
    recipes().ShowAllRecipes();
    ASSERT_TRUE(recipes().qryRecipeDescDisplay.locate("R_ID", db::Value(1)));
    showAndRead("<body>\n<p style=\"white-space: nowrap\">\n#RECIPENAME\n</p>\n"
                "<p>a long line of words that goes on and on well past where any paper ends "
                "so that a page laid out for the screen would be wider than the paper is</p>\n"
                "#LIST_PROCEDURE_START\n<p>\n#PROCEDURE_ELEMENT\n</p>\n#LIST_PROCEDURE_END\n"
                "</body>\n");
    auto& d = *dialogs().DialogSaveHTM;
    d.resize(1400, 700); // a preview wider than the paper
    const fs::path printed = program_ / "long.pdf";
    ui_.answerModal(ModalResult::Ok, [&](QDialog& dlg) {
        auto& print = dynamic_cast<QPrintDialog&>(dlg);
        print.printer()->setOutputFormat(QPrinter::PdfFormat);
        print.printer()->setOutputFileName(q(printed));
        print.printer()->setPageSize(QPageSize(QPageSize::A4));
    });
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    QTest::keyClick(&d, Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] { return d.btnPrint->isEnabled() && fs::exists(printed); }));
    const PdfWords words = pdfWords(printed);
    EXPECT_GE(words.pages, 2) << "a long method breaks onto pages";
    EXPECT_NEAR(words.pageWidth, 595.3, 1.0) << "A4, as chosen in the print dialog";
    const double margin = 15 / 25.4 * 72; // 15 mm
    EXPECT_GE(words.left, margin - 1);
    EXPECT_LE(words.right, words.pageWidth - margin + 1) << "text stays inside the right margin";
    EXPECT_NE(pdfText(printed).find("Stir step 120."), std::string::npos);
}

TEST_F(HtmlPreviewEngine, EscapeInThePreviewClosesTheDialog) {
    showAndRead("<body>\n<h1>\n#RECIPENAME\n</h1>\n</body>\n");
    auto& d = *dialogs().DialogSaveHTM;
    QWidget* view = d.preview()->widget();
    QWidget* inner = view->focusProxy() ? view->focusProxy() : view;
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    inner->setFocus();
    QTest::keyClick(inner, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.PendingResult, cookvale::TFormTemplateDialog::mrCancel);
}

TEST(LocalPaper, LetterWhereTheLocaleUsesItA4Elsewhere) {
    struct Case {
        const char* locale;
        QPageSize::PageSizeId paper;
    } cases[] = {
        {"en_US.UTF-8", QPageSize::Letter}, {"en_CA", QPageSize::Letter},
        {"es_MX.UTF-8", QPageSize::Letter}, {"en_GB.UTF-8", QPageSize::A4},
        {"de_DE@euro", QPageSize::A4},      {"C.UTF-8", QPageSize::A4},
        {"POSIX", QPageSize::A4},           {"", QPageSize::A4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cookvale::webpreview::PaperForLocaleName(c.locale), c.paper) << c.locale;
}

} // namespace
