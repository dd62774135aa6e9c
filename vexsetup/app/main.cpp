// SPDX-License-Identifier: MIT
// vexsetup: the setup program of Vexclean. Without arguments it shows its pages;
// `vexsetup --unattended [OPTIONS]` runs it without a window.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include <QApplication>
#include <QMessageBox>

#include "ui/guardedapplication.h"
#include "ui/qtuiservices.h"
#include "vexsetup/desktop_services.h"
#include "vexsetup/manifest.h"
#include "vexsetup/pages.h"
#include "vexsetup/setup.h"
#include "vexsetup/unattended.h"

namespace {

std::string ProgramPath(const char* argv0) {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) exe = std::filesystem::absolute(argv0, ec);
    return exe.string();
}

// "SID.txt" and "Defs.ini" lie beside the program itself.
std::string ProgramFolder(const char* argv0) {
    return std::filesystem::path(ProgramPath(argv0)).parent_path().string();
}

bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (const char* value = std::getenv(name); value && *value) return true;
    return false;
}

int RunWindowed(int& argc, char** argv) {
    // Qt would end the process without a word a user understands.
    if (!HasDisplay()) {
        std::cerr
            << "vexsetup: there is no display to show the setup on; run it on the desktop, or with "
               "--unattended.\n"
            << vexsetup::kUsage;
        return 2;
    }
    // The application's standard exception display: an error that escapes a handler is shown, and
    // the page it came from stays open.
    ui::GuardedApplication app(argc, argv, [](const std::exception& e) {
        QMessageBox::critical(QApplication::activeWindow(), vexsetup::kApplicationTitle,
                              QString::fromStdString(e.what()));
    });
    ui::QtUiServices services;
    vexsetup::ServicesUi ui(services);
    vexsetup::SystemDesktop desktop;
    vexsetup::Setup setup{{}, ui, desktop};
    setup.state.SetupProgram = ProgramPath(argv[0]);
    return vexsetup::RunPages(setup, services, ProgramFolder(argv[0]));
}

// The uninstall asks in a message box on a desktop, else on the terminal.
int RunUninstall(const vexsetup::UninstallOptions& options, int& argc, char** argv) {
    if (options.unattended || !HasDisplay())
        return vexsetup::RunUninstall(options, std::cin, std::cerr);
    ui::GuardedApplication app(argc, argv, [](const std::exception& e) {
        QMessageBox::critical(QApplication::activeWindow(), "Vexclean Uninstall",
                              QString::fromStdString(e.what()));
    });
    QApplication::setApplicationName("Vexclean Uninstall");
    ui::QtUiServices services;
    vexsetup::ServicesUi ui(services);
    return vexsetup::Uninstall(ui, options.dir, true);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return RunWindowed(argc, argv);
    if (args[0] == "--help" || args[0] == "-h") {
        std::cout << vexsetup::kUsage;
        return 0;
    }
    std::string error;
    if (auto uninstall = vexsetup::ParseUninstallArguments(args, &error))
        return RunUninstall(*uninstall, argc, argv);
    if (!error.empty()) {
        std::cerr << "vexsetup: " << error << "\n" << vexsetup::kUsage;
        return 2;
    }
    if (args[0] != "--unattended") {
        std::cerr << "vexsetup: " << args[0] << ": the options need --unattended first\n"
                  << vexsetup::kUsage;
        return 2;
    }
    auto options = vexsetup::ParseUnattendedArguments({args.begin() + 1, args.end()}, &error);
    if (!options) {
        std::cerr << "vexsetup: " << error << "\n" << vexsetup::kUsage;
        return 2;
    }
    options->setupProgram = ProgramPath(argv[0]);
    try {
        return vexsetup::RunUnattended(*options, ProgramFolder(argv[0]), std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << vexsetup::kApplicationTitle << ": " << e.what() << "\n";
        return 1;
    }
}
