#include "uninstall/SelfRemoval.h"

#include "common/PathHelpers.h"
#include "common/SystemHelpers.h"
#include "common/TextConversion.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TestSupport.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::Exists;
using testsupport::ScratchDir;

const bool kOwnTemp = (testsupport::UseOwnTemporaryFolder(), true);

// The wait between tries is the system's ping, by its full path: the shell
// would take a ping.exe from its current folder first.
const std::string DeleteLoop =
    "set zyl_tries=0\r\n"
    ":try\r\n"
    "del \"C:\\PF\\Velmsoft Installation Information\\{K}\\{K}.exe\"\r\n"
    "if not exist \"C:\\PF\\Velmsoft Installation Information\\{K}\\{K}.exe\" goto removed\r\n"
    "set /a zyl_tries+=1\r\n"
    "if %zyl_tries% geq 60 goto removed\r\n"
    "\"" + WideToUtf8(GetSystemPath()) + "PING.EXE\" -n 2 127.0.0.1 >nul\r\n"
    "goto try\r\n"
    ":removed\r\n";

TEST(BuildSelfRemovalScript, DeletesTheProgramThenItsFoldersWhenTheyAreTheProducts)
{
    // The key is given as "{k}" and the folder is "{K}", so names must be compared without regard
    // to case.
    std::string lines;
    ASSERT_TRUE(BuildSelfRemovalScript(L"C:\\PF\\Velmsoft Installation Information\\{K}\\{K}.exe", L"{k}", false,
                                       lines));
    // "rd" without "/s" removes empty folders only. The inner folder comes first because the
    // parent cannot be empty before it is gone, and "2>nul" hides the message when a folder stays.
    EXPECT_EQ(lines, std::string(DeleteLoop)
                         + "rd \"C:\\PF\\Velmsoft Installation Information\\{K}\" 2>nul\r\n"
                           "rd \"C:\\PF\\Velmsoft Installation Information\" 2>nul\r\n");
}

TEST(BuildSelfRemovalScript, FoldersOfOtherNamesStay)
{
    struct Row {
        const wchar_t* program;
        const wchar_t* key;
        bool international;
        // The "rd" lines expected: 2 when both folder names fit, 1 when the folder is named after
        // the key but its parent belongs to the other edition, 0 when the folder is not the key's.
        // The program's own name plays no part, as the first row shows.
        int folders;
    };
    const Row rows[] = {
        {L"C:\\PF\\Velmsoft Installation Information\\{K}\\unins000.exe", L"{K}", false, 2},
        {L"C:\\PF\\Quarrin Installation Information\\{K}\\{K}.exe", L"{K}", true, 2},
        {L"C:\\PF\\Quarrin Installation Information\\{K}\\{K}.exe", L"{K}", false, 1},
        {L"C:\\PF\\Velmsoft Installation Information\\{K}\\{K}.exe", L"{K}", true, 1},
        {L"C:\\Users\\me\\Downloads\\{K}.exe", L"{K}", false, 0},
        {L"C:\\{K}.exe", L"{K}", false, 0},
        {L"C:\\Program Files\\Tool\\unins000.exe", L"{K}", false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.program);
        std::string lines;
        ASSERT_TRUE(BuildSelfRemovalScript(row.program, row.key, row.international, lines));
        int folders = 0;
        // The leading line break makes this count commands at the start of a line and not an "rd "
        // inside a path.
        for (std::size_t at = lines.find("\nrd "); at != std::string::npos; at = lines.find("\nrd ", at + 1))
            ++folders;
        EXPECT_EQ(folders, row.folders);
    }
}

TEST(BuildSelfRemovalScript, PathsAreEscapedForTheCommandShell)
{
    std::string lines;
    ASSERT_TRUE(BuildSelfRemovalScript(L"C:\\100% & more\\{K}\\{K}.exe", L"{K}", false, lines));
    // In a batch file "%%" yields one "%", while a single one could start a variable. The "&"
    // needs no escape because the path is in quotes.
    EXPECT_NE(lines.find("del \"C:\\100%% & more\\{K}\\{K}.exe\"\r\n"), std::string::npos);
    // A quote would end the quoted path and a line break would end the command, so such paths give
    // no script at all.
    EXPECT_FALSE(BuildSelfRemovalScript(L"C:\\a\"b\\{K}\\{K}.exe", L"{K}", false, lines));
    EXPECT_FALSE(BuildSelfRemovalScript(L"C:\\a\r\nb\\{K}\\{K}.exe", L"{K}", false, lines));
}

bool WaitUntilGone(const std::wstring& path, DWORD milliseconds)
{
    for (DWORD waited = 0; waited < milliseconds; waited += 100) {
        if (!Exists(path))
            return true;
        Sleep(100);
    }
    return !Exists(path);
}

// Makes the edition's information folder in the scratch folder and the
// product's folder in it; returns the path of the product's uninstaller
// there, empty when a folder cannot be made.
std::wstring MakeInformationFolder(const ScratchDir& scratch, const std::wstring& key)
{
    const std::wstring parent = scratch / L"Velmsoft Installation Information";
    const std::wstring folder = parent + L"\\" + key;
    if (!CreateDirectoryW(parent.c_str(), nullptr) || !CreateDirectoryW(folder.c_str(), nullptr))
        return std::wstring();
    return folder + L"\\" + key + L".exe";
}

// Starts the program as the helper that records its arguments and then
// sleeps for a while.
UniqueHandle StartSleeping(const std::wstring& program, const ScratchDir& scratch)
{
    SetEnvironmentVariableW(L"ZYL_RECORDARGS_SLEEP_MS", L"1500");
    UniqueHandle running = testsupport::StartProgram(program, L"\"" + (scratch / L"record.txt") + L"\" 0");
    SetEnvironmentVariableW(L"ZYL_RECORDARGS_SLEEP_MS", nullptr);
    return running;
}

// A copy of a helper program in an information folder whose name holds a
// blank, a "%" and characters outside ASCII, still running for a while
// when its removal starts.
TEST(StartSelfRemoval, RemovesARunningProgramAndItsEmptiedFolders)
{
    ScratchDir scratch;
    const std::wstring key = L"{产品 100%}";
    const std::wstring program = MakeInformationFolder(scratch, key);
    const std::wstring parent = scratch / L"Velmsoft Installation Information";
    ASSERT_FALSE(program.empty());
    ASSERT_TRUE(CopyFileW((testsupport::ProgramDir() + L"\\RecordArgs.exe").c_str(), program.c_str(), FALSE));

    UniqueHandle running = StartSleeping(program, scratch);
    ASSERT_TRUE(running);

    ASSERT_TRUE(StartSelfRemoval(program, key, false));
    // Its name is free at once, while it still runs, and the renamed file goes.
    EXPECT_FALSE(Exists(program));
    EXPECT_EQ(testsupport::WaitForExitCode(running, 30000), 0u);
    EXPECT_TRUE(WaitUntilGone(parent, 30000));
    EXPECT_TRUE(Exists(scratch / L"record.txt"));
}

TEST(StartSelfRemoval, AFolderThatIsNotEmptyStays)
{
    ScratchDir scratch;
    const std::wstring program = MakeInformationFolder(scratch, L"{K}");
    const std::wstring folder = GetParentPath(program);
    const std::wstring parent = GetParentPath(folder);
    ASSERT_FALSE(program.empty());
    testsupport::WriteBytes(program, "MZ");
    testsupport::WriteBytes(parent + L"\\SharedComponents.isu", "[a]\r\n");

    ASSERT_TRUE(StartSelfRemoval(program, L"{K}", false));
    EXPECT_TRUE(WaitUntilGone(folder, 30000));
    Sleep(500);
    EXPECT_TRUE(Exists(parent + L"\\SharedComponents.isu"));
}

// Every batch file deletes itself at its end: none left in the test
// program's own temporary folder tells that the batches have ended.
bool WaitForTheBatchesToEnd(DWORD milliseconds)
{
    for (DWORD waited = 0; waited < milliseconds; waited += 100) {
        if (testsupport::FilesIn(RemoveBackslash(GetTempPath()), L"*.bat").empty())
            return true;
        Sleep(100);
    }
    return false;
}

// A new installation of the product puts its own uninstaller, of the old
// name, and its log into the information folder after the old uninstaller
// has ended but before the batch file has removed it: only the old program
// goes, the new files and their folders stay.
TEST(StartSelfRemoval, ANewInstallationsUninstallerAndLogStay)
{
    for (const bool running : {false, true}) {
        SCOPED_TRACE(running ? "running" : "not running");
        ScratchDir scratch;
        const std::wstring program = MakeInformationFolder(scratch, L"{K}");
        const std::wstring folder = GetParentPath(program);
        ASSERT_FALSE(program.empty());
        ASSERT_TRUE(CopyFileW((testsupport::ProgramDir() + L"\\RecordArgs.exe").c_str(), program.c_str(), FALSE));

        UniqueHandle old;
        if (running) {
            old = StartSleeping(program, scratch);
            ASSERT_TRUE(old);
        }
        ASSERT_TRUE(StartSelfRemoval(program, L"{K}", false));
        if (running) {
            EXPECT_EQ(testsupport::WaitForExitCode(old, 30000), 0u);
        }

        DeleteFileW(program.c_str());
        testsupport::WriteBytes(program, "new uninstaller");
        testsupport::WriteBytes(folder + L"\\{K}.isu", "[new]\r\n");
        ASSERT_TRUE(WaitForTheBatchesToEnd(30000));
        EXPECT_EQ(testsupport::FilesIn(folder), (std::vector<std::wstring>{L"{K}.exe", L"{K}.isu"}));
        EXPECT_TRUE(Exists(program) && testsupport::ReadBytes(program) == "new uninstaller");
    }
}

} // namespace
