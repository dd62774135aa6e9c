// SPDX-License-Identifier: MIT
// import FILE... run as a subprocess, as scripts use it.
#include "cli_harness.h"
#include "datafolder/datafolder.h"
#include "db/sqlite.h"

#include <gtest/gtest.h>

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
    Result r = run({fixture("cut.mmf"), fixture("broken.html")});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "1 imported, 0 skipped as duplicates, 2 refused\n"
                     "  cut.mmf: line 12: \"Pot Roast\": the file ends inside the recipe\n"
                     "  broken.html: line 2: broken JSON (unterminated array at character 111)\n");
    EXPECT_EQ(recipes(), 1);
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
