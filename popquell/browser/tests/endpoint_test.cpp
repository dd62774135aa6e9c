// SPDX-License-Identifier: MIT
#include "browser/endpoint.h"
#include "testsupport/case_name.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

struct PortFileCase {
    const char* text;
    const char* expected; // nullptr: not a DevToolsActivePort file
};

class DevToolsActivePortText : public testing::TestWithParam<PortFileCase> {};

TEST_P(DevToolsActivePortText, GivesTheBrowserSocket) {
    const auto got = browser::parseDevToolsActivePort(GetParam().text);
    if (GetParam().expected == nullptr)
        EXPECT_FALSE(got.has_value()) << *got;
    else
        EXPECT_EQ(got.value_or("<none>"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, DevToolsActivePortText,
                         testing::Values(PortFileCase{"9222\n/devtools/browser/ab-12\n",
                                                      "ws://127.0.0.1:9222/devtools/browser/ab-12"},
                                         PortFileCase{"41001\r\n/devtools/browser/x\r\n",
                                                      "ws://127.0.0.1:41001/devtools/browser/x"},
                                         PortFileCase{"41001\n/devtools/browser/x",
                                                      "ws://127.0.0.1:41001/devtools/browser/x"},
                                         PortFileCase{"", nullptr}, PortFileCase{"9222\n", nullptr},
                                         PortFileCase{"port\n/devtools/browser/x\n", nullptr},
                                         PortFileCase{"0\n/devtools/browser/x\n", nullptr},
                                         PortFileCase{"70000\n/devtools/browser/x\n", nullptr},
                                         PortFileCase{"9222\n/etc/passwd\n", nullptr}),
                         [](const auto& p) {
                             return testsupport::caseName(p.param.text, p.index);
                         });

TEST(VersionAnswer, TakesTheDebuggerUrlOnly) {
    EXPECT_EQ(
        browser::parseVersionAnswer(
            R"({"Browser":"Chrome/1","webSocketDebuggerUrl":"ws://127.0.0.1:5/devtools/browser/q"})")
            .value_or(""),
        "ws://127.0.0.1:5/devtools/browser/q");
    EXPECT_FALSE(browser::parseVersionAnswer(R"({"Browser":"Chrome/1"})"));
    EXPECT_FALSE(browser::parseVersionAnswer("not json"));
    EXPECT_FALSE(browser::parseVersionAnswer(R"({"webSocketDebuggerUrl":"http://x"})"));
}

TEST(Resolve, PrefersTheGivenSocketThenThePortThenTheProfile) {
    QTemporaryDir profile;
    QFile file(profile.path() + "/DevToolsActivePort");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("1234\n/devtools/browser/p\n");
    file.close();

    browser::Location where;
    where.profileDir = profile.path().toStdString();
    EXPECT_EQ(browser::resolve(where).value_or(""), "ws://127.0.0.1:1234/devtools/browser/p");

    where.webSocketUrl = "ws://127.0.0.1:1/devtools/browser/given";
    EXPECT_EQ(browser::resolve(where).value_or(""), where.webSocketUrl);
}

TEST(Resolve, FindsNothingWithoutABrowser) {
    QTemporaryDir empty;
    browser::Location where;
    where.profileDir = empty.path().toStdString();
    EXPECT_FALSE(browser::resolve(where));

    browser::Location port;
    port.port = 1; // nothing listens on port 1 of loopback
    EXPECT_FALSE(browser::resolve(port, 300));
}

} // namespace
