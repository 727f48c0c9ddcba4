/*
 * Checks how placeholders in paths are replaced and how root-relative paths are made absolute.
 * Expected folders come from direct Windows calls in the small helpers at the top, so a wrong
 * lookup in the tested code cannot hide itself. Values that belong to a product travel in a
 * PathVariableContext, which each test fills as it needs. Some rows depend on whether the
 * resulting folder exists, because an existing folder gains a backslash.
 */
#include "common/PathVariables.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <string>

using testsupport::ScratchDir;

namespace {

// The folders as the shell and the environment report them, asked here
// independently of the code under test.
std::wstring ShellFolder(int csidl)
{
    wchar_t buffer[MAX_PATH];
    // A folder the shell cannot name becomes empty text, and the buffer is not read.
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer)))
        return {};
    return buffer;
}

std::wstring Environment(const wchar_t* name)
{
    wchar_t buffer[MAX_PATH];
    DWORD n = GetEnvironmentVariableW(name, buffer, MAX_PATH);
    // Zero means the variable is missing or empty. When the buffer is too small the call returns
    // the size needed, so an n of MAX_PATH or more says nothing usable was written.
    return n > 0 && n < MAX_PATH ? std::wstring(buffer, n) : std::wstring();
}

std::wstring Temp()
{
    // GetTempPathW can return up to MAX_PATH + 1 characters. Its text ends with a backslash, which
    // is why the %TEMP% row adds none.
    wchar_t buffer[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
    return std::wstring(buffer, n);
}

std::wstring Windows()
{
    wchar_t buffer[MAX_PATH];
    // The folder comes without a final backslash, for example C:\Windows, so expectations add
    // their own.
    UINT n = GetWindowsDirectoryW(buffer, MAX_PATH);
    return std::wstring(buffer, n);
}

std::wstring UserName()
{
    wchar_t buffer[256];
    // Holds the buffer size on entry and the length with terminator on return. The text is
    // therefore read up to its terminator and not by n.
    DWORD n = 256;
    GetUserNameW(buffer, &n);
    return buffer;
}

// Leaves the application folder and the product names empty, which is enough for rows that only
// ask for machine folders.
PathVariableContext Context(bool x64 = false, const std::wstring& installPath = L"")
{
    PathVariableContext context;
    context.x64 = x64;
    context.installPath = installPath;
    return context;
}

} // namespace

TEST(PathVariableContext, StartsEmpty)
{
    PathVariableContext context;
    EXPECT_FALSE(context.x64);
    EXPECT_TRUE(context.appDir.empty());
    EXPECT_TRUE(context.projectName.empty());
    EXPECT_TRUE(context.projectGroup.empty());
    EXPECT_TRUE(context.installPath.empty());
}

namespace {

const wchar_t CurrentVersionKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion";

// 64-bit Windows names the 64-bit program-files folder in the 32-bit
// registry view too ("ProgramW6432Dir"); a prefix that lacks it gets it
// for the test's duration.
class ProgramW6432DirInThe32BitView {
public:
    explicit ProgramW6432DirInThe32BitView(const std::wstring& folder)
    {
        // KEY_WOW64_32KEY picks the 32-bit view whatever the bitness of the test. If the key
        // cannot be opened, key_ stays null and the destructor has nothing to undo.
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, CurrentVersionKey, 0, nullptr, 0,
                            KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr, &key_, nullptr)
            != ERROR_SUCCESS)
            return;
        // A value that was there before is left alone; added_ stays false, so the destructor will
        // not delete it.
        if (RegQueryValueExW(key_, L"ProgramW6432Dir", nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS)
            return;
        // The registry stores the terminator too and counts in bytes: the 16 characters of
        // C:\Program Files need (16 + 1) * 2 = 34.
        added_ = RegSetValueExW(key_, L"ProgramW6432Dir", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                                static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)))
            == ERROR_SUCCESS;
    }
    ~ProgramW6432DirInThe32BitView()
    {
        // The value has to go while the key is still open.
        if (added_)
            RegDeleteValueW(key_, L"ProgramW6432Dir");
        if (key_)
            RegCloseKey(key_);
    }

private:
    HKEY key_ = nullptr;
    bool added_ = false;
};

} // namespace

TEST(ExpandPathVariables, MachineFolders)
{
    std::wstring programFiles32 = ShellFolder(CSIDL_PROGRAM_FILES);
    std::wstring programFiles64 = Environment(L"ProgramW6432");
    ASSERT_FALSE(programFiles64.empty()) << "a 64-bit system is expected";
    // The x64 rows would prove nothing if both folders were the same. They differ when the test
    // runs as a 32-bit program on 64-bit Windows.
    ASSERT_NE(programFiles32, programFiles64);
    ProgramW6432DirInThe32BitView programW6432Dir(programFiles64);
    std::wstring temp = Temp();
    std::wstring windows = Windows();

    struct Row {
        std::wstring text;
        bool x64;
        std::wstring expected;
    };
    // The x64 flag only matters for %ProgramFiles%, which gives the 32-bit folder without it and
    // the 64-bit one with it; %ProgramFilesX64% gives the 64-bit one even when the flag is off.
    // Unknown names and a lone percent sign stay as they are.
    const Row rows[] = {
        // Placeholders match in any case; a path to a missing folder keeps
        // its form, an existing folder gains a backslash.
        {L"%ProgramFiles%\\ZylNoSuchApp", false, programFiles32 + L"\\ZylNoSuchApp"},
        {L"%PROGRAMFILES%\\ZylNoSuchApp", true, programFiles64 + L"\\ZylNoSuchApp"},
        {L"%programfilesx64%\\ZylNoSuchApp", false, programFiles64 + L"\\ZylNoSuchApp"},
        {L"%TEMP%", false, temp},
        {L"%windir%", false, windows + L"\\"},
        {L"%SYSROOT%\\ZylNoSuchDir", false, windows.substr(0, 2) + L"\\ZylNoSuchDir"},
        {L"%COMMONAPPDATA%\\x\\y", false, ShellFolder(CSIDL_COMMON_APPDATA) + L"\\x\\y"},
        {L"%USERAPPDATA%\\x", false, ShellFolder(CSIDL_APPDATA) + L"\\x"},
        {L"%DESKTOP%\\a.lnk", false, ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY) + L"\\a.lnk"},
        {L"%STARTMENU%\\a", false, ShellFolder(CSIDL_COMMON_STARTMENU) + L"\\a"},
        {L"%STARTMENUPROGRAMS%\\a", false, ShellFolder(CSIDL_COMMON_PROGRAMS) + L"\\a"},
        {L"%STARTUP%\\a", false, ShellFolder(CSIDL_COMMON_STARTUP) + L"\\a"},
        {L"%COMMONDOCUMENTS%\\a", false, ShellFolder(CSIDL_COMMON_DOCUMENTS) + L"\\a"},
        {L"%USERDOCUMENTS%\\a", false, ShellFolder(CSIDL_PERSONAL) + L"\\a"},
        {L"%WINSYSDIR%\\drivers\\x.sys", false, ShellFolder(CSIDL_SYSTEM) + L"\\drivers\\x.sys"},
        {L"%COMMONFILES%\\x", false, ShellFolder(CSIDL_PROGRAM_FILES_COMMON) + L"\\x"},
        {L"C:\\Users\\%USERNAME%.txt", false, L"C:\\Users\\" + UserName() + L".txt"},
        {L"%OTHER%\\x", false, L"%OTHER%\\x"},
        {L"100% sure", false, L"100% sure"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ExpandPathVariables(row.text, Context(row.x64)), row.expected) << row.text;
}

TEST(ExpandPathVariables, TextWithoutPercentComesBackUnchanged)
{
    ScratchDir scratch;
    // The scratch folder exists and still gains no backslash: without a percent sign the text
    // skips that step.
    EXPECT_EQ(ExpandPathVariables(scratch.Path(), Context()), scratch.Path());
    EXPECT_EQ(ExpandPathVariables(L"", Context()), L"");
}

TEST(ExpandPathVariables, ProductValues)
{
    ScratchDir scratch;
    PathVariableContext context;
    context.projectName = L"Zyl Studio";
    context.projectGroup = L"Zylotec";
    context.installPath = L"C:\\App\\";
    EXPECT_EQ(ExpandPathVariables(L"%PROJECTGROUP%\\%ProjectName%", context), L"Zylotec\\Zyl Studio");
    // The install path is used as given, backslash included.
    EXPECT_EQ(ExpandPathVariables(L"%INSTALLPATH%\\bin", context), L"C:\\App\\\\bin");

    // An empty application folder leaves its placeholder in the text instead of replacing it with
    // nothing.
    EXPECT_EQ(ExpandPathVariables(L"%APPPATH%\\x", context), L"%APPPATH%\\x");
    context.appDir = L"D:\\pkg\\";
    EXPECT_EQ(ExpandPathVariables(L"%APPPATH%\\x", context), L"D:\\pkg\\x");

    context.installPath = scratch.Path() + L"\\";
    CreateDirectoryW((scratch / L"bin").c_str(), nullptr);
    // Now the result names an existing folder, so a final backslash is added, while the doubled
    // one in the middle remains.
    EXPECT_EQ(ExpandPathVariables(L"%INSTALLPATH%\\bin", context), scratch.Path() + L"\\\\bin\\");
}

TEST(ExpandPathVariables, PlaceholdersBroughtInByValuesFollowTheTableOrder)
{
    PathVariableContext context;
    // "%WINDIR%" has been replaced before the project name brings it in;
    // "%TEMP%" comes after the install path and is replaced.
    context.projectName = L"%WINDIR%";
    context.installPath = L"%TEMP%";
    EXPECT_EQ(ExpandPathVariables(L"%PROJECTNAME%\\x", context), L"%WINDIR%\\x");
    EXPECT_EQ(ExpandPathVariables(L"%INSTALLPATH%", context), Temp());
}

TEST(ResolveRootRelativePath, MakesRootRelativePathsAbsolute)
{
    struct Row {
        std::wstring path, base, expected;
    };
    // Only a path with exactly one leading backslash takes the root of the base: \docs on
    // \\srv\share\dir keeps \\srv\share and drops dir. Network, drive and relative paths come back
    // unchanged. A lone backslash gives just C:, with no backslash after it.
    const Row rows[] = {
        {L"\\", L"C:\\Windows\\", L"C:"},
        {L"\\Users\\Public\\Documents", L"C:", L"C:\\Users\\Public\\Documents"},
        {L"\\docs", L"\\\\srv\\share\\dir", L"\\\\srv\\share\\docs"},
        {L"\\\\srv\\share\\docs", L"C:", L"\\\\srv\\share\\docs"},
        {L"D:\\docs", L"C:", L"D:\\docs"},
        {L"docs", L"C:", L"docs"},
        {L"", L"C:", L""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ResolveRootRelativePath(row.path, row.base), row.expected) << row.path << L" on " << row.base;
}
