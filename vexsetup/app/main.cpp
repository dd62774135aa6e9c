// SPDX-License-Identifier: MIT
// vexsetup: the setup program of Vexclean. `vexsetup --unattended [OPTIONS]` runs it without a window.
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "vexsetup/setup.h"
#include "vexsetup/unattended.h"

namespace {

// "SID.txt" and "Defs.ini" lie beside the program itself.
std::string ProgramFolder(const char* argv0) {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) exe = std::filesystem::absolute(argv0, ec);
    return exe.parent_path().string();
}

int RunWindowed() {
    std::cerr << "vexsetup: the setup pages are not part of this build; run it with --unattended.\n"
              << vexsetup::kUsage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return RunWindowed();
    if (args[0] == "--help" || args[0] == "-h") {
        std::cout << vexsetup::kUsage;
        return 0;
    }
    if (args[0] != "--unattended") {
        std::cerr << "vexsetup: " << args[0] << ": the options need --unattended first\n" << vexsetup::kUsage;
        return 2;
    }
    std::string error;
    auto options = vexsetup::ParseUnattendedArguments({args.begin() + 1, args.end()}, &error);
    if (!options) {
        std::cerr << "vexsetup: " << error << "\n" << vexsetup::kUsage;
        return 2;
    }
    try {
        return vexsetup::RunUnattended(*options, ProgramFolder(argv[0]), std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << vexsetup::kApplicationTitle << ": " << e.what() << "\n";
        return 1;
    }
}
