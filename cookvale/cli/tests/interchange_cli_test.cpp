// SPDX-License-Identifier: MIT
// export-rpf, import-rpf and render-html run as a subprocess, as scripts use them.
#include "cli_harness.h"
#include "datafolder/datafolder.h"
#include "db/sqlite.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace cli_harness;

class InterchangeCommands : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        dir_ = fs::temp_directory_path() /
               ("cookvale-cli-ix-" + std::to_string(rd()) + std::to_string(rd()));
        datafolder::createEmpty(dir_ / "Data");
        db::Connection c((dir_ / "Data" / "cookvale.db").string());
        c.exec(R"(
            INSERT INTO NUTR_DEF VALUES (208, 'kcal', 'Energy');
            INSERT INTO Recipe_Cuisine (Cuisine) VALUES ('French');
            INSERT INTO Recipe_Des (R_ID, "Recipe Name", Cuisine_ID, "Number of Serves", "Cooking Time")
                VALUES (1, 'Crêpes <fine>', 1, 4, 5);
            INSERT INTO Recipe_Ingredients ("Ingredient Name", R_ID, Quantity, Unit) VALUES ('flour', 1, 2, 'cup');
            INSERT INTO Recipe_NUT_DATA (R_ID, Nutr_No, Nutr_Val) VALUES (1, 208, 1000);
        )");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    Result run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--data", (dir_ / "Data").string()});
        return cli_harness::run(args);
    }

    fs::path dir_;
};

TEST_F(InterchangeCommands, ExportThenImportAsksAndOnlyYesAdds) {
    fs::path file = dir_ / "crepes.rpf";
    Result exported = run({"export-rpf", "1", file.string()});
    ASSERT_EQ(exported.code, 0) << exported.err;
    EXPECT_EQ(
        slurp(file).rfind(
            "RPFVERSION=1.0\r\n; --- Recipe Information ---\r\nRECIPENAME=Crêpes <fine>\r\n", 0),
        0u);

    Result declined = run({"import-rpf", file.string()});
    EXPECT_EQ(declined.code, 1);
    EXPECT_EQ(declined.err, "Information: Recipe with the same name and ingredient already exist\n"
                            "click Yes to add anyway or No to cancel No\n");

    Result added = run({"import-rpf", file.string(), "--yes"});
    EXPECT_EQ(added.code, 0) << added.err;
    EXPECT_EQ(added.out, "2\n");
    EXPECT_NE(added.err.find("New Recipe has been added.\n"), std::string::npos);
}

TEST_F(InterchangeCommands, ImportRefusesABadFileWithTheProgramsMessage) {
    fs::path file = dir_ / "bad.rpf";
    std::ofstream(file) << "RPFVERSION=2.0\n";
    Result r = run({"import-rpf", file.string(), "--yes"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Invalid File: wrong Version Number (expecting 1.0)\n");
}

TEST_F(InterchangeCommands, RenderHtmlThroughEachShippedTemplate) {
    int n = 0;
    for (const auto& t : fs::directory_iterator(TEMPLATE_DIR)) {
        fs::path out = dir_ / ("page" + std::to_string(++n) + ".htm");
        Result r = run({"render-html", "1", t.path().string(), out.string()});
        ASSERT_EQ(r.code, 0) << r.err;
        std::string page = slurp(out);
        EXPECT_EQ(page.rfind("<HTML>\n<HEAD>\n<TITLE>Crêpes &lt;fine&gt;</TITLE>\n", 0), 0u)
            << t.path();
        EXPECT_NE(page.find("\n5\n"), std::string::npos) << "cooking time as a plain number";
        EXPECT_NE(page.find("\n1000.00\n"), std::string::npos);
        EXPECT_NE(page.find("\n250\n"), std::string::npos) << "per serve";
        EXPECT_EQ(page.find("ERROR in the Template File"), std::string::npos);
    }
    EXPECT_GE(n, 3);
}

TEST_F(InterchangeCommands, FailuresAndUsage) {
    std::ofstream(dir_ / "nobody.rht") << "<p>#RECIPENAME</p>\n";
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{"export-rpf", "9", (dir_ / "x.rpf").string()}, 1, "No recipe with R_ID 9\n"},
        {{"export-rpf", "1", (dir_ / "none" / "x.rpf").string()},
         1,
         "Can't write the file: " + (dir_ / "none" / "x.rpf").string() + "\n"},
        {{"import-rpf", (dir_ / "absent.rpf").string()},
         1,
         "Can't open the file: " + (dir_ / "absent.rpf").string() + "\n"},
        {{"render-html", "1", (dir_ / "absent.rht").string(), (dir_ / "p.htm").string()},
         1,
         "Can't read the template: " + (dir_ / "absent.rht").string() + "\n"},
        {{"render-html", "1", (dir_ / "nobody.rht").string(), (dir_ / "q.htm").string()},
         1,
         "The template has no line with \"<body\": " + (dir_ / "nobody.rht").string() + "\n"},
        {{"export-rpf", "1"}, 2, ""},
        {{"export-rpf", "one", "x"}, 2, ""},
        {{"import-rpf", "a", "--no"}, 2, ""},
        {{"render-html", "1", "t"}, 2, ""},
    };
    for (const auto& c : cases) {
        Result r = run(c.args);
        EXPECT_EQ(r.code, c.code) << c.args[0] << " " << c.args.back();
        if (c.code == 2)
            EXPECT_NE(r.err.find("Usage: cookvale-cli"), std::string::npos);
        else
            EXPECT_EQ(r.err, c.err);
    }
    // The page of a missing template is written all the same, as the program shows it.
    EXPECT_NE(slurp(dir_ / "p.htm").find("ERROR in the Template File"), std::string::npos);
}

// What a command line prints on its standard output.
std::string toolOutput(const std::string& command) {
    TempFolder io;
    const fs::path out = io.path() / "out.txt";
    if (std::system((command + " >" + shellQuote(out.string())).c_str()) != 0) return {};
    return slurp(out);
}

// The PDF comes from the browser engine without a window; its text is what a reader sees.
TEST_F(InterchangeCommands, RenderPdfHoldsTheRecipeOnTheLocalesPaper) {
    const fs::path templ = fs::path(TEMPLATE_DIR) / "Printable Card.rht";
    struct Case {
        const char* locale;
        const char* paper; // as pdfinfo names it
    } cases[] = {{"LANG=C.UTF-8", "(A4)"}, {"LC_PAPER=en_US.UTF-8", "(letter)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        const fs::path pdf = dir_ / "card.pdf";
        Result r = cli_harness::run(
            {"--data", (dir_ / "Data").string(), "render-pdf", "1", templ.string(), pdf.string()},
            std::string("LC_ALL= ") + c.locale);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(slurp(pdf).rfind("%PDF", 0), 0u);
        const std::string shown = toolOutput("pdftotext " + shellQuote(pdf.string()) + " -");
        EXPECT_NE(shown.find("Crêpes <fine>"), std::string::npos) << shown;
        EXPECT_NE(shown.find("flour"), std::string::npos) << shown;
        EXPECT_NE(shown.find("250"), std::string::npos) << "per serve: " << shown;
        const std::string info = toolOutput("pdfinfo " + shellQuote(pdf.string()));
        EXPECT_NE(info.find(c.paper), std::string::npos) << info;
        fs::remove(pdf);
    }
}

TEST_F(InterchangeCommands, RenderPdfRefusesABadTemplateAndWritesNothing) {
    std::ofstream(dir_ / "nobody.rht") << "<p>#RECIPENAME</p>\n";
    struct Case {
        fs::path templ;
        std::string message;
    } cases[] = {
        {dir_ / "absent.rht", "Can't read the template: " + (dir_ / "absent.rht").string()},
        {dir_ / "nobody.rht",
         "The template has no line with \"<body\": " + (dir_ / "nobody.rht").string()},
    };
    for (const auto& c : cases) {
        Result r = run({"render-pdf", "1", c.templ.string(), (dir_ / "x.pdf").string()});
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, c.message + "\n");
        EXPECT_FALSE(fs::exists(dir_ / "x.pdf"));
    }
}

} // namespace
