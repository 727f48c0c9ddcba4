#include "tests/support/RestartList.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <type_traits>

namespace testsupport {

namespace {

const wchar_t kSessionManagerKey[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
const wchar_t kPendingRenamesValue[] = L"PendingFileRenameOperations";
const wchar_t kNtPrefix[] = L"\\??\\";

using KeyOwner = std::unique_ptr<std::remove_pointer_t<HKEY>, decltype(&RegCloseKey)>;

// The session manager's key with the access given; empty when it cannot open.
KeyOwner OpenSessionManager(REGSAM access)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManagerKey, 0, access, &key) != ERROR_SUCCESS)
        key = nullptr;
    // A unique_ptr skips its deleter for a null pointer, so a failed open closes nothing.
    return KeyOwner(key, &RegCloseKey);
}

} // namespace

std::vector<std::wstring> PendingRenames()
{
    std::vector<std::wstring> entries;
    const KeyOwner key = OpenSessionManager(KEY_QUERY_VALUE);
    if (!key)
        return entries;
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key.get(), kPendingRenamesValue, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return entries;
    // The first query only asks for the size in bytes. The two extra zeros end the last string
    // even when the stored value lacks its own terminators. If the value grows before the second
    // query, that query fails and the result is empty.
    std::vector<wchar_t> data(size / sizeof(wchar_t) + 2, L'\0');
    if (RegQueryValueExW(key.get(), kPendingRenamesValue, nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                         &size) != ERROR_SUCCESS)
        return entries;
    // Empty targets make empty strings, so the size tells where the list
    // ends, less its closing zero.
    size_t end = size / sizeof(wchar_t);
    // Only one zero is dropped, since the one before it may be an empty target. For a removal
    // stored as "a\0\0\0", end goes from 4 to 3 and the loop yields "a" and "".
    if (end > 0 && data[end - 1] == L'\0')
        --end;
    for (size_t i = 0; i < end;) {
        std::wstring entry(&data[i]);
        i += entry.size() + 1;
        entries.push_back(std::move(entry));
    }
    // A value without the list's closing zero, such as "a\0\0", loses its last empty target above;
    // this restores it so that the strings stay in pairs.
    if (entries.size() % 2)
        entries.emplace_back();
    return entries;
}

int LastRemovalAtRestart(const std::wstring& path)
{
    const std::vector<std::wstring> entries = PendingRenames();
    int last = -1;
    for (size_t i = 0; i + 1 < entries.size(); i += 2) {
        // A later match overwrites an earlier one, and halving the index counts pairs: a source at
        // index 4 gives position 2. A rename of the same path does not count.
        if (_wcsicmp(entries[i].c_str(), (kNtPrefix + path).c_str()) == 0 && entries[i + 1].empty())
            last = static_cast<int>(i / 2);
    }
    return last;
}

bool MarkedForRemovalAtRestart(const std::wstring& path)
{
    return LastRemovalAtRestart(path) != -1;
}

void ForgetPendingRemovals(const std::vector<std::wstring>& paths)
{
    const std::vector<std::wstring> entries = PendingRenames();
    std::wstring kept;
    for (size_t i = 0; i + 1 < entries.size(); i += 2) {
        const bool ours = std::any_of(paths.begin(), paths.end(), [&](const std::wstring& path) {
            return _wcsicmp(entries[i].c_str(), (kNtPrefix + path).c_str()) == 0;
        });
        // Pairs are dropped by source alone, so a rename of a given path goes as well as its
        // removal. The other pairs keep their order, which matters because Windows works through
        // them in turn.
        if (!ours)
            kept.append(entries[i]).append(1, L'\0').append(entries[i + 1]).append(1, L'\0');
    }
    const KeyOwner key = OpenSessionManager(KEY_SET_VALUE);
    if (!key)
        return;
    if (kept.empty()) {
        RegDeleteValueW(key.get(), kPendingRenamesValue);
        return;
    }
    // Each string already has its own zero; this one closes the REG_MULTI_SZ list, and the byte
    // count below includes it.
    kept.push_back(L'\0');
    RegSetValueExW(key.get(), kPendingRenamesValue, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(kept.data()),
                   static_cast<DWORD>(kept.size() * sizeof(wchar_t)));
}

std::vector<std::wstring> RemovalsAddedSince(const std::vector<std::wstring>& before)
{
    const std::vector<std::wstring> entries = PendingRenames();
    std::vector<std::wstring> added;
    for (size_t i = 0; i + 1 < entries.size(); i += 2) {
        if (!entries[i + 1].empty() || entries[i].rfind(kNtPrefix, 0) != 0)
            continue;
        bool known = false;
        // A pair counts as known only if the earlier list held it as a removal too, so a path that
        // was then due for a rename is reported. The earlier list must be in pairs, as
        // PendingRenames returns it.
        for (size_t j = 0; j + 1 < before.size() && !known; j += 2)
            known = _wcsicmp(before[j].c_str(), entries[i].c_str()) == 0 && before[j + 1].empty();
        const std::wstring path = entries[i].substr(std::wstring(kNtPrefix).size());
        if (!known && std::find(added.begin(), added.end(), path) == added.end())
            added.push_back(path);
    }
    return added;
}

} // namespace testsupport
