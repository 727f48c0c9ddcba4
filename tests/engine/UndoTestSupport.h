#pragma once
// Scratch registry keys, shared-DLL counts and uninstall logs for the tests
// of the undo steps, with readers that turn a registry tree into text so a
// test can compare before and after.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "common/RegistryRootNames.h"
#include "common/SharedConstants.h"
#include "config/InstalledProduct.h"
#include "config/ZylUninstallLog.h"
#include "config/ZylUninstallLogFactory.h"
#include "tests/engine/ComponentInstallerFixture.h"
#include "tests/support/MarkedUsageRecords.h"
#include "tests/support/TestSupport.h"

namespace undotest {

inline constexpr REGSAM View32 = KEY_WOW64_32KEY;
inline constexpr REGSAM View64 = KEY_WOW64_64KEY;

inline bool KeyExists(HKEY root, REGSAM view, const std::wstring& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

inline bool ValueExists(HKEY root, REGSAM view, const std::wstring& path, const std::wstring& name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) {
        return false;
    }
    const bool found = RegQueryValueExW(key, name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
    return found;
}

inline void CreateKey(HKEY root, REGSAM view, const std::wstring& path)
{
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &key, nullptr));
    RegCloseKey(key);
}

inline void SetString(HKEY root, REGSAM view, const std::wstring& path, const std::wstring& name,
                      const std::wstring& value)
{
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &key, nullptr));
    RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

inline std::wstring GetString(HKEY root, REGSAM view, const std::wstring& path, const std::wstring& name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) {
        return L"<no key>";
    }
    wchar_t data[1024] = {};
    DWORD size = sizeof data - sizeof(wchar_t);
    DWORD type = 0;
    const LONG status =
        RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? std::wstring(data) : L"<no value>";
}

// Every key and value below the path, one sorted line each ("key" or
// "key|name|type|data": strings as their text, other data in hexadecimal);
// "<none>" when the key does not exist.
inline void DumpKey(HKEY key, REGSAM view, const std::wstring& relative, std::vector<std::wstring>& lines)
{
    lines.push_back(relative);
    DWORD subKeys = 0;
    DWORD values = 0;
    DWORD longestName = 0;
    DWORD longestData = 0;
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, &longestName,
                     &longestData, nullptr, nullptr);
    std::vector<wchar_t> name(longestName + 2);
    std::vector<BYTE> data(longestData + sizeof(wchar_t));
    for (DWORD i = 0; i < values; ++i) {
        DWORD nameChars = static_cast<DWORD>(name.size());
        DWORD size = static_cast<DWORD>(data.size());
        DWORD type = 0;
        if (RegEnumValueW(key, i, name.data(), &nameChars, nullptr, &type, data.data(), &size) != ERROR_SUCCESS) {
            continue;
        }
        std::wstring line = relative + L"|" + std::wstring(name.data(), nameChars) + L"|" + std::to_wstring(type) + L"|";
        if (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ) {
            std::wstring text(reinterpret_cast<const wchar_t*>(data.data()), size / sizeof(wchar_t));
            if (!text.empty() && text.back() == L'\0') {
                text.pop_back();
            }
            std::replace(text.begin(), text.end(), L'\0', L'|');
            line += text;
        } else {
            for (DWORD b = 0; b < size; ++b) {
                wchar_t hex[4];
                swprintf(hex, 4, L"%02x", data[b]);
                line += hex;
            }
        }
        lines.push_back(line);
    }
    std::vector<std::wstring> names;
    for (DWORD i = 0; i < subKeys; ++i) {
        wchar_t child[256];
        DWORD chars = 256;
        if (RegEnumKeyExW(key, i, child, &chars, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
            names.emplace_back(child, chars);
        }
    }
    for (const std::wstring& child : names) {
        HKEY handle = nullptr;
        if (RegOpenKeyExW(key, child.c_str(), 0, KEY_READ | view, &handle) == ERROR_SUCCESS) {
            DumpKey(handle, view, relative + L"\\" + child, lines);
            RegCloseKey(handle);
        }
    }
}

inline std::wstring DumpTree(HKEY root, REGSAM view, const std::wstring& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) {
        return L"<none>";
    }
    std::vector<std::wstring> lines;
    DumpKey(key, view, L"", lines);
    RegCloseKey(key);
    std::sort(lines.begin(), lines.end());
    std::wstring text;
    for (const std::wstring& line : lines) {
        text += line + L"\n";
    }
    return text;
}

using componenttest::DeleteTree;
using componenttest::DeleteValue;

// "Software\ZylTest\undo-<unique>" below HKEY_LOCAL_MACHINE in both views
// and below HKEY_CURRENT_USER: not created here; removed from all three,
// with everything below it, when the object goes.
class ScratchRegistry {
public:
    ScratchRegistry() : path_(L"Software\\ZylTest-undo-" + testsupport::UniqueSuffix()) {}
    ~ScratchRegistry()
    {
        DeleteTree(HKEY_LOCAL_MACHINE, View32, path_);
        DeleteTree(HKEY_LOCAL_MACHINE, View64, path_);
        DeleteTree(HKEY_CURRENT_USER, 0, path_);
    }
    ScratchRegistry(const ScratchRegistry&) = delete;
    ScratchRegistry& operator=(const ScratchRegistry&) = delete;

    const std::wstring& Path() const { return path_; }
    std::wstring operator/(const std::wstring& name) const { return path_ + L"\\" + name; }

    // Both views of HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER, as text.
    std::wstring Snapshot() const
    {
        return L"[HKLM32]\n" + DumpTree(HKEY_LOCAL_MACHINE, View32, path_) + L"[HKLM64]\n" +
               DumpTree(HKEY_LOCAL_MACHINE, View64, path_) + L"[HKCU]\n" + DumpTree(HKEY_CURRENT_USER, 0, path_);
    }

private:
    std::wstring path_;
};

inline constexpr wchar_t SharedDllsKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

// Shared-DLL counts of scratch paths in the real SharedDLLs key (32-bit
// view), removed when the object goes.
class SharedDllCounts {
public:
    ~SharedDllCounts()
    {
        for (const std::wstring& name : names_) {
            HKEY key = nullptr;
            if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, SharedDllsKey, 0, KEY_ALL_ACCESS | View32, &key) ==
                ERROR_SUCCESS) {
                RegDeleteValueW(key, name.c_str());
                RegCloseKey(key);
            }
        }
    }
    void Set(const std::wstring& path, DWORD count)
    {
        names_.push_back(path);
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, SharedDllsKey, 0, nullptr, 0,
                                                 KEY_ALL_ACCESS | View32, nullptr, &key, nullptr));
        RegSetValueExW(key, path.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), sizeof count);
        RegCloseKey(key);
    }
    // The count, or -1 when the value is missing.
    static int Get(const std::wstring& path)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, SharedDllsKey, 0, KEY_READ | View32, &key) != ERROR_SUCCESS) {
            return -1;
        }
        DWORD count = 0;
        DWORD size = sizeof count;
        const LONG status =
            RegQueryValueExW(key, path.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&count), &size);
        RegCloseKey(key);
        return status == ERROR_SUCCESS ? static_cast<int>(count) : -1;
    }
    // Remembers a path whose count someone else sets, for the clean-up.
    void Track(const std::wstring& path) { names_.push_back(path); }

private:
    std::vector<std::wstring> names_;
};

// Writes one entry of key/value lines into the log of the path (through
// the factory, which keeps the object) and saves it.
inline ZylUninstallLog* WriteEntry(const std::wstring& logPath, const std::wstring& entry,
                                   const std::vector<std::pair<std::wstring, std::wstring>>& lines)
{
    ZylUninstallLog* log = ZylUninstallLogFactory::Instance().GetLog(logPath, false);
    if (!log) {
        return nullptr;
    }
    log->BeginEntry(entry, false);
    for (const auto& line : lines) {
        log->SetValue(line.first, line.second);
    }
    log->Save();
    return log;
}

// What an installation of a test product leaves outside the test's scratch
// folders, removed whatever a test left: its registry keys
// (Software\ZylTest-<suffix>) and Uninstall entry in both views, the
// components' InstallGUID values, the machine variable ZYLTEST_<suffix>,
// the information folder, the start-menu folder and the desktop shortcut.
struct InstalledTraces {
    std::wstring suffix;
    std::wstring productKey;
    std::vector<std::wstring> componentGuids;
    std::wstring infoFolder;
    std::wstring startMenu;
    std::wstring desktopLink;

    void Remove() const
    {
        for (REGSAM view : {View32, View64}) {
            DeleteTree(HKEY_LOCAL_MACHINE, view, L"Software\\ZylTest-" + suffix);
            DeleteTree(HKEY_LOCAL_MACHINE, view, GetUninstallEntryPath(productKey));
        }
        for (const std::wstring& guid : componentGuids)
            DeleteValue(HKEY_LOCAL_MACHINE, View32, SharedConstants::InstallGuidKeyPath, guid);
        DeleteValue(HKEY_LOCAL_MACHINE, 0, SharedConstants::EnvironmentKeyPath, L"ZYLTEST_" + suffix);
        for (const std::wstring& folder : {infoFolder, startMenu}) {
            for (const std::wstring& name : testsupport::FilesIn(folder))
                DeleteFileW((folder + L"\\" + name).c_str());
            RemoveDirectoryW(folder.c_str());
        }
        DeleteFileW(desktopLink.c_str());
        // The usage records name the components, whose names hold the suffix.
        testsupport::MarkedUsageRecords{suffix};
    }
};

} // namespace undotest
