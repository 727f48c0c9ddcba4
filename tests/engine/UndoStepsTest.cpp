#include "engine/UndoSteps.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/SystemHelpers.h"
#include "common/ZylRegKey.h"
#include "tests/engine/UndoTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace undotest;

TEST(RecordChecks, OnlyFullLocalPathsAndKeysBelowARootPass)
{
    const struct {
        const wchar_t* path;
        bool accepted;
    } paths[] = {
        {L"C:\\Program Files (x86)\\Product\\a.txt", true},
        {L"d:\\Product\\", true},
        {L"C:\\Product\\CONFIG.SYS", true},
        {L"C:\\Product\\..\\..\\users\\Public\\x.txt", false},
        {L"C:\\Product\\.\\a.txt", false},
        {L"Product\\a.txt", false},
        {L"\\Product\\a.txt", false},
        {L"C:Product\\a.txt", false},
        {L"C:/Product/a.txt", false},
        {L"C:\\", false},
        {L"C:", false},
        {L"", false},
        {L"\\\\?\\C:\\Product\\a.txt", false},
        {L"\\\\.\\C:", false},
        {L"\\\\server\\share\\a.txt", false},
        {L"C:\\Product\\nul", false},
        {L"C:\\Product\\COM1.txt", false},
        {L"C:\\Product\\con .log", false},
        {L"C:\\Product\\a.txt:stream", false},
        {L"C:\\Product\\\\a.txt", true},
        {L"C:\\Product\\a*.txt", false},
    };
    for (const auto& c : paths) {
        EXPECT_EQ(c.accepted, RecordPathRefusal(c.path).empty()) << c.path;
    }
    EXPECT_TRUE(RecordLinkRefusal(L"C:\\Menu\\Run.LNK").empty());
    EXPECT_FALSE(RecordLinkRefusal(L"C:\\Menu\\Run.txt").empty());
    EXPECT_FALSE(RecordLinkRefusal(L"C:\\Menu\\..\\Run.lnk").empty());

    EXPECT_TRUE(RecordKeyRefusal(L"Software\\Velmsoft\\Product").empty());
    EXPECT_TRUE(RecordKeyRefusal(L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{Product}").empty());
    for (const wchar_t* key : {L"", L"\\", L"software\\microsoft\\windows\\currentversion\\uninstall\\",
                               L"\\Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall"}) {
        EXPECT_FALSE(RecordKeyRefusal(key).empty()) << key;
    }
}

// The same two values exist in both views. Deleting through a 64-bit wrapper must leave the 32-bit
// copy, and the value "kept" shows that the key itself was not removed.
TEST(DeleteRegValue, DeletesOnlyInTheWrappersView)
{
    ScratchRegistry scratch;
    const std::wstring path = scratch / L"k";
    for (REGSAM view : {View32, View64}) {
        SetString(HKEY_LOCAL_MACHINE, view, path, L"a=b", L"1");
        SetString(HKEY_LOCAL_MACHINE, view, path, L"kept", L"1");
    }

    ZylRegKey key(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS | KEY_WOW64_64KEY);
    DeleteRegValue(key, path, L"a=b");
    EXPECT_FALSE(ValueExists(HKEY_LOCAL_MACHINE, View64, path, L"a=b"));
    EXPECT_TRUE(ValueExists(HKEY_LOCAL_MACHINE, View32, path, L"a=b"));
    EXPECT_TRUE(ValueExists(HKEY_LOCAL_MACHINE, View64, path, L"kept"));
    EXPECT_EQ(nullptr, key.key) << "the key is closed again";

    // A missing key is not created.
    ZylRegKey missing(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS);
    DeleteRegValue(missing, scratch / L"absent", L"a=b");
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, View32, scratch / L"absent"));
}

// Opening an empty subkey path yields the root key itself, so a deletion with such a path would
// hit a value directly below HKEY_CURRENT_USER. A path of nothing but a separator must be refused
// as well.
TEST(DeleteRegValue, AnEmptyKeyPathNeverReachesTheRoot)
{
    // The name is unique because the value sits in the user's real root key.
    const std::wstring name = L"ZylTestRootValue-" + testsupport::UniqueSuffix();
    SetString(HKEY_CURRENT_USER, 0, L"", name, L"1");
    for (const wchar_t* path : {L"", L"\\", L"/"}) {
        ZylRegKey key(HKEY_CURRENT_USER, KEY_ALL_ACCESS);
        DeleteRegValue(key, path, name);
        EXPECT_TRUE(ValueExists(HKEY_CURRENT_USER, 0, L"", name)) << path;
    }
    RegDeleteValueW(HKEY_CURRENT_USER, name.c_str());
}

// The count of 3 is not lowered by one: the whole value goes, and Get() then reports -1.
TEST(RemoveSharedDllValue, DeletesTheCountOfThePathOnly)
{
    testsupport::ScratchDir dir;
    SharedDllCounts counts;
    counts.Set(dir / L"a.dll", 3);
    counts.Set(dir / L"b.dll", 1);

    RemoveSharedDllValue(dir / L"a.dll");
    EXPECT_EQ(-1, SharedDllCounts::Get(dir / L"a.dll"));
    EXPECT_EQ(1, SharedDllCounts::Get(dir / L"b.dll"));
    // A path without a count must simply be accepted; there is nothing to compare afterwards.
    RemoveSharedDllValue(dir / L"never counted.dll");
}

// In the registry an empty value name means the key's default value, so an empty path passed on
// unchecked would delete that one.
TEST(RemoveSharedDllValue, AnEmptyPathLeavesTheDefaultValue)
{
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, SharedDllsKey, 0, nullptr, 0,
                                             KEY_ALL_ACCESS | View32, nullptr, &key, nullptr));
    // A default value that the machine already has serves for the test and is left alone;
    // otherwise a marker is set and deleted at the end.
    const bool hadDefault = RegQueryValueExW(key, L"", nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    const DWORD marker = 7;
    if (!hadDefault) {
        RegSetValueExW(key, L"", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&marker), sizeof marker);
    }
    RemoveSharedDllValue(L"");
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExW(key, L"", nullptr, nullptr, nullptr, nullptr));
    if (!hadDefault) {
        RegDeleteValueW(key, L"");
    }
    RegCloseKey(key);
}

// All three paths lose their count, but only a.dll is collected: gone.dll has no file, and
// folder.dll is a directory.
TEST(RemoveSharedDllAndCollect, CollectsOnlyExistingFiles)
{
    testsupport::ScratchDir dir;
    SharedDllCounts counts;
    testsupport::WriteBytes(dir / L"a.dll", "x");
    ASSERT_TRUE(CreateDirectoryW((dir / L"folder.dll").c_str(), nullptr));
    counts.Set(dir / L"a.dll", 2);
    counts.Set(dir / L"gone.dll", 2);
    counts.Set(dir / L"folder.dll", 2);

    std::vector<std::wstring> files;
    // One open key serves all four calls, so a call must not close it.
    ZylRegKey sharedDlls(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS);
    ASSERT_TRUE(OpenSharedDlls(sharedDlls));
    RemoveSharedDllAndCollect(sharedDlls, dir / L"a.dll", files);
    RemoveSharedDllAndCollect(sharedDlls, dir / L"gone.dll", files);
    RemoveSharedDllAndCollect(sharedDlls, dir / L"folder.dll", files);
    RemoveSharedDllAndCollect(sharedDlls, L"", files);

    EXPECT_EQ(std::vector<std::wstring>{dir / L"a.dll"}, files);
    EXPECT_EQ(-1, SharedDllCounts::Get(dir / L"a.dll"));
    EXPECT_EQ(-1, SharedDllCounts::Get(dir / L"gone.dll"));
    EXPECT_EQ(-1, SharedDllCounts::Get(dir / L"folder.dll"));
}

// For a package the recorded parameters are dropped, since "/i" would install it again; "/x" with
// the quoted path takes their place. The show flag selects "/qb" instead of "/qn". The extension
// matches in any case, and ".msi" in a folder name does not count, so the last row passes through
// unchanged.
TEST(MakeRemovalCommand, AWindowsInstallerPackageIsRemovedNeverInstalled)
{
    const std::wstring msiexec = GetSystemPath() + L"msiexec.exe";
    struct Row {
        const wchar_t* program;
        const wchar_t* parameters;
        bool show;
        std::wstring expectedProgram;
        std::wstring expectedParameters;
    };
    const Row rows[] = {
        {L"C:\\p\\tool.exe", L"/u 3.2", true, L"C:\\p\\tool.exe", L"/u 3.2"},
        {L"C:\\p\\pack.msi", L"/i", false, msiexec, L"/x \"C:\\p\\pack.msi\" /qn"},
        {L"C:\\p\\Pack.MSI", L"", true, msiexec, L"/x \"C:\\p\\Pack.MSI\" /qb"},
        {L"C:\\p.msi\\tool", L"a", false, L"C:\\p.msi\\tool", L"a"},
    };
    for (const Row& row : rows) {
        const RemovalCommand command = MakeRemovalCommand(row.program, row.parameters, row.show);
        EXPECT_EQ(row.expectedProgram, command.program) << row.program;
        EXPECT_EQ(row.expectedParameters, command.parameters) << row.program;
    }
}

} // namespace
