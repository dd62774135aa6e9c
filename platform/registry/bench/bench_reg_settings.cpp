// SPDX-License-Identifier: MIT
// A program that keeps its settings in the registry, as bench_reg runs it (one whole process):
// N times it opens its key, sets one value and reads it back, as a program saving its settings
// or an installer recording what it installed does. Exit code 1 when a value read back differs.
//   bench_reg_settings KEY N TAG [create]   (KEY below HKEY_CURRENT_USER, which must exist; TAG
//   goes into the data, so that each run writes data of its own; with create, the key is opened
//   through RegCreateKeyExA, as an installer does, which finds it there)
#include "registry/registry.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace registry;

int main(int argc, char** argv) {
    if (argc != 4 && !(argc == 5 && std::string(argv[4]) == "create")) {
        std::fprintf(stderr, "usage: bench_reg_settings KEY N TAG [create]\n");
        return 2;
    }
    const int n = std::atoi(argv[2]);
    const bool create = argc == 5;
    for (int i = 0; i < n; ++i) {
        HKEY key = nullptr;
        DWORD disposition = 0;
        const LONG opened =
            create ? RegCreateKeyExA(HKEY_CURRENT_USER, argv[1], 0, nullptr, 0, KEY_ALL_ACCESS,
                                     nullptr, &key, &disposition)
                   : RegOpenKeyExA(HKEY_CURRENT_USER, argv[1], 0, KEY_ALL_ACCESS, &key);
        if (opened != ERROR_SUCCESS || (create && disposition != REG_OPENED_EXISTING_KEY)) return 1;
        const std::string name = "setting" + std::to_string(i);
        const std::string data = "value " + std::to_string(i) + " of run " + argv[3];
        LONG rc = RegSetValueExA(key, name.c_str(), 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(data.c_str()),
                                 static_cast<DWORD>(data.size() + 1));
        char back[64] = {};
        DWORD size = sizeof back;
        if (rc == ERROR_SUCCESS)
            rc = RegQueryValueExA(key, name.c_str(), nullptr, nullptr,
                                  reinterpret_cast<BYTE*>(back), &size);
        RegCloseKey(key);
        if (rc != ERROR_SUCCESS || data != back) return 1;
    }
    return 0;
}
