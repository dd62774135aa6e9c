// SPDX-License-Identifier: MIT
#include "vexsetup/distribution.h"

#include <array>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include "text.h"
#include "vexsetup/ini_file.h"
#include "vexsetup/manifest.h"
#include "vexsetup/registry_access.h"

namespace vexsetup {

namespace {

bool MakerKeyOpens() {
    registry::HKEY key = nullptr;
    if (registry::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kMakerKey, 0, registry::KEY_READ, &key) !=
        registry::ERROR_SUCCESS)
        return false;
    registry::RegCloseKey(key);
    return true;
}

// Characters that stay as they are in a query value; '@' and '.' keep an address readable.
bool Unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '~' || c == '@';
}

std::string PercentEncode(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (Unreserved(c)) {
            out += static_cast<char>(c);
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

std::string Base(const SetupState& state) {
    return BuildMakerPageURL(state.ResellerCode, kProductKey, kProductCode);
}

} // namespace

void ImportDistributionFiles(const std::string& setupFolder) {
    const std::string dir =
        setupFolder.empty() || setupFolder.back() == '/' ? setupFolder : setupFolder + "/";
    if (auto lines = LoadLines(dir + "SID.txt"); lines && !lines->empty()) {
        int sid = ParseInt(ToLower((*lines)[0])).value_or(-1);
        if (sid >= 1)
            SetNotedValue(HKEY_CURRENT_USER, kProductKey, std::to_string(sid), "sid", varString);
    }
    if (auto ini = IniFile::Load(dir + "Defs.ini")) {
        const std::pair<const char*, const char*> values[] = {{"Identification", "cdc"},
                                                              {"Distribution", "dcc"},
                                                              {"Distribution", "drc"},
                                                              {"Url", "disp"}};
        for (auto [section, name] : values)
            SetNotedValue(HKEY_CURRENT_USER, kProductKey, ini->ReadString(section, name, ""), name,
                          varString);
        std::string mo = ini->ReadString("Affiliate", "mo", "");
        if (!mo.empty() && !MakerKeyOpens())
            SetNotedValue(HKEY_LOCAL_MACHINE, kMakerKey, mo, "mo", varString);
    }
}

int ReadResellerCode(const std::string& folder) {
    static const std::array<std::pair<const char*, int>, 5> resellers{
        {{"web", -1}, {"ann", -4}, {"xpp", -3}, {"xsh", -5}, {"xss", -2}}};
    std::vector<std::string> lines =
        LoadLines(folder + "Reseller.txt").value_or(std::vector<std::string>{});
    int code = -1;
    if (!lines.empty()) {
        std::string line = ToLower(lines[0]);
        code = ParseInt(line).value_or(-1);
        if (code == -1) {
            for (auto [name, value] : resellers)
                if (line == name) code = value;
        }
    }
    return code == -1 ? 1 : code;
}

void WriteAffiliateMark() {
    if (!MakerKeyOpens())
        SetNotedValue(HKEY_LOCAL_MACHINE, kMakerKey, std::string("2"), "mo", varString);
}

std::string BuildMakerPageURL(int resellerCode, const std::string& productKeyPath,
                              const std::string& productCode) {
    std::string url = GetRegistryString(HKEY_CURRENT_USER, kMakerKey, "disp");
    if (url.empty()) url = kDefaultDisplayPage;
    std::string separator = "?";
    auto append = [&](const std::string& name, const std::string& value) {
        url += separator + name + "=" + value;
        separator = "&";
    };
    if (!productCode.empty()) append("pc", productCode);
    append("rc", std::to_string(resellerCode));
    const std::pair<HKEY, const char*> tracked[] = {{HKEY_CURRENT_USER, "cd"},
                                                    {HKEY_CURRENT_USER, "dcc"},
                                                    {HKEY_CURRENT_USER, "drc"},
                                                    {HKEY_LOCAL_MACHINE, "mo"},
                                                    {HKEY_CURRENT_USER, "sid"}};
    for (auto [root, name] : tracked) {
        std::string value =
            GetRegistryString(root, root == HKEY_LOCAL_MACHINE ? kMakerKey : productKeyPath, name);
        if (!value.empty()) append(name, value);
    }
    return url;
}

std::string ProductsPageURL(const SetupState& state) {
    return Base(state) + "&ps="
                         "F"
                         "&oc="
                         "6";
}

std::string AdvertPageURL(const SetupState& state, int advert) {
    static const char* const campaigns[] = {"38971", "42036", "4060"};
    if (advert < 1 || advert > 3)
        throw std::out_of_range("AdvertPageURL: no advert " + std::to_string(advert));
    const char* rpc = campaigns[advert - 1];
    return Base(state) +
           "&ps="
           "F"
           "&oc="
           "7"
           "&rpc=" +
           rpc;
}

std::string ClosingPageURL(const SetupState& state) {
    return Base(state) + "&oc="
                         "11"
                         "&ps="
                         "F";
}

std::string OptInPageURL(const SetupState& state, const std::string& emailAddress) {
    return Base(state) +
           "&ps=R&oc="
           "21"
           "&ead=" +
           PercentEncode(emailAddress);
}

} // namespace vexsetup
