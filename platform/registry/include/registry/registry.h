// SPDX-License-Identifier: MIT
// The registry on Linux: two hives, HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER, each kept as one
// text file ("Windows Registry Editor Version 5.00" format) named HKEY_LOCAL_MACHINE.reg and
// HKEY_CURRENT_USER.reg in the folder $REGISTRY_DIR (default
// ${XDG_DATA_HOME:-$HOME/.local/share}/registry).
//
// The functions carry the names, parameters, meanings and result codes of their Win32 namesakes,
// so code written against the Win32 registry reads the same here. What callers may rely on:
//
// - Key and value names are case-insensitive as on Windows (upper-case forms compared, over all of
//   Unicode) and keep the case they were created with.
//   A leading backslash in a key path is ignored; "a\\b" (an empty component) is invalid.
// - Strings are bytes as given (UTF-8 on Linux); REG_SZ data passed to RegSetValueExA should count
//   its terminating zero, exactly as on Windows.
//   Sizes therefore count UTF-8 bytes where Windows' ANSI calls count one byte per character; a
//   caller whose fixed buffer must answer as on Windows converts the text with ansiFromUtf8.
// - Every change is in the hive file when the call returns: the file is replaced atomically (new
//   file, then rename) under an inter-process lock, so two processes writing at once lose nothing
//   and a killed writer leaves the previous file.
// - Hive files are written as regedit writes .reg files (UTF-16LE with a byte order mark, CRLF);
//   UTF-8 files of earlier versions are read as well.
// - Windows' limits hold: a key at most 512 levels deep, key names up to 255 and value names up
//   to 16383 characters; longer ones fail with ERROR_INVALID_PARAMETER.
// - A hive file that cannot be parsed, or breaks those limits, makes every call on that hive fail
//   with ERROR_BADDB; the file is never overwritten. RegLastErrorText() then names the file and line.
// - A missing hive file is created on first use, holding the values a fresh Windows has
//   (ProgramFilesDir, the Desktop and Programs Shell Folders) mapped to Linux folders.
// - Values under HKCU "Software\Microsoft\Windows\CurrentVersion\Run" are mirrored as XDG autostart
//   entries $XDG_CONFIG_HOME/autostart/NAME.desktop (written on set, removed on delete).
// - Sub-keys enumerate in case-insensitive name order, values in the order they were created.
//
// All functions are thread-safe. A handle is valid until RegCloseKey; a key deleted meanwhile makes
// calls on its handles fail with ERROR_KEY_DELETED.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace registry {

using BYTE = std::uint8_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using REGSAM = std::uint32_t;

struct KeyObject;
using HKEY = KeyObject*;

// The two predefined roots; never closed (closing one is a harmless no-op, as on Windows).
inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(std::uintptr_t{0x80000001});
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(std::uintptr_t{0x80000002});

// Result codes (Win32 system error codes).
inline constexpr LONG ERROR_SUCCESS = 0;
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2; // no such key or value
inline constexpr LONG ERROR_ACCESS_DENIED =
    5; // handle lacks the access; deleting a key with sub-keys or a root
inline constexpr LONG ERROR_INVALID_HANDLE = 6;
inline constexpr LONG ERROR_INVALID_PARAMETER = 87; // bad name, null out-pointer
inline constexpr LONG ERROR_MORE_DATA = 234;     // caller's buffer too small; size holds the need
inline constexpr LONG ERROR_NO_MORE_ITEMS = 259; // enumeration index past the end
inline constexpr LONG ERROR_BADDB = 1009;        // hive file damaged; see RegLastErrorText()
inline constexpr LONG ERROR_CANTWRITE = 1013;    // hive file could not be written; old file kept
inline constexpr LONG ERROR_KEY_DELETED = 1018;  // the handle's key was deleted

// Value types. Any other DWORD type code is stored and returned as raw bytes.
inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_QWORD = 11;

// Access rights (samDesired).
inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// RegCreateKeyExA dispositions.
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Opens root\subKey (subKey null or "" opens another handle to root). ERROR_FILE_NOT_FOUND when
// absent. ulOptions is ignored.
LONG RegOpenKeyExA(HKEY root, const char* subKey, DWORD ulOptions, REGSAM samDesired, HKEY* result);

// Opens root\subKey, creating it and any missing parents. reserved, keyClass, options and security
// are ignored. disposition (may be null) tells whether the key was new.
LONG RegCreateKeyExA(HKEY root, const char* subKey, DWORD reserved, char* keyClass, DWORD options,
                     REGSAM samDesired, const void* security, HKEY* result, DWORD* disposition);

// Closes a handle from RegOpenKeyExA / RegCreateKeyExA. ERROR_INVALID_HANDLE for unknown handles.
LONG RegCloseKey(HKEY key);

// Reads a value (name null or "" = the default value). type and data may be null. With data null
// and size given, *size receives the length needed. With *size smaller than the value, fails with
// ERROR_MORE_DATA, sets *size to the length needed and leaves data untouched. reserved is ignored.
LONG RegQueryValueExA(HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data,
                      DWORD* size);

// Creates or replaces a value with size bytes of data of the given type. reserved is ignored.
LONG RegSetValueExA(HKEY key, const char* name, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD size);

// Deletes one value; ERROR_FILE_NOT_FOUND when absent.
LONG RegDeleteValueA(HKEY key, const char* name);

// Deletes key\subKey, which must have no sub-keys (else ERROR_ACCESS_DENIED).
LONG RegDeleteKeyA(HKEY key, const char* subKey);

// Deletes key\subKey with all its sub-keys and values. With subKey null, deletes everything inside
// key but keeps key itself.
LONG RegDeleteTreeA(HKEY key, const char* subKey);

// Sub-key number index. *nameLength: in, the buffer size in chars; out, the name length without
// its terminating zero. Too small: ERROR_MORE_DATA. Past the end: ERROR_NO_MORE_ITEMS.
// reserved, keyClass, classLength and lastWriteTime are ignored (class comes back empty).
LONG RegEnumKeyExA(HKEY key, DWORD index, char* name, DWORD* nameLength, DWORD* reserved,
                   char* keyClass, DWORD* classLength, void* lastWriteTime);

// Value number index: its name as RegEnumKeyExA gives key names, its type and data as
// RegQueryValueExA gives them (any of type, data, dataSize may be null).
LONG RegEnumValueA(HKEY key, DWORD index, char* name, DWORD* nameLength, DWORD* reserved,
                   DWORD* type, BYTE* data, DWORD* dataSize);

// Counts and longest lengths (names in chars without the terminating zero, data in bytes).
// Every pointer may be null. keyClass comes back empty; the security and time outputs are zeroed.
LONG RegQueryInfoKeyA(HKEY key, char* keyClass, DWORD* classLength, DWORD* reserved, DWORD* subKeys,
                      DWORD* maxSubKeyLength, DWORD* maxClassLength, DWORD* values,
                      DWORD* maxValueNameLength, DWORD* maxValueLength,
                      DWORD* securityDescriptorLength, void* lastWriteTime);

// Why the last failing call on this thread failed, in one line (for ERROR_BADDB: the hive file's
// path, the line and what is wrong there). Empty after a successful call.
std::string RegLastErrorText();

// Text as Windows' ANSI calls give string data (code page Windows-1252): one byte per UTF-16 unit,
// '?' for a character the code page lacks or a lone surrogate; bytes that are not UTF-8 stay.
std::string ansiFromUtf8(std::string_view utf8);

// A damaged hive file is reported on stderr, once per state of the file. A program whose output
// is part of its contract (one that must print nothing) turns the reports off.
void setDamagedHiveReports(bool on);

// The folder holding the hive files as the environment gives it now.
std::string registryDirectory();

// A handle that closes itself.
struct KeyCloser {
    void operator()(KeyObject* key) const { RegCloseKey(key); }
};
using UniqueKey = std::unique_ptr<KeyObject, KeyCloser>;

} // namespace registry
