// SPDX-License-Identifier: MIT
#include "db/session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {
fs::path tempDir(const std::string& name) {
    auto d = fs::temp_directory_path() / ("sessiontest-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}
} // namespace

TEST(Session, AnExistingAliasIsKeptWithItsPath) {
    auto d = tempDir("alias");
    std::ofstream(d / "aliases.ini")
        << "; user's aliases\r\n[MY_ALIAS]\r\nPATH = /srv/other/Data\r\n";
    db::Session s("data.db");
    s.loadAliasFile((d / "aliases.ini").string());
    s.addAlias("MY_ALIAS", "STANDARD", {"PATH=/opt/app/Data", "ENABLE BCD=FALSE"});
    EXPECT_EQ(s.aliasPath("MY_ALIAS"), "/srv/other/Data");
    s.addAlias("OTHER", "STANDARD", {"PATH=/x", "DEFAULT DRIVER=PARADOX"});
    EXPECT_EQ(s.alias("other").param("default driver"), "PARADOX") << "names are case-insensitive";
    fs::remove_all(d);
}

TEST(Session, MissingAliasFileAddsNothingAndBadLinesAreNamed) {
    auto d = tempDir("bad");
    db::Session s("data.db");
    s.loadAliasFile((d / "absent.ini").string());
    EXPECT_FALSE(s.hasAlias("MY_ALIAS"));
    std::ofstream(d / "bad.ini") << "[A]\nPATH=/a\njust words\n";
    try {
        s.loadAliasFile((d / "bad.ini").string());
        FAIL();
    } catch (const db::Error& e) {
        EXPECT_NE(std::string(e.what()).find("bad.ini:3"), std::string::npos) << e.what();
    }
    fs::remove_all(d);
}

TEST(Session, DatabaseOfAMissingFolderFailsWithTheEnginesText) {
    db::Session s("data.db");
    s.addAlias("MY_ALIAS", "STANDARD", {"PATH=/nonexistent/folder/Data"});
    try {
        s.database("MY_ALIAS");
        FAIL();
    } catch (const db::Error& e) {
        EXPECT_NE(std::string(e.what()).find("unable to open database file"), std::string::npos)
            << e.what();
    }
}

TEST(Session, UserAliasFileFollowsXdgConfigHome) {
    ::setenv("XDG_CONFIG_HOME", "/tmp/xdgcfg", 1);
    EXPECT_EQ(db::Session::userAliasFile("someprogram"), "/tmp/xdgcfg/someprogram/aliases.ini");
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("HOME", "/home/u", 1);
    EXPECT_EQ(db::Session::userAliasFile("someprogram"), "/home/u/.config/someprogram/aliases.ini");
}
