// SPDX-License-Identifier: MIT
// Distribution information for the maker: which reseller, site, campaign and affiliate this copy
// came from, kept in the registry and appended to the addresses of the maker's pages.
#pragma once

#include <string>

#include "vexsetup/setup.h"

namespace vexsetup {

inline constexpr const char* kDefaultDisplayPage = "https://www.quillon.example/php/disp0201.php";

// Reads "SID.txt" and "Defs.ini" in setupFolder (the setup program's own folder) into the
// registry. Missing or unreadable files are skipped.
void ImportDistributionFiles(const std::string& setupFolder);

// The reseller code from folder + "Reseller.txt" (folder ends with '/'): 1 unless the file says
// otherwise.
int ReadResellerCode(const std::string& folder);

// Marks the machine as this maker's (HKLM "mo" = "2") unless the maker's key already exists.
void WriteAffiliateMark();

// The display page with pc, rc and the stored tracking values as its query.
std::string BuildMakerPageURL(int resellerCode, const std::string& productKeyPath,
                              const std::string& productCode);

// The addresses the pages open or request, built from the state's reseller code.
std::string ProductsPageURL(const SetupState& state);
std::string AdvertPageURL(const SetupState& state, int advert); // advert 1, 2 or 3
std::string ClosingPageURL(const SetupState& state);
// The address is percent-encoded, so that what the user typed cannot add or change parameters.
std::string OptInPageURL(const SetupState& state, const std::string& emailAddress);

} // namespace vexsetup
