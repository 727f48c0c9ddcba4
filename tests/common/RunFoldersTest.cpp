// What runs that ended before their clean-up (killed, or the machine
// stopped) leave in the temporary folder, and what the next run takes away.
#include "common/RunFolders.h"

#include "common/FileHelpers.h"
#include "common/GuidHelpers.h"
#include "common/Handles.h"
#include "common/PathHelpers.h"
#include "common/SystemHelpers.h"
#include "common/TextConversion.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowDriver.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <vector>

namespace {

using testsupport::Exists;
using testsupport::FilesIn;
using testsupport::ScratchDir;
using testsupport::WriteBytes;

// The removals below work on the whole temporary folder: this program's own.
const bool kOwnTemp = (testsupport::UseOwnTemporaryFolder(), true);

// The processes this one started, and theirs: the shells and what they run.
std::vector<DWORD> Descendants()
{
    std::vector<PROCESSENTRY32W> all;
    UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    if (snapshot && Process32FirstW(snapshot.Get(), &entry)) {
        do {
            all.push_back(entry);
        } while (Process32NextW(snapshot.Get(), &entry));
    }
    std::vector<DWORD> found = {GetCurrentProcessId()};
    for (std::size_t i = 0; i < found.size(); ++i) {
        for (const PROCESSENTRY32W& process : all) {
            if (process.th32ParentProcessID == found[i] && process.th32ProcessID != found[i] &&
                std::find(found.begin(), found.end(), process.th32ProcessID) == found.end())
                found.push_back(process.th32ProcessID);
        }
    }
    found.erase(found.begin());
    return found;
}

// A deferred batch that says it has started and then waits for a file.
class WaitingBatch {
public:
    WaitingBatch()
    {
        std::string folder;
        const std::vector<std::wstring> before = FilesIn(GetTempPath(), L"*.bat");
        EXPECT_TRUE(BatchPathText(dir.Path(), folder));
        std::string ping;
        EXPECT_TRUE(BatchPathText(GetSystemPath() + L"PING.EXE", ping));
        started = RunDeferredBatch("echo started> \"" + folder + "\\started\"\r\n:wait\r\n\"" + ping +
                                   "\" -n 2 127.0.0.1 >nul\r\nif not exist \"" + folder + "\\go\" goto wait\r\n");
        EXPECT_TRUE(started);
        for (const std::wstring& name : FilesIn(GetTempPath(), L"*.bat")) {
            if (std::find(before.begin(), before.end(), name) == before.end())
                batch = GetTempPath() + name;
        }
        EXPECT_TRUE(testsupport::WaitUntil([&] { return Exists(dir / L"started"); }, 30000)) << "the shell did not start";
    }
    ~WaitingBatch() { Release(); }
    void Release() { WriteBytes(dir / L"go", "go"); }

    ScratchDir dir;
    bool started = false;
    std::wstring batch;
};

TEST(DeferredBatch, AShellHoldsItsBatchFileUntilItEnds)
{
    WaitingBatch running;
    ASSERT_FALSE(running.batch.empty());
    EXPECT_FALSE(IsEndedDeferredBatch(running.batch));
    RemoveLeftoversOfEndedRuns();
    EXPECT_TRUE(Exists(running.batch));
    running.Release();
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !Exists(running.batch); }, 30000)) << "the batch file stayed";
}

// What the issue saw: a run killed before its shell was done left its
// batch file for ever.
TEST(DeferredBatch, ABatchFileWhoseShellWasKilledGoesWithTheNextRun)
{
    const std::wstring others = GetTempPath() + NewGuidString() + L".bat";
    WriteBytes(others, "@echo off\r\n");
    WaitingBatch killed;
    ASSERT_FALSE(killed.batch.empty());
    // The whole tree goes, as with a killed run whose shell went with it
    // (again while the shell may still be starting a program).
    ASSERT_FALSE(Descendants().empty());
    const auto killAll = [] {
        for (DWORD id : Descendants()) {
            UniqueHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id));
            if (process) {
                TerminateProcess(process.Get(), 1);
                WaitForSingleObject(process.Get(), 5000);
            }
        }
    };
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        killAll();
        return IsEndedDeferredBatch(killed.batch);
    }, 30000));
    ASSERT_TRUE(Exists(killed.batch));
    RemoveLeftoversOfEndedRuns();
    EXPECT_FALSE(Exists(killed.batch));
    // Another program's batch file is not ours to judge.
    EXPECT_TRUE(Exists(others));
    DeleteFileW(others.c_str());
}

TEST(EndedRuns, TheirFoldersGoWithTheEmptyInformationFolderTheyMade)
{
    ScratchDir machine;
    const std::wstring made = machine / L"Installation Information";
    const std::wstring emptyInfo = made + L"\\{EMPTY}";
    const std::wstring usedInfo = made + L"\\{USED}";
    ASSERT_TRUE(CreateDirectoryTree(emptyInfo));
    ASSERT_TRUE(CreateDirectoryTree(usedInfo));
    WriteBytes(usedInfo + L"\\{USED}.isu", "log");

    const std::wstring temp = GetTempPath();
    const std::wstring ended = temp + NewGuidString();
    const std::wstring endedUsed = temp + NewGuidString();
    const std::wstring live = temp + NewGuidString();
    const std::wstring unmarked = temp + NewGuidString();
    for (const std::wstring& folder : {ended, endedUsed, live, unmarked})
        ASSERT_TRUE(CreateDirectoryTree(folder + L"\\core"));
    CreateHeldRunMark(ended, emptyInfo + L"\\", made);
    CreateHeldRunMark(endedUsed, usedInfo + L"\\", made);
    UniqueHandle liveMark = CreateHeldRunMark(live, emptyInfo, made);
    ASSERT_TRUE(liveMark);
    for (const std::wstring& folder : {ended, endedUsed, live, unmarked})
        WriteBytes(folder + L"\\core\\lib.dll", "package");

    RemoveLeftoversOfEndedRuns();

    EXPECT_TRUE(testsupport::WaitUntil([&] { return !Exists(ended) && !Exists(endedUsed); }, 30000))
        << "the ended runs' folders stayed";
    EXPECT_FALSE(Exists(emptyInfo));
    EXPECT_TRUE(Exists(usedInfo + L"\\{USED}.isu"));
    // A run that lives, and a folder without the mark, keep everything.
    EXPECT_TRUE(Exists(live + L"\\core\\lib.dll"));
    EXPECT_TRUE(Exists(unmarked + L"\\core\\lib.dll"));
    liveMark.Reset();
    testsupport::RemoveTree(live);
    testsupport::RemoveTree(unmarked);
}

TEST(EndedRuns, AMarkNamingFoldersOutsideWhatTheRunMadeRemovesNone)
{
    ScratchDir machine;
    const std::wstring made = machine / L"Made";
    const std::wstring outside = machine / L"Outside\\{KEY}";
    ASSERT_TRUE(CreateDirectoryTree(made));
    ASSERT_TRUE(CreateDirectoryTree(outside));
    const std::wstring ended = GetTempPath() + NewGuidString();
    ASSERT_TRUE(CreateDirectoryTree(ended));
    CreateHeldRunMark(ended, outside, made);
    RemoveLeftoversOfEndedRuns();
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !Exists(ended); }, 30000));
    EXPECT_TRUE(Exists(outside));
    EXPECT_TRUE(Exists(made));
}

} // namespace
