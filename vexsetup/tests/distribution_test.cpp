// SPDX-License-Identifier: MIT
#include "support.h"
#include "testsupport/case_name.h"
#include "vexsetup/distribution.h"
#include "vexsetup/ini_file.h"
#include "vexsetup/registry_access.h"

namespace vexsetup::testing {
namespace {

class Distribution : public Sandbox {
protected:
    std::string Product(const std::string& name) {
        return GetRegistryString(HKEY_CURRENT_USER, kProductKey, name);
    }
    std::string MachineMark() { return GetRegistryString(HKEY_LOCAL_MACHINE, kMakerKey, "mo"); }
};

struct ResellerCase {
    std::optional<std::string> file; // nothing: no Reseller.txt
    int code;
};

class ResellerCode : public Distribution, public ::testing::WithParamInterface<ResellerCase> {};

TEST_P(ResellerCode, FirstLineGivesTheCode) {
    if (GetParam().file) WriteFile(extract / "Reseller.txt", *GetParam().file);
    EXPECT_EQ(ReadResellerCode(ExtractDir()), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResellerCode,
    ::testing::Values(ResellerCase{"XSS\r\n", -2}, ResellerCase{"xss", -2},
                      ResellerCase{"ann\n", -4}, ResellerCase{"Xpp", -3}, ResellerCase{"xsh", -5},
                      ResellerCase{"web\r\n", 1}, ResellerCase{"7\r\nxss\r\n", 7},
                      ResellerCase{"-1", 1}, ResellerCase{"0", 0}, ResellerCase{"", 1},
                      ResellerCase{"unknown", 1}, ResellerCase{"\nxss", 1},
                      ResellerCase{std::nullopt, 1}),
    [](const auto& p) { return testsupport::caseName(p.param.file.value_or("no_file"), p.index); });

struct SidCase {
    std::string text;
    std::optional<std::string> sid;
};

class SiteId : public Distribution, public ::testing::WithParamInterface<SidCase> {};

TEST_P(SiteId, WrittenOnlyWhenOneOrMore) {
    WriteFile(setupFolder / "SID.txt", GetParam().text);
    ImportDistributionFiles(setupFolder.string());
    EXPECT_EQ(RegistryValueExists(HKEY_CURRENT_USER, kProductKey, "sid"),
              GetParam().sid.has_value());
    if (GetParam().sid) {
        EXPECT_EQ(Product("sid"), *GetParam().sid);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SiteId,
                         ::testing::Values(SidCase{"12\r\n", "12"}, SidCase{"1", "1"},
                                           SidCase{"0", std::nullopt}, SidCase{"-3", std::nullopt},
                                           SidCase{"twelve", std::nullopt},
                                           SidCase{"", std::nullopt}, SidCase{"\n12", std::nullopt},
                                           SidCase{"007\n", "7"}),
                         [](const auto& p) {
                             return testsupport::caseName(p.param.text, p.index);
                         });

TEST_F(Distribution, NoDistributionFilesWriteNothing) {
    ImportDistributionFiles(setupFolder.string());
    EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, kProductKey));
    EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kMakerKey));
}

TEST_F(Distribution, DefinitionsAreWrittenAlsoWhenEmpty) {
    WriteFile(setupFolder / "Defs.ini", "; delivered by the maker\r\n"
                                        "[Identification]\r\ncdc=C1\r\n\r\n"
                                        "[distribution]\r\n  dcc =  D 2  \r\n# no drc here\r\n"
                                        "[Url]\r\ndisp=\"http://x.example/p.php\"\r\n");
    ImportDistributionFiles(setupFolder.string());
    EXPECT_EQ(Product("cdc"), "C1");
    EXPECT_EQ(Product("dcc"), "D 2");
    EXPECT_TRUE(RegistryValueExists(HKEY_CURRENT_USER, kProductKey, "drc"));
    EXPECT_EQ(Product("drc"), "");
    EXPECT_EQ(Product("disp"), "http://x.example/p.php");
    EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kMakerKey)); // no "mo"
}

TEST_F(Distribution, MarkFromDefinitionsOnlyOnAMachineWithoutTheMakersKey) {
    WriteFile(setupFolder / "Defs.ini", "[Affiliate]\nmo=77\n");
    ImportDistributionFiles(setupFolder.string());
    EXPECT_EQ(MachineMark(), "77");

    SetRegistryValue(HKEY_LOCAL_MACHINE, kMakerKey, true, std::string("5"), "mo", varString);
    ImportDistributionFiles(setupFolder.string());
    EXPECT_EQ(MachineMark(), "5");
    WriteAffiliateMark();
    EXPECT_EQ(MachineMark(), "5");
}

TEST_F(Distribution, AffiliateMarkOnAFreshMachine) {
    WriteAffiliateMark();
    EXPECT_EQ(MachineMark(), "2");
    DeleteRegistryValue(HKEY_LOCAL_MACHINE, kMakerKey, "mo");
    WriteAffiliateMark(); // the key exists now, so nothing is written
    EXPECT_FALSE(RegistryValueExists(HKEY_LOCAL_MACHINE, kMakerKey, "mo"));
}

struct IniCase {
    const char* name;
    std::string text;
    std::string section, key, expected;
};

class IniForms : public ::testing::TestWithParam<IniCase> {};

TEST_P(IniForms, Read) {
    IniFile ini = IniFile::Parse(GetParam().text);
    EXPECT_EQ(ini.ReadString(GetParam().section, GetParam().key, "<none>"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniForms,
    ::testing::Values(IniCase{"plain", "[S]\nk=v\n", "S", "k", "v"},
                      IniCase{"crlf", "[S]\r\nk=v\r\n", "S", "k", "v"},
                      IniCase{"blanks", "[ S ]\n  k  =  v w  \n", "S", "k", "v w"},
                      IniCase{"case", "[sEc]\nKeY=v\n", "Sec", "key", "v"},
                      IniCase{"bom", "\xEF\xBB\xBF[S]\nk=v\n", "S", "k", "v"},
                      IniCase{"quoted", "[S]\nk=\" v \"\n", "S", "k", " v "},
                      IniCase{"equals in value", "[S]\nk=a=b\n", "S", "k", "a=b"},
                      IniCase{"empty value", "[S]\nk=\n", "S", "k", ""},
                      IniCase{"semicolon comment", "[S]\n;k=v\n", "S", "k", "<none>"},
                      IniCase{"hash comment", "[S]\n#k=v\n", "S", "k", "<none>"},
                      IniCase{"other section", "[T]\nk=v\n[S]\nj=w\n", "S", "k", "<none>"},
                      IniCase{"before any section", "k=v\n[S]\n", "S", "k", "<none>"},
                      IniCase{"first of two wins", "[S]\nk=1\nk=2\n", "S", "k", "1"},
                      IniCase{"section again", "[S]\na=1\n[T]\n[S]\nk=2\n", "S", "k", "2"},
                      IniCase{"no equals", "[S]\nk\n", "S", "k", "<none>"},
                      IniCase{"bare CR lines", "[S]\rk=v\r", "S", "k", "v"}),
    [](const auto& p) {
        std::string n = p.param.name;
        for (char& c : n)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

TEST_F(Distribution, DefaultPageAddress) {
    SetupState state;
    EXPECT_EQ(ProductsPageURL(state),
              "https://www.quillon.example/php/disp0201.php?pc=64000&rc=1&ps=F&oc=6");
}

TEST_F(Distribution, PageAddressCarriesTheStoredValuesInOrder) {
    for (auto [name, value] : {std::pair{"sid", "12"}, {"drc", "R"}, {"cd", "C"}, {"dcc", ""}})
        SetRegistryValue(HKEY_CURRENT_USER, kProductKey, true, std::string(value), name, varString);
    SetRegistryValue(HKEY_LOCAL_MACHINE, kMakerKey, true, std::string("2"), "mo", varString);
    SetRegistryValue(HKEY_CURRENT_USER, kMakerKey, true, std::string("http://d.example/x.php"),
                     "disp", varString);
    EXPECT_EQ(BuildMakerPageURL(-2, kProductKey, "64000"),
              "http://d.example/x.php?pc=64000&rc=-2&cd=C&drc=R&mo=2&sid=12");
    EXPECT_EQ(BuildMakerPageURL(3, kProductKey, ""),
              "http://d.example/x.php?rc=3&cd=C&drc=R&mo=2&sid=12");
}

TEST_F(Distribution, PageSuffixes) {
    SetupState state;
    state.ResellerCode = 5;
    const std::string base = "https://www.quillon.example/php/disp0201.php?pc=64000&rc=5";
    EXPECT_EQ(AdvertPageURL(state, 1), base + "&ps=F&oc=7&rpc=38971");
    EXPECT_EQ(AdvertPageURL(state, 2), base + "&ps=F&oc=7&rpc=42036");
    EXPECT_EQ(AdvertPageURL(state, 3), base + "&ps=F&oc=7&rpc=4060");
    EXPECT_THROW(AdvertPageURL(state, 4), std::out_of_range);
    EXPECT_EQ(ClosingPageURL(state), base + "&oc=11&ps=F");
    EXPECT_EQ(OptInPageURL(state, "a.b@c.de"), base + "&ps=R&oc=21&ead=a.b@c.de");
}

TEST_F(Distribution, TypedAddressCannotAddParameters) {
    SetupState state;
    EXPECT_EQ(OptInPageURL(state, "a b@c.de&rc=9#x"),
              "https://www.quillon.example/php/"
              "disp0201.php?pc=64000&rc=1&ps=R&oc=21&ead=a%20b@c.de%26rc%3D9%23x");
}

} // namespace
} // namespace vexsetup::testing
