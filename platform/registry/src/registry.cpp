// SPDX-License-Identifier: MIT
// The Win32-named calls over the hive store. A handle names a key by its root and path; the key
// itself is looked up in the current hive on every call, so another process's changes are seen.
#include "registry/registry.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "store.h"

namespace registry {

// A non-predefined HKEY points at one of these, made by newHandle and freed by RegCloseKey. It is
// dereferenced only after liveHandles shows it is still open.
struct KeyObject {
    detail::Root root;
    std::vector<std::string> path; // as stored, so messages and enumerations show the stored case
    REGSAM access;
};

namespace {

using detail::Key;
using detail::Root;
using detail::Value;

// Per thread, so each thread's RegLastErrorText describes its own last call through finish.
thread_local std::string lastError;

std::mutex handleMutex;
// Every KeyObject not yet closed. resolve and RegCloseKey check membership under handleMutex, so a
// closed or unknown pointer gives ERROR_INVALID_HANDLE instead of being dereferenced.
std::unordered_set<KeyObject*> liveHandles;

// Success clears the text. A failure with no message gets a generic one, e.g. rc 2 gives "registry
// error 2". rc is returned unchanged, so callers can write return finish(...).
LONG finish(LONG rc, std::string message = {}) {
    if (rc == ERROR_SUCCESS)
        lastError.clear();
    else
        lastError = message.empty() ? "registry error " + std::to_string(rc) : std::move(message);
    return rc;
}

// Resolves a handle to a root, a path and the access it was opened with.
bool resolve(HKEY h, Root* root, std::vector<std::string>* path, REGSAM* access) {
    // The two predefined roots are never in liveHandles. They resolve to the empty path with
    // KEY_ALL_ACCESS, so every access check on them passes.
    if (h == HKEY_LOCAL_MACHINE || h == HKEY_CURRENT_USER) {
        *root = h == HKEY_LOCAL_MACHINE ? Root::LocalMachine : Root::CurrentUser;
        path->clear();
        *access = KEY_ALL_ACCESS;
        return true;
    }
    std::lock_guard<std::mutex> g(handleMutex);
    // The fields are copied while the mutex is held, and RegCloseKey erases under the same mutex
    // before it deletes, so the object cannot be freed during the copy.
    if (!liveHandles.count(h)) return false;
    *root = h->root;
    *path = h->path;
    *access = h->access;
    return true;
}

// Works for const and mutable keys alike. An empty path returns key itself, and a missing part
// returns null.
template <class K>
K* walk(K* key, const std::vector<std::string>& path) {
    for (const auto& part : path) {
        if (!key) return nullptr;
        key = key->find(part);
    }
    return key;
}

// The caller owns the handle until RegCloseKey.
HKEY newHandle(Root root, std::vector<std::string> path, REGSAM access) {
    auto* h = new KeyObject{root, std::move(path), access};
    std::lock_guard<std::mutex> g(handleMutex);
    liveHandles.insert(h);
    return h;
}

// The current key behind a handle, for reading.
struct Reading {
    LONG rc = ERROR_SUCCESS;
    std::string message;
    // Keeps the hive tree alive, so key stays valid for as long as the Reading lives.
    std::shared_ptr<const Key> hive;
    const Key* key = nullptr;
    Root root{};
    std::vector<std::string> path;
    REGSAM access = 0;
};

// Checks run in order: handle, then access, then the hive read, then the walk. With need 0, only
// the handle's validity is checked. A key the handle named but the current hive lacks (deleted by
// another process) gives ERROR_KEY_DELETED.
Reading read(HKEY h, REGSAM need) {
    Reading r;
    if (!resolve(h, &r.root, &r.path, &r.access)) {
        r.rc = ERROR_INVALID_HANDLE;
        return r;
    }
    if ((r.access & need) != need) {
        r.rc = ERROR_ACCESS_DENIED;
        return r;
    }
    r.rc = detail::readHive(r.root, &r.hive, &r.message);
    if (r.rc != ERROR_SUCCESS) return r;
    r.key = walk(r.hive.get(), r.path);
    if (!r.key) r.rc = ERROR_KEY_DELETED;
    return r;
}

// Changes the key behind a handle under the hive lock. A change of one value (named by
// oneValue) reads and writes only that value: it is appended to the hive.
LONG modify(HKEY h, REGSAM need,
            const std::function<LONG(Key& key, Key& root, const std::vector<std::string>& path,
                                     bool* changed)>& f,
            const std::string* oneValue = nullptr) {
    Root root;
    std::vector<std::string> path;
    REGSAM access;
    // The access check happens before the hive lock is taken. The walk runs inside the callback,
    // on the root modifyHive passes, so f sees the tree that is written rather than a cached one.
    if (!resolve(h, &root, &path, &access)) return finish(ERROR_INVALID_HANDLE);
    if ((access & need) != need) return finish(ERROR_ACCESS_DENIED);
    std::string message;
    // Passed only when oneValue is set. With no scope, modifyHive writes the whole hive again.
    const detail::Scope scope{path, detail::Scope::Values::One, oneValue ? *oneValue : ""};
    LONG rc = detail::modifyHive(
        root,
        [&](Key& hiveRoot, bool* changed) {
            Key* key = walk(&hiveRoot, path);
            if (!key) return ERROR_KEY_DELETED;
            return f(*key, hiveRoot, path, changed);
        },
        &message, oneValue ? &scope : nullptr);
    return finish(rc, message);
}

// A null subKey is split as the empty path.
bool splitSub(const char* subKey, std::vector<std::string>* parts, std::string* why) {
    return detail::splitKeyPath(subKey ? subKey : "", parts, why);
}

// Copies data out with the Win32 size rules.
LONG copyOut(const std::vector<BYTE>& data, BYTE* buffer, DWORD* size) {
    // A buffer with no size is an error, and no size at all is success (type-only query). A null
    // buffer with a size asks for the length. For example, a 10-byte value with *size 4 sets *size
    // to 10, returns ERROR_MORE_DATA, and copies nothing.
    if (buffer && !size) return ERROR_INVALID_PARAMETER;
    if (!size) return ERROR_SUCCESS;
    const auto need = static_cast<DWORD>(data.size());
    if (buffer && *size < need) {
        *size = need;
        return ERROR_MORE_DATA;
    }
    if (buffer && need) std::memcpy(buffer, data.data(), need);
    *size = need;
    return ERROR_SUCCESS;
}

// *length must count room for the terminator, but is set back without it: "Run" needs at least 4
// and returns 3. When it is too small, *length is left unchanged.
LONG copyName(const std::string& n, char* buffer, DWORD* length) {
    if (!buffer || !length) return ERROR_INVALID_PARAMETER;
    if (*length < n.size() + 1) return ERROR_MORE_DATA;
    std::memcpy(buffer, n.c_str(), n.size() + 1);
    *length = static_cast<DWORD>(n.size());
    return ERROR_SUCCESS;
}

} // namespace

// The parent handle only has to be valid (need 0). samDesired becomes the new handle's access
// without being compared with the parent's.
LONG RegOpenKeyExA(HKEY root, const char* subKey, DWORD, REGSAM samDesired, HKEY* result) {
    if (!result) return finish(ERROR_INVALID_PARAMETER);
    *result = nullptr;
    std::vector<std::string> sub;
    std::string why;
    if (!splitSub(subKey, &sub, &why))
        return finish(ERROR_INVALID_PARAMETER, "invalid key path: " + why);
    Reading r = read(root, 0);
    if (r.rc != ERROR_SUCCESS) return finish(r.rc, r.message);
    std::vector<std::string> path = r.path;
    const Key* key = r.key;
    // key starts non-null because read succeeded. Each step appends the stored name, so the handle
    // keeps the stored case whatever case the caller typed.
    for (const auto& part : sub) {
        key = key->find(part);
        if (!key) return finish(ERROR_FILE_NOT_FOUND, "no such key");
        path.push_back(key->name);
    }
    *result = newHandle(r.root, std::move(path), samDesired);
    return finish(ERROR_SUCCESS);
}

LONG RegCreateKeyExA(HKEY root, const char* subKey, DWORD, char*, DWORD, REGSAM samDesired,
                     const void*, HKEY* result, DWORD* disposition) {
    if (!result) return finish(ERROR_INVALID_PARAMETER);
    *result = nullptr;
    std::vector<std::string> sub;
    std::string why;
    if (!splitSub(subKey, &sub, &why))
        return finish(ERROR_INVALID_PARAMETER, "invalid key path: " + why);
    Root hiveRoot;
    std::vector<std::string> base;
    REGSAM access;
    if (!resolve(root, &hiveRoot, &base, &access)) return finish(ERROR_INVALID_HANDLE);
    // Depth counts the handle's path plus the new parts, e.g. a 3-part handle path with "a\b"
    // gives 5.
    if (base.size() + sub.size() > detail::kMaxKeyDepth)
        return finish(ERROR_INVALID_PARAMETER, "invalid key path: key path deeper than " +
                                                   std::to_string(detail::kMaxKeyDepth) +
                                                   " levels");
    // A key that is there already is only opened, as RegOpenKeyExA opens it: without the lock,
    // from the hive as it is now. Only a key to be made needs the locked read of the whole hive.
    std::vector<std::string> full = base, stored;
    full.insert(full.end(), sub.begin(), sub.end());
    if (detail::findKey(hiveRoot, full, &stored)) {
        if (disposition) *disposition = REG_OPENED_EXISTING_KEY;
        *result = newHandle(hiveRoot, std::move(stored), samDesired);
        return finish(ERROR_SUCCESS);
    }
    // Outside the lambda so that disposition can read it afterwards.
    bool createdAny = false;
    LONG rc =
        modify(root, 0, [&](Key& key, Key&, const std::vector<std::string>& path, bool* changed) {
            // Starts from the handle's stored path and grows with each part's stored name.
            stored = path;
            Key* k = &key;
            for (const auto& part : sub) {
                bool created = false;
                Key* next = k->find(part);
                if (!next) {
                    // KEY_CREATE_SUB_KEY on the parent handle is needed only once something is
                    // missing. A refusal comes at the first missing part, before anything is
                    // created, so nothing is changed.
                    if (!createdAny && !(access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
                    next = &k->child(part, &created);
                }
                createdAny = createdAny || created;
                stored.push_back(next->name);
                k = next;
            }
            *changed = createdAny;
            return ERROR_SUCCESS;
        });
    // modify has already set the error text.
    if (rc != ERROR_SUCCESS) return rc;
    if (disposition) *disposition = createdAny ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = newHandle(hiveRoot, std::move(stored), samDesired);
    return finish(ERROR_SUCCESS);
}

LONG RegCloseKey(HKEY key) {
    // Predefined roots are never freed, so closing them always succeeds.
    if (key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER) return finish(ERROR_SUCCESS);
    {
        std::lock_guard<std::mutex> g(handleMutex);
        // Erased under the lock so no thread can resolve the handle once deletion starts. Closing
        // twice gives ERROR_INVALID_HANDLE.
        if (!liveHandles.erase(key)) return finish(ERROR_INVALID_HANDLE);
    }
    delete key;
    return finish(ERROR_SUCCESS);
}

LONG RegQueryValueExA(HKEY key, const char* name, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
    Reading r = read(key, KEY_QUERY_VALUE);
    if (r.rc != ERROR_SUCCESS) return finish(r.rc, r.message);
    // A null name reads the default value, named "".
    const Value* v = r.key->findValue(name ? name : "");
    if (!v) return finish(ERROR_FILE_NOT_FOUND, "no such value");
    // type is set before copyOut, so it is filled in even when the call returns ERROR_MORE_DATA.
    if (type) *type = v->type;
    return finish(copyOut(v->data, data, size));
}

LONG RegSetValueExA(HKEY key, const char* name, DWORD, DWORD type, const BYTE* data, DWORD size) {
    // Null data is allowed only with size 0. The bytes are copied into the new Value.
    if (!data && size) return finish(ERROR_INVALID_PARAMETER);
    std::string n = name ? name : "";
    // The name is measured in UTF-16 units, not in bytes.
    if (detail::utf16Length(n) > detail::kMaxValueNameLength)
        return finish(ERROR_INVALID_PARAMETER, "value name too long");
    return modify(
        key, KEY_SET_VALUE,
        [&](Key& k, Key&, const std::vector<std::string>&, bool* changed) {
            // changed is true even if the value was already the same. On the append path,
            // changesBetween then finds no difference and nothing is appended.
            k.setValue(Value{n, type, std::vector<BYTE>(data, data + size)});
            *changed = true;
            return ERROR_SUCCESS;
        },
        &n);
}

LONG RegDeleteValueA(HKEY key, const char* name) {
    const std::string n = name ? name : "";
    return modify(
        key, KEY_SET_VALUE,
        [&](Key& k, Key&, const std::vector<std::string>&, bool* changed) {
            *changed = k.eraseValue(n);
            return *changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
        },
        &n);
}

namespace {

// No access bit is required (need 0). With tree and a null subKey, the key is emptied. Otherwise
// full is the handle's path plus subKey, so an empty subKey targets the handle's own key:
// RegDeleteTreeA(h, "") deletes it while RegDeleteTreeA(h, nullptr) empties it.
LONG deleteKey(HKEY key, const char* subKey, bool tree) {
    std::vector<std::string> sub;
    std::string why;
    if (!splitSub(subKey, &sub, &why))
        return finish(ERROR_INVALID_PARAMETER, "invalid key path: " + why);
    return modify(
        key, 0, [&](Key& k, Key& root, const std::vector<std::string>& path, bool* changed) {
            if (tree && !subKey) { // empty the key, keep it
                *changed = !k.values.empty() || !k.subkeys.empty();
                k.clearValues();
                k.subkeys.clear();
                return ERROR_SUCCESS;
            }
            std::vector<std::string> full = path;
            full.insert(full.end(), sub.begin(), sub.end());
            // A predefined root handle with no sub-path.
            if (full.empty()) return ERROR_ACCESS_DENIED; // a root cannot be deleted
            // The parent is found from the hive root, not from k, so the handle's own key can
            // itself be the target.
            Key* parent = walk(&root, std::vector<std::string>(full.begin(), full.end() - 1));
            Key* target = parent ? parent->find(full.back()) : nullptr;
            if (!target) return ERROR_FILE_NOT_FOUND;
            // Without tree, sub-keys block the delete; values do not.
            if (!tree && !target->subkeys.empty()) return ERROR_ACCESS_DENIED;
            // subkeys is keyed by folded name. parent->find matched full.back(), so its fold names
            // that entry.
            parent->subkeys.erase(detail::fold(full.back()));
            *changed = true;
            return ERROR_SUCCESS;
        });
}

} // namespace

LONG RegDeleteKeyA(HKEY key, const char* subKey) {
    // A null subKey becomes "", which deletes the handle's own key and never takes deleteKey's
    // emptying branch.
    return deleteKey(key, subKey ? subKey : "", false);
}

LONG RegDeleteTreeA(HKEY key, const char* subKey) {
    return deleteKey(key, subKey, true);
}

// The hive is read again on each call, so indexes shift if another process adds or removes keys
// between calls.
LONG RegEnumKeyExA(HKEY key, DWORD index, char* name, DWORD* nameLength, DWORD*, char* keyClass,
                   DWORD* classLength, void*) {
    Reading r = read(key, KEY_ENUMERATE_SUB_KEYS);
    if (r.rc != ERROR_SUCCESS) return finish(r.rc, r.message);
    if (index >= r.key->subkeys.size()) return finish(ERROR_NO_MORE_ITEMS);
    // Order is that of the subkeys map, keyed by folded name. Reaching the index steps through
    // index entries.
    auto it = std::next(r.key->subkeys.begin(), index);
    // Keys have no class here, so any class buffer gets an empty string.
    if (keyClass && classLength && *classLength) keyClass[0] = 0;
    if (classLength) *classLength = 0;
    return finish(copyName(it->second->name, name, nameLength));
}

LONG RegEnumValueA(HKEY key, DWORD index, char* name, DWORD* nameLength, DWORD*, DWORD* type,
                   BYTE* data, DWORD* dataSize) {
    Reading r = read(key, KEY_QUERY_VALUE);
    if (r.rc != ERROR_SUCCESS) return finish(r.rc, r.message);
    if (index >= r.key->values.size()) return finish(ERROR_NO_MORE_ITEMS);
    const Value& v = r.key->values[index];
    LONG rc = copyName(v.name, name, nameLength);
    // A name that does not fit returns before type and data are touched.
    if (rc != ERROR_SUCCESS) return finish(rc);
    if (type) *type = v.type;
    return finish(copyOut(v.data, data, dataSize));
}

// Needs KEY_QUERY_VALUE. Name lengths are stored byte counts without the terminator.
LONG RegQueryInfoKeyA(HKEY key, char* keyClass, DWORD* classLength, DWORD*, DWORD* subKeys,
                      DWORD* maxSubKeyLength, DWORD* maxClassLength, DWORD* values,
                      DWORD* maxValueNameLength, DWORD* maxValueLength,
                      DWORD* securityDescriptorLength, void* lastWriteTime) {
    Reading r = read(key, KEY_QUERY_VALUE);
    if (r.rc != ERROR_SUCCESS) return finish(r.rc, r.message);
    const Key& k = *r.key;
    DWORD maxKey = 0, maxName = 0, maxData = 0;
    for (const auto& [f, sub] : k.subkeys)
        maxKey = std::max<DWORD>(maxKey, static_cast<DWORD>(sub->name.size()));
    for (const Value& v : k.values) {
        maxName = std::max<DWORD>(maxName, static_cast<DWORD>(v.name.size()));
        maxData = std::max<DWORD>(maxData, static_cast<DWORD>(v.data.size()));
    }
    if (keyClass && classLength && *classLength) keyClass[0] = 0;
    if (classLength) *classLength = 0;
    if (subKeys) *subKeys = static_cast<DWORD>(k.subkeys.size());
    if (maxSubKeyLength) *maxSubKeyLength = maxKey;
    if (maxClassLength) *maxClassLength = 0;
    if (values) *values = static_cast<DWORD>(k.values.size());
    if (maxValueNameLength) *maxValueNameLength = maxName;
    if (maxValueLength) *maxValueLength = maxData;
    if (securityDescriptorLength) *securityDescriptorLength = 0;
    // Class, security descriptor and last write time are reported as empty; the 8 bytes at
    // lastWriteTime are zeroed.
    if (lastWriteTime) std::memset(lastWriteTime, 0, 8);
    return finish(ERROR_SUCCESS);
}

// This thread's text from its last call that went through finish. It is empty after a success.
std::string RegLastErrorText() {
    return lastError;
}

// remember prints damaged-hive messages and deep-key warnings to stderr only while this is on.
void setDamagedHiveReports(bool on) {
    detail::setDamageReports(on);
}

} // namespace registry
