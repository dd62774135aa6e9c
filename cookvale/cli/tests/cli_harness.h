// SPDX-License-Identifier: MIT
// Runs cookvale-cli (COOKVALE_CLI) as a subprocess and collects its exit code and output.
#pragma once

#include "testsupport/temp_folder.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace cli_harness {

namespace fs = std::filesystem;

// A fresh folder of the test's own, removed with everything in it.
class TempFolder : public testsupport::TempFolder {
public:
    TempFolder() : testsupport::TempFolder("cookvale-cli-test") {}
};

struct Result {
    int code = -1;
    std::string out, err;
};

// Wraps in single quotes for the shell, turning each quote into '\'' (close, escaped quote,
// reopen), so it's becomes 'it'\''s'.
inline std::string shellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream b;
    b << in.rdbuf();
    return b.str();
}

inline Result run(const std::vector<std::string>& args, const std::string& env = {}) {
    TempFolder io;
    // env is put in unquoted, so it can hold several NAME=value pairs.
    std::string cmd = (env.empty() ? std::string() : "env " + env + " ") + shellQuote(COOKVALE_CLI);
    for (const auto& a : args) cmd += " " + shellQuote(a);
    // Output goes to files in the folder, read back before io is removed at the return.
    cmd += " >" + shellQuote((io.path() / "out").string()) + " 2>" +
           shellQuote((io.path() / "err").string());
    int status = std::system(cmd.c_str());
    Result r;
    // A run ended by a signal has no exit status and is reported as -1.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(io.path() / "out");
    r.err = slurp(io.path() / "err");
    return r;
}

inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    // A final newline gives no empty last element.
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

} // namespace cli_harness
