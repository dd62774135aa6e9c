// SPDX-License-Identifier: MIT
// The bytes of a file in the fixtures folder.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

inline std::string fixtureBytes(const char* name) {
    std::ifstream in(std::string(FIXTURE_DIR) + "/" + name, std::ios::binary);
    std::ostringstream b;
    b << in.rdbuf();
    return b.str();
}
