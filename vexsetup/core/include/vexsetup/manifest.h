// SPDX-License-Identifier: MIT
// What setup created, kept as a manifest in the install folder: every file, folder, launcher,
// autostart entry, registry key and registry value that did not exist before. The manifest is a
// journal: each entry is on disk before the next step runs, so a run that is killed half-way
// leaves an exact list for the next run or the uninstall. The uninstall removes exactly what the
// manifest lists, and nothing a user added.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "vexsetup/registry_access.h"
#include "vexsetup/setup.h"

namespace vexsetup {

inline constexpr const char* kManifestName = "vexsetup.manifest";

struct ManifestEntry {
    // "folder", "file", "launcher", "autostart" (fields: path), "key" (root, key path) and
    // "value" (root, key path, value name); roots are "HKCU" or "HKLM".
    std::string kind;
    std::vector<std::string> fields;
    bool operator==(const ManifestEntry&) const = default;
};

struct Manifest {
    std::vector<ManifestEntry> entries;
    bool fresh = false;    // the run that began it found no earlier install
    bool complete = false; // the install ran to its end
    std::string Text() const;
    static Manifest Parse(const std::string& text);
    // Nothing when the file cannot be read.
    static std::optional<Manifest> Load(const std::string& path);
};

std::string ManifestPath(const std::string& installDir);

// The journal of this process's install. Entries noted before it begins (the distribution values
// read at start-up) are kept and written when it begins.
// Begins the journal in installDir, carrying over what an earlier manifest there lists. Returns
// 0, or the errno when the manifest cannot be written.
int BeginJournal(const std::string& installDir, bool fresh);
bool JournalOpen();
// Closes the journal of an earlier install; what is noted from now on waits for the next one.
void CloseJournal();
// Drops the journal and anything noted so far (a new run of the setup).
void ResetJournal();
void Note(const ManifestEntry& entry);
void NoteFile(const std::string& kind, const std::string& path);
// Creates path and every missing parent, noting each folder made. 0, or the errno.
int MakeFolders(const std::string& path);
// Writes a registry value through SetRegistryValue (see registry_access.h), noting the value and
// every key made for it when they did not exist before. False when the write failed.
bool SetNotedValue(HKEY root, const std::string& key, const RegistryValue& value,
                   const std::string& name, int type);
// Marks the install complete. 0, or the errno of the first journal write that failed.
int CompleteJournal();
// Removes what this run created (not what an earlier run's manifest lists), and puts the earlier
// manifest back as it was. Used when the install fails or is cancelled. keepStartUp keeps what
// was noted before the install began (the setup goes on and may install again).
void RollBackJournal(bool keepStartUp = false);

// True when the manifest in installDir was begun by a first install that never completed (a
// killed run), so that running again counts as a first install.
bool InterruptedFirstInstall(const std::string& installDir);

// Removes what the manifest in installDir lists. Returns the paths (or registry names) that could
// not be removed, each with the reason; the manifest then keeps just those entries. kept receives
// folders left because they hold files setup did not write.
struct UninstallOutcome {
    bool manifestFound = false;
    std::vector<std::string> failed;
    std::vector<std::string> kept;
};
UninstallOutcome RemoveInstalled(const std::string& installDir);

// `vexsetup --uninstall`: asks first (unless ask is false), removes, and tells the user the outcome.
// Exit code: 0 when everything listed is gone, 1 when the user said no, there was nothing to go
// by, or something could not be removed.
int Uninstall(SetupUi& ui, const std::string& installDir, bool ask);

// The install folder to uninstall when none is given: the one the registry records, else the
// default.
std::string RecordedInstallFolder();

} // namespace vexsetup
