// SPDX-License-Identifier: MIT
// import FILE... run as a subprocess, as scripts use it.
#include "cli_harness.h"
#include "datafolder/datafolder.h"
#include "db/sqlite.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

using namespace cli_harness;

class ImportCommand : public ::testing::Test {
protected:
    void SetUp() override { datafolder::createEmpty(folder_.path() / "Data"); }

    Result run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--data", (folder_.path() / "Data").string(), "import"});
        return cli_harness::run(args);
    }
    static std::string fixture(const char* name) { return (fs::path(FIXTURE_DIR) / name).string(); }
    std::int64_t recipes() {
        db::Connection c((folder_.path() / "Data" / "cookvale.db").string());
        db::Statement st(c, "SELECT COUNT(*) FROM Recipe_Des");
        st.step();
        return st.getInt(0);
    }

    TempFolder folder_;
};

TEST_F(ImportCommand, ManyFilesThenTheSameAgainWithEachDuplicateChoice) {
    Result first = run({fixture("collection.mmf"), fixture("graph.html"), fixture("list.json")});
    EXPECT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(first.out, "6 imported, 0 skipped as duplicates, 0 refused\n");
    EXPECT_EQ(recipes(), 6);

    // Without a terminal the question is shown and declined.
    Result asked = run({fixture("graph.html")});
    EXPECT_EQ(asked.code, 0);
    EXPECT_EQ(asked.out, "0 imported, 1 skipped as duplicates, 0 refused\n");
    EXPECT_EQ(
        asked.err,
        "Information: \"Weeknight Curry\" in graph.html:\nRecipe with the same name and ingredient "
        "already exist\nclick Yes to add anyway or No to cancel No\n");

    Result skipped = run({fixture("collection.mmf"), "--skip-duplicates"});
    EXPECT_EQ(skipped.out, "0 imported, 3 skipped as duplicates, 0 refused\n");
    EXPECT_EQ(skipped.err, "");

    Result added = run({"--yes", fixture("list.json")});
    EXPECT_EQ(added.out, "2 imported, 0 skipped as duplicates, 0 refused\n");
    EXPECT_EQ(recipes(), 8);
}

TEST_F(ImportCommand, RefusalsAreNamedTheRestIsStoredAndTheExitCodeTellsIt) {
    const fs::path cut = folder_.path() / "cut.mmf";
    fs::copy_file(fixture("cut.mmf"), cut);
    Result r = run({cut.string(), fixture("broken.html")});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "1 imported, 0 skipped as duplicates, 2 refused\n"
                     "  cut.mmf: line 12: \"Pot Roast\": the file ends inside the recipe\n"
                     "  broken.html: line 2: broken JSON (unterminated array at character 111)\n"
                     "The refused recipes of cut.mmf are in " +
                         cut.string() + ".errors.txt: mend them there and import that file.\n");
    EXPECT_EQ(recipes(), 1);
    EXPECT_TRUE(fs::exists(cut.string() + ".errors.txt"));
}

// A collection leaves as it came in: exported as one MealMaster file, it imports into another
// data folder whole.
TEST_F(ImportCommand, ExportedCollectionImportsElsewhere) {
    ASSERT_EQ(run({fixture("collection.mmf"), fixture("stew.mxp")}).code, 0);
    const std::string out = (folder_.path() / "all.mmf").string();
    auto exported =
        cli_harness::run({"--data", (folder_.path() / "Data").string(), "export-mm", out, "--all"});
    ASSERT_EQ(exported.code, 0) << exported.err;
    auto some = cli_harness::run(
        {"--data", (folder_.path() / "Data").string(), "export-mm", out + "2", "1", "99"});
    EXPECT_EQ(some.code, 1);
    EXPECT_EQ(some.err, "1 of the R_IDs are no recipe\n");

    TempFolder other;
    datafolder::createEmpty(other.path() / "Data");
    auto again = cli_harness::run({"--data", (other.path() / "Data").string(), "import", out});
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(again.out, "5 imported, 0 skipped as duplicates, 0 refused\n");
}

TEST_F(ImportCommand, TheEncodingChosen) {
    const fs::path dos = folder_.path() / "dos.mmf";
    std::ofstream(dos, std::ios::binary)
        << "MMMMM----- Recipe via Meal-Master (tm) v8.05\r\n\r\n      Title: Caf\x82\r\n\r\n"
           "      1 c  Milk\r\n\r\nMMMMM\r\n";
    EXPECT_EQ(run({dos.string(), "--encoding", "cp437"}).code, 0);
    EXPECT_EQ(run({dos.string(), "--encoding=windows-1252"}).code, 0);
    db::Connection c((folder_.path() / "Data" / "cookvale.db").string());
    db::Statement st(c, R"(SELECT group_concat("Recipe Name", '|') FROM Recipe_Des)");
    st.step();
    EXPECT_EQ(st.getText(0), "Caf\xC3\xA9|Caf\xE2\x80\x9A");
    Result bad = run({dos.string(), "--encoding", "latin-9"});
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find("unknown encoding latin-9"), std::string::npos);
}

TEST_F(ImportCommand, Usage) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {}, {"--yes", "--skip-duplicates", "x.mmf"}, {"--all"}}) {
        Result r = run(args);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find("Usage: cookvale-cli"), std::string::npos);
    }
}

} // namespace
