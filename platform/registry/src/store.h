// SPDX-License-Identifier: MIT
// Inside the registry stand-in: the hive files on disk, read through a cache and changed in
// locked, atomic transactions.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>

#include "hive.h"
#include "registry/registry.h"

namespace registry::detail {

std::string hivePath(Root r);

// Writes text to a new file beside path and renames it over path only when it is complete, so
// that a failure (reported in *message) leaves the previous file as it was.
bool replaceFile(const std::string& path, const std::string& text, mode_t mode,
                 std::string* message, bool durable = true); // durable: synced to disk first

// Removes the new files (path's name with six characters after it) that writers of path killed
// before they could rename or remove them. Only for callers that hold the lock every writer of
// path holds.
void removeStaleTemporaries(const std::string& path);

// Writes a file the user named (an export): through symbolic links to the file they name; a FIFO
// or character device is written to; a regular file is replaced only when the new text is
// complete, keeping its owner and permissions, or rewritten in place when it has other hard links.
// A read-only file, a directory or a block device is refused. Failure: false, *message says why.
bool writeUserFile(const std::string& path, const std::string& text, std::string* message);

// The hive as it is on disk now (created with its well-known values when missing).
// On failure returns the error code (ERROR_BADDB for a damaged file) and sets *message.
LONG readHive(Root r, std::shared_ptr<const Key>* out, std::string* message);

// One key as the hive on disk holds it now, read through the hive's index without reading the
// rest: a tree of the keys down to it, it with its values, and its sub-keys without theirs.
// With valueName, only that value is read (the key then comes without its sub-keys).
// ERROR_FILE_NOT_FOUND when the index shows no such key; kNoIndex when there is no index for the
// hive file as it is now (the caller reads the hive whole).
inline constexpr LONG kNoIndex = -1;
LONG readHiveKey(Root r, const std::vector<std::string>& path, std::shared_ptr<const Key>* out,
                 const std::string* valueName = nullptr);

// Whether the key at path is in the hive as it is now, told without the lock and without reading
// the hive: from the hive this process holds when it is the file as it is now, else through the
// hive's index. True with the names the key and those above it are stored with; false when it is
// not there or that cannot be told so cheaply.
bool findKey(Root r, const std::vector<std::string>& path, std::vector<std::string>* stored);

// Runs change on a private copy of the hive while holding the hive's inter-process lock. When
// change returns ERROR_SUCCESS and sets *changed, the copy replaces the hive file atomically; a
// failed write leaves the old file and returns ERROR_CANTWRITE. Changes to the HKCU Run key are
// then mirrored into the XDG autostart folder.
//
// With a scope, the change is given only the keys down to the scope's key and what the scope
// reads of it, and what it changes there is appended to the hive (see changeText) instead of
// the hive being written whole; it may set or delete the values it was given, create the key and
// the keys above it, and delete the key or (given all values) one of its sub-keys.
using Change = std::function<LONG(Key& root, bool* changed)>;
struct Scope {
    std::vector<std::string> path;
    enum class Values { All, One, None } values = Values::All;
    std::string value; // the one value's name
};
LONG modifyHive(Root r, const Change& change, std::string* message, const Scope* scope = nullptr);

// Runs change on each of several hives, written whole, all or nothing: every lock is taken first
// (in one fixed order), every new file is written beside its hive, and only then are they put in
// place. A failure before the first is put in place changes no hive, and one after puts back those
// already replaced; either way the message says so (an import over HKLM and HKCU changes both
// or neither).
using HivesChange = std::function<LONG(Root r, Key& root, bool* changed)>;
LONG modifyHives(const std::vector<Root>& roots, const HivesChange& change, std::string* message);

// Damaged hive files are reported on stderr once per file state unless a caller that reports them
// itself (the `reg` tool) turns this off.
void setDamageReports(bool on);

// What is wrong with one key of a hive that is otherwise read (a key deeper than Windows allows),
// with how to remove it; empty when nothing is.
std::string hiveWarning(Root r);

// The XDG autostart folder and the mirroring of Run values (autostart.cpp).
std::string autostartDirectory();
void syncRunEntries(const Key* before, const Key* after);
// The Exec= line's value for a Windows-style command line.
std::string desktopExec(const std::string& commandLine);

// Environment helpers shared by the pieces.
std::string homeDirectory();
std::string envOr(const char* name, const std::string& fallback); // fallback when unset or empty
std::string xdgDataHome();

} // namespace registry::detail
