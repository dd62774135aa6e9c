// SPDX-License-Identifier: MIT
// Sites after a public suffix list in its published layout (a fixture of our own), and after the
// system's copy of the list.
#include "browser/site.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>

namespace {

// The layout of the published list: a licence header, section markers, comments before groups,
// Unicode names, wildcard and exception rules, and the private section.
constexpr const char* kList =
    R"(// This Source Code Form is subject to the terms of the Mozilla Public
// License, v. 2.0.

// ===BEGIN ICANN DOMAINS===

// com : https://en.wikipedia.org/wiki/.com
com

// uk : https://en.wikipedia.org/wiki/.uk
uk
co.uk
  org.uk

// ck : https://en.wikipedia.org/wiki/.ck
*.ck
!www.ck

// 公司.cn
cn
公司.cn

// ===END ICANN DOMAINS===
// ===BEGIN PRIVATE DOMAINS===

// GitHub, Inc.
github.io

// ===END PRIVATE DOMAINS===
)";

struct SiteCase {
    const char* name;
    const char* host;
    const char* site; // empty: none
};

void PrintTo(const SiteCase& c, std::ostream* out) {
    *out << c.name;
}

class Sites : public testing::TestWithParam<SiteCase> {
protected:
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        const std::string path = dir_->path().toStdString() + "/public_suffix_list.dat";
        std::ofstream(path, std::ios::binary) << kList;
        list_ = new browser::PublicSuffixes(path);
    }
    static void TearDownTestSuite() {
        delete list_;
        delete dir_;
    }
    static QTemporaryDir* dir_;
    static browser::PublicSuffixes* list_;
};

QTemporaryDir* Sites::dir_ = nullptr;
browser::PublicSuffixes* Sites::list_ = nullptr;

TEST_P(Sites, AreTheRegistrableDomain) {
    EXPECT_EQ(list_->site(GetParam().host), GetParam().site);
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, Sites,
    testing::Values(SiteCase{"Bare", "example.com", "example.com"},
                    SiteCase{"Www", "www.example.com", "example.com"},
                    SiteCase{"Subdomain", "shop.www.example.com", "example.com"},
                    SiteCase{"UpperCaseAndTrailingDot", "WWW.Example.COM.", "example.com"},
                    SiteCase{"TwoLabelSuffix", "www.example.co.uk", "example.co.uk"},
                    SiteCase{"RuleIndented", "news.example.org.uk", "example.org.uk"},
                    SiteCase{"SuffixItself", "co.uk", ""},
                    SiteCase{"WwwOfASuffixIsASite", "www.co.uk", "www.co.uk"},
                    SiteCase{"Wildcard", "shop.example.ck", "shop.example.ck"},
                    SiteCase{"UnderAWildcardOnly", "example.ck", ""},
                    SiteCase{"Exception", "a.www.ck", "www.ck"},
                    SiteCase{"UnicodeRuleInAsciiHost", "www.xn--55qx5d.cn", "www.xn--55qx5d.cn"},
                    SiteCase{"UnicodeRuleItself", "xn--55qx5d.cn", ""},
                    SiteCase{"PrivateSection", "alice.github.io", "alice.github.io"},
                    SiteCase{"UnlistedTopLevel", "www.example.test", "example.test"},
                    SiteCase{"SingleLabel", "localhost", ""}, SiteCase{"Ipv4", "127.0.0.1", ""},
                    SiteCase{"Ipv6", "[::1]", ""}),
    [](const testing::TestParamInfo<SiteCase>& p) { return std::string(p.param.name); });

// Without a list only the leading "www." goes: the commonest case is still one site.
TEST(SitesWithoutAList, AreTheHostLessALeadingWww) {
    const browser::PublicSuffixes none("/no/such/list.dat");
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.site("www.example.com"), "example.com");
    EXPECT_EQ(none.site("shop.example.com"), "shop.example.com");
}

// The system's list tells real sites apart.
TEST(SystemSites, KnowTheRealSuffixes) {
    const auto& list = browser::PublicSuffixes::system();
    if (list.empty()) GTEST_SKIP() << "the publicsuffix package is not installed";
    EXPECT_EQ(list.site("www.bbc.co.uk"), "bbc.co.uk");
    EXPECT_NE(list.site("alice.github.io"), list.site("bob.github.io"));
    EXPECT_EQ(list.site("www.example.com"), list.site("example.com"));
}

} // namespace
