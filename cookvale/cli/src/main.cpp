// SPDX-License-Identifier: MIT
// cookvale-cli [--data DIR] COMMAND [ARGS]
#include "commands.h"

#include <exception>
#include <iostream>
#include <string_view>

namespace {

void printUsage(std::ostream& out) {
    out << "Usage: cookvale-cli [--data DIR] COMMAND [ARGS]\n"
           "  --data DIR   work on the data folder DIR (default: Data beside the program)\n"
           "Commands:\n";
    for (const cli::Command& c : cli::commandTable())
        out << "  " << c.name << (*c.synopsis ? " " : "") << c.synopsis << '\n';
}

int usageError(const std::string& message) {
    std::cerr << "cookvale-cli: " << message << '\n';
    printUsage(std::cerr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // Lists run to thousands of lines; the streams need not keep step with C stdio.
    std::ios::sync_with_stdio(false);
    cli::Invocation inv;
    int i = 1;
    for (; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "--help" || a == "-h") {
            printUsage(std::cout);
            return 0;
        }
        if (a == "--data") {
            if (i + 1 >= argc) return usageError("--data needs a folder");
            inv.dataOption = argv[++i];
        } else if (a.starts_with("-")) {
            return usageError("unknown option " + std::string(a));
        } else {
            break;
        }
    }
    if (i >= argc) return usageError("no command given");
    std::string_view name = argv[i];
    const cli::Command* command = nullptr;
    for (const cli::Command& c : cli::commandTable())
        if (name == c.name) command = &c;
    if (!command) return usageError("unknown command " + std::string(name));
    inv.args.assign(argv + i + 1, argv + argc);
    try {
        return command->run(inv);
    } catch (const cli::UsageError& e) {
        return usageError(e.what());
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
}
