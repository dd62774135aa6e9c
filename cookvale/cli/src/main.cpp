// SPDX-License-Identifier: MIT
// cookvale-cli [--data DIR] COMMAND [ARGS]
#include "arguments.h"
#include "commands.h"

#include <exception>
#include <iostream>
#include <string>
#include <vector>

namespace {

void printUsage(std::ostream& out) {
    out << "Usage: cookvale-cli [--data DIR] COMMAND [ARGS]\n"
           "  --data DIR   work on the data folder DIR (default: Data beside the program)\n"
           "Options take their value as --name VALUE or --name=VALUE; -- ends the options.\n"
           "--json writes a listing as JSON (docs/cookvale.md lists its keys).\n"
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
    const std::vector<std::string> all(argv + 1, argv + argc);
    try {
        // The tool's own options come before the command; the command reads the rest. A later
        // --data overrides an earlier one, so a script can put its own after a default.
        const cli::Arguments global = cli::readArguments(
            all,
            {.options = {{"--data", cli::Option::Kind::Repeated, "a folder"}, {"--help"}, {"-h"}},
             .stopAtPositional = true});
        if (global.has("--help") || global.has("-h")) {
            printUsage(std::cout);
            return 0;
        }
        if (global.positional().empty()) return usageError("no command given");
        const std::string& name = global.positional().front();
        const cli::Command* command = nullptr;
        for (const cli::Command& c : cli::commandTable())
            if (name == c.name) command = &c;
        if (!command) return usageError("unknown command " + name);
        cli::Invocation inv;
        if (auto data = global.value("--data")) inv.dataOption = *data;
        inv.args = global.rest();
        const int code = command->run(inv);
        // An output that could not be written whole (a full disk, a closed pipe) is a failure,
        // so a script never takes a cut list for a whole one.
        if (code == 0 && !std::cout.flush()) {
            std::cerr << "Can't write the output\n";
            return 1;
        }
        return code;
    } catch (const cli::UsageError& e) {
        return usageError(e.what());
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
}
