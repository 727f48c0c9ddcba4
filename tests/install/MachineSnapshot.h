#pragma once
// What an installation and its removal may touch on the machine, as sorted
// lines that two snapshots can be compared by: both registry views of
// HKEY_LOCAL_MACHINE\Software, the classes root in both views (its
// "Classes" keys are left out of the Software trees, which would show them
// twice), HKEY_CURRENT_USER\Software, the machine environment, and the
// files and folders of the program-files folders, the common start menu,
// the common desktop (the installer's desktop), the user's desktop
// shortcuts, both application-data folders and the temporary folder (each
// file with its size and a hash of its bytes).
#include "common/FileHelpers.h"
#include "common/Handles.h"
#include "common/PathHelpers.h"
#include "common/SharedConstants.h"
#include "common/SystemHelpers.h"
#include "tests/engine/UndoTestSupport.h"
#include "tests/support/TestSupport.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace roundtriptest {

using Lines = std::vector<std::wstring>;

// The tree below root\path, its lines prefixed by the name given; the
// top-level keys named in skip are left out.
inline void DumpRegistry(const std::wstring& name, HKEY root, REGSAM view, const std::wstring& path,
                         const std::set<std::wstring>& skip, Lines& lines)
{
    HKEY top = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | view, &top) != ERROR_SUCCESS) {
        lines.push_back(name + L" <none>");
        return;
    }
    for (DWORD i = 0;; ++i) {
        wchar_t child[256];
        DWORD chars = 256;
        if (RegEnumKeyExW(top, i, child, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        const std::wstring key(child, chars);
        if (skip.count(key))
            continue;
        HKEY handle = nullptr;
        if (RegOpenKeyExW(top, key.c_str(), 0, KEY_READ | view, &handle) == ERROR_SUCCESS) {
            undotest::DumpKey(handle, view, name + L"\\" + key, lines);
            RegCloseKey(handle);
        }
    }
    RegCloseKey(top);
}

inline std::uint64_t HashOf(const std::string& bytes)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : bytes)
        hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

inline std::wstring FileLine(const std::wstring& path)
{
    std::string bytes;
    try {
        bytes = testsupport::ReadBytes(path);
    } catch (const std::runtime_error&) {
        return path + L"|<unreadable>";
    }
    wchar_t hash[20];
    swprintf(hash, 20, L"%016llx", static_cast<unsigned long long>(HashOf(bytes)));
    return path + L"|" + std::to_wstring(bytes.size()) + L"|" + hash;
}

// The folder, the folders and files below it; a linked folder (Wine links
// some of the user's folders to the Unix home) is listed, not entered.
inline void DumpFolder(const std::wstring& folder, Lines& lines)
{
    const std::wstring prefix = AddBackslash(folder);
    lines.push_back(prefix);
    WIN32_FIND_DATAW data;
    FindHandle find(FindFirstFileW((prefix + L"*").c_str(), &data));
    if (!find)
        return;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..")
            continue;
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            lines.push_back(FileLine(prefix + name));
        else if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
            lines.push_back(prefix + name + L"\\ (linked)");
        else
            DumpFolder(prefix + name, lines);
    } while (FindNextFileW(find.Get(), &data));
}

inline Lines TakeSnapshot()
{
    // Wine writes values of its own (the profiles folder, "Users") the
    // first time a program looks up the known folders, as the removal
    // does: looked up here, before the first snapshot.
    IsShellKnownFolder(GetTempPath());
    using undotest::View32;
    using undotest::View64;
    Lines lines;
    DumpRegistry(L"HKLM64\\Software", HKEY_LOCAL_MACHINE, View64, L"Software", {L"Classes", L"Wow6432Node"}, lines);
    DumpRegistry(L"HKLM32\\Software", HKEY_LOCAL_MACHINE, View32, L"Software", {L"Classes"}, lines);
    DumpRegistry(L"HKCR64", HKEY_CLASSES_ROOT, View64, L"", {}, lines);
    DumpRegistry(L"HKCR32", HKEY_CLASSES_ROOT, View32, L"", {}, lines);
    DumpRegistry(L"HKCU\\Software", HKEY_CURRENT_USER, 0, L"Software", {L"Classes"}, lines);
    HKEY environment = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, SharedConstants::EnvironmentKeyPath, 0, KEY_READ, &environment) ==
        ERROR_SUCCESS) {
        undotest::DumpKey(environment, 0, L"Environment", lines);
        RegCloseKey(environment);
    }
    for (const std::wstring& folder :
         {GetProgramFilesX86Path(), GetProgramFilesX64Path(), GetShellFolderPath(CSIDL_COMMON_STARTMENU, false),
          GetDesktopPath(), GetCommonAppDataPath(), GetUserAppDataPath(), GetTempPath()})
        DumpFolder(folder, lines);
    // The user's desktop may be the whole home folder: its shortcuts only.
    const std::wstring desktop = AddBackslash(GetShellFolderPath(CSIDL_DESKTOPDIRECTORY, false));
    for (const std::wstring& name : testsupport::FilesIn(desktop, L"*.lnk"))
        lines.push_back(FileLine(desktop + name));
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    return lines;
}

// The lines only the first holds, as "- line", then those only the second
// holds, as "+ line".
inline Lines Differences(const Lines& before, const Lines& after)
{
    Lines gone;
    Lines added;
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(gone));
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
    Lines differences;
    for (const std::wstring& line : gone)
        differences.push_back(L"- " + line);
    for (const std::wstring& line : added)
        differences.push_back(L"+ " + line);
    return differences;
}

} // namespace roundtriptest
