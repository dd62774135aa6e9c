// SPDX-License-Identifier: MIT
#include "vexsetup/unattended.h"

#include <algorithm>
#include <filesystem>
#include <istream>
#include <ostream>

#include "vexsetup/desktop_services.h"
#include "vexsetup/flow.h"
#include "vexsetup/manifest.h"

namespace vexsetup {

const char* const kUsage =
    "usage: vexsetup --unattended [--dir DIR] [--no-desktop-icon] [--no-start-menu] [--email "
    "ADDRESS]\n"
    "                [--no-news] [--no-auto-updates] [--no-load-at-startup]\n"
    "       vexsetup --uninstall [--unattended] [DIR]\n";

namespace {

// Messages as one line "Caption: text"; a message's own line breaks (CR) become new lines.
class StreamUi : public SetupUi {
public:
    // With in, a question waits for its answer there; without, every question is answered Yes.
    explicit StreamUi(std::ostream& err, std::istream* in = nullptr) : err_(err), in_(in) {}
    Answer Message(const std::string& text, const std::string& caption, Icon,
                   Buttons buttons) override {
        std::string shown = text;
        for (char& c : shown)
            if (c == '\r') c = '\n';
        err_ << caption << ": " << shown << "\n";
        if (buttons == Buttons::YesNo && in_) {
            err_ << "[y/N] " << std::flush;
            std::string answer;
            std::getline(*in_, answer);
            return answer == "y" || answer == "Y" || answer == "yes" ? Answer::Yes : Answer::No;
        }
        err_ << std::flush;
        return buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
    }
    void Settle(std::chrono::milliseconds) override {}

private:
    std::ostream& err_;
    std::istream* in_;
};

// The real desktop, except that maker pages are printed, never opened or fetched.
class PrintingDesktop : public SystemDesktop {
public:
    explicit PrintingDesktop(std::ostream& out) : out_(out) {}
    void OpenPage(const std::string& url) override { out_ << "open " << url << "\n" << std::flush; }
    void RequestPage(const std::string& url) override {
        out_ << "request " << url << "\n" << std::flush;
    }

private:
    std::ostream& out_;
};

} // namespace

std::optional<UnattendedOptions> ParseUnattendedArguments(const std::vector<std::string>& args,
                                                          std::string* error) {
    UnattendedOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                *error = a + " needs a value";
                return std::nullopt;
            }
            return args[++i];
        };
        if (a == "--dir" || a == "--email") {
            auto v = value();
            if (!v) return std::nullopt;
            if (a == "--dir") {
                if (v->empty()) {
                    *error = "--dir needs a folder";
                    return std::nullopt;
                }
                // The field holds what a user types; a relative folder is taken from here.
                o.dir = std::filesystem::absolute(*v).string();
            } else {
                o.email = *v;
            }
        } else if (a == "--no-desktop-icon") {
            o.desktopIcon = false;
        } else if (a == "--no-start-menu") {
            o.startMenu = false;
        } else if (a == "--no-news") {
            o.news = false;
        } else if (a == "--no-auto-updates") {
            o.autoUpdates = false;
        } else if (a == "--no-load-at-startup") {
            o.loadAtStartup = false;
        } else {
            *error = "unknown argument " + a;
            return std::nullopt;
        }
    }
    return o;
}

std::optional<UninstallOptions> ParseUninstallArguments(const std::vector<std::string>& args,
                                                        std::string* error) {
    if (std::find(args.begin(), args.end(), "--uninstall") == args.end()) return std::nullopt;
    UninstallOptions o;
    for (const std::string& a : args) {
        if (a == "--uninstall") continue;
        if (a == "--unattended") {
            o.unattended = true;
        } else if (a.empty() || a[0] == '-' || !o.dir.empty()) {
            *error = a.empty() ? "the folder is empty" : "unknown argument " + a;
            return std::nullopt;
        } else {
            o.dir = std::filesystem::absolute(a).lexically_normal().string();
            while (o.dir.size() > 1 && o.dir.back() == '/') o.dir.pop_back();
        }
    }
    return o;
}

int RunUninstall(const UninstallOptions& options, std::istream& in, std::ostream& err) {
    StreamUi ui(err, options.unattended ? nullptr : &in);
    return Uninstall(ui, options.dir, !options.unattended);
}

int RunUnattended(const UnattendedOptions& options, const std::string& setupFolder,
                  std::ostream& out, std::ostream& err) {
    StreamUi ui(err);
    PrintingDesktop desktop(out);
    Setup setup{{}, ui, desktop};
    if (!StartUp(setup, setupFolder)) return 1;
    setup.state.SetupProgram = options.setupProgram;
    CreateOptionsPage(setup);
    // The licence is accepted; the options page is shown.
    ShowOptionsPage(setup);
    if (options.dir) setup.state.ChosenDir = *options.dir;
    setup.state.InstallDir = setup.state.ChosenDir;
    auto emailPage = [&] {
        // An address the page refuses leaves the page open; this user then skips it.
        if (options.email) SendEmailOptIn(setup, *options.email, true);
    };
    InstallResult result;
    try {
        result = DoTheInstall(setup, options.desktopIcon, options.startMenu, emailPage);
    } catch (const std::exception& e) {
        ui.Message(e.what(), kApplicationTitle, Icon::Error, Buttons::Ok);
        return 1;
    }
    if (result != InstallResult::Completed) return 1;
    CompletionChoices choices;
    choices.runNow = false;
    choices.viewNotes = false;
    choices.loadAtStartup = options.loadAtStartup;
    choices.autoUpdates = options.autoUpdates;
    choices.viewNews = options.news;
    CloseCompletionPanel(setup, choices);
    return 0;
}

} // namespace vexsetup
