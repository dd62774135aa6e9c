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
        << "; user's aliases\r\n[CK_DB_REL2]\r\nPATH = /srv/other/Data\r\n";
    db::Session s;
    s.loadAliasFile((d / "aliases.ini").string());
    s.addAlias("CK_DB_REL2", "STANDARD", {"PATH=/opt/cookvale/Data", "ENABLE BCD=FALSE"});
    EXPECT_EQ(s.aliasPath("CK_DB_REL2"), "/srv/other/Data");
    s.addAlias("OTHER", "STANDARD", {"PATH=/x", "DEFAULT DRIVER=PARADOX"});
    EXPECT_EQ(s.alias("other").param("default driver"), "PARADOX") << "names are case-insensitive";
    fs::remove_all(d);
}

TEST(Session, MissingAliasFileAddsNothingAndBadLinesAreNamed) {
    auto d = tempDir("bad");
    db::Session s;
    s.loadAliasFile((d / "absent.ini").string());
    EXPECT_FALSE(s.hasAlias("CK_DB_REL2"));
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
    db::Session s;
    s.addAlias("CK_DB_REL2", "STANDARD", {"PATH=/nonexistent/folder/Data"});
    try {
        s.database("CK_DB_REL2");
        FAIL();
    } catch (const db::Error& e) {
        EXPECT_NE(std::string(e.what()).find("unable to open database file"), std::string::npos)
            << e.what();
    }
}

TEST(Session, UserAliasFileFollowsXdgConfigHome) {
    ::setenv("XDG_CONFIG_HOME", "/tmp/xdgcfg", 1);
    EXPECT_EQ(db::Session::userAliasFile(), "/tmp/xdgcfg/cookvale/aliases.ini");
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("HOME", "/home/u", 1);
    EXPECT_EQ(db::Session::userAliasFile(), "/home/u/.config/cookvale/aliases.ini");
}
