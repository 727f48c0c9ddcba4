/*
 * Expands placeholders by building a table of names and values, then replacing them one after
 * another in the same text. Folder values mostly lose their trailing backslash first, so that
 * "%WINDIR%\x" does not get two. Document folders that start with a single backslash are first put
 * on the system drive by the second function.
 */
#include "common/PathVariables.h"

#include "common/PathHelpers.h"
#include "common/SystemHelpers.h"

#include <shlobj.h>

#include <boost/algorithm/string/replace.hpp>

#include <locale>
#include <utility>
#include <vector>

std::wstring ExpandPathVariables(const std::wstring& text, const PathVariableContext& context)
{
    if (text.find(L'%') == std::wstring::npos)
        return text;

    // Every value is computed before the first replacement; the order of the
    // table is the order of replacement.
    std::wstring programFilesX64 = RemoveBackslash(GetProgramFilesX64Path());
    // A 64-bit product falls back to the ordinary program-files folder when the 64-bit one comes
    // back empty.
    std::wstring programFiles = context.x64 && !programFilesX64.empty()
        ? programFilesX64
        : RemoveBackslash(GetProgramFilesPath());
    std::wstring systemRoot = GetPathRoot(GetSystemRootPath());
    std::vector<std::pair<const wchar_t*, std::wstring>> table;
    if (!context.appDir.empty())
        table.emplace_back(L"%APPPATH%", RemoveBackslash(context.appDir));
    table.emplace_back(L"%WINDIR%", RemoveBackslash(GetWindowsPath()));
    table.emplace_back(L"%WINSYSDIR%", RemoveBackslash(GetSystemPath()));
    table.emplace_back(L"%PROGRAMFILES%", programFiles);
    table.emplace_back(L"%PROGRAMFILESX64%", programFilesX64);
    table.emplace_back(L"%COMMONFILES%", RemoveBackslash(GetCommonFilesPath()));
    table.emplace_back(L"%SYSROOT%", systemRoot);
    table.emplace_back(L"%DESKTOP%", GetDesktopPath());
    table.emplace_back(L"%STARTMENU%", RemoveBackslash(GetShellFolderPath(CSIDL_COMMON_STARTMENU, false)));
    table.emplace_back(L"%STARTMENUPROGRAMS%", RemoveBackslash(GetShellFolderPath(CSIDL_COMMON_PROGRAMS, false)));
    table.emplace_back(L"%STARTUP%", RemoveBackslash(GetShellFolderPath(CSIDL_COMMON_STARTUP, false)));
    table.emplace_back(L"%PROJECTNAME%", context.projectName);
    table.emplace_back(L"%PROJECTGROUP%", context.projectGroup);
    table.emplace_back(L"%INSTALLPATH%", context.installPath);
    table.emplace_back(L"%COMMONAPPDATA%", RemoveBackslash(GetCommonAppDataPath()));
    table.emplace_back(L"%USERAPPDATA%", RemoveBackslash(GetUserAppDataPath()));
    table.emplace_back(L"%COMMONDOCUMENTS%",
                       RemoveBackslash(ResolveRootRelativePath(GetCommonDocumentsPath(), systemRoot)));
    table.emplace_back(L"%USERDOCUMENTS%",
                       RemoveBackslash(ResolveRootRelativePath(GetUserDocumentsPath(), systemRoot)));
    table.emplace_back(L"%USERNAME%", getUserName());
    table.emplace_back(L"%TEMP%", RemoveBackslash(GetTempPath()));

    std::wstring result = text;
    std::locale locale;
    // Later rows also see text inserted by earlier ones: an install path holding %USERNAME% is
    // expanded, while %WINDIR% in it stays, as that row has already passed. Moving rows therefore
    // changes results.
    for (const auto& [placeholder, value] : table)
        boost::algorithm::ireplace_all(result, placeholder, value, locale);

    if (IsDirectory(result))
        return AddBackslash(result);
    return result;
}

std::wstring ResolveRootRelativePath(const std::wstring& path, const std::wstring& base)
{
    // Empty, relative, drive and "\\server" paths leave here; only a single leading backslash goes
    // on.
    if (path.empty() || path[0] != L'\\' || (path.size() > 1 && path[1] == L'\\'))
        return path;
    std::wstring root = GetPathRoot(base);
    // The path "\" gives the bare root, such as "C:", without a backslash.
    if (path.size() == 1)
        return root;
    // The root has no trailing backslash, so "C:" and "\Docs" join as "C:\Docs".
    return root + path;
}
