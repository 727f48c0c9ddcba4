/*
 * Runs the file helpers on real files, registry values, shell links and background removals, and
 * checks what is left afterwards. Tests work in a ScratchDir where they can; those that reach into
 * places shared with the machine, such as the SharedDLLs key, the desktop or the removals at
 * restart, use names of their own and undo what they added. Deferred removals happen outside the
 * test's own calls, so their effect is awaited by polling. Refusals that concern the temporary
 * folder go through a separate program with its own environment, so that a failure cannot touch
 * the real one. The count tests need the right to write below HKEY_LOCAL_MACHINE.
 */
#include "common/FileHelpers.h"

#include "common/Handles.h"
#include "common/SystemHelpers.h"
#include "common/ZylInstallLog.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/RestartList.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ShellLinkReader.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <winioctl.h>
#include <shlobj.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using testsupport::Exists;
using testsupport::ForgetPendingRemovals;
using testsupport::LastRemovalAtRestart;
using testsupport::MarkedForRemovalAtRestart;
using testsupport::ReadBytes;
using testsupport::ScratchDir;
using testsupport::WriteBytes;

namespace {

bool IsFolder(const std::wstring& path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    // The value for a failed query has all bits set and would pass the folder test, so it is ruled
    // out first.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void MakeFolder(const std::wstring& path)
{
    // A fatal assertion leaves only this helper, not the calling test, which runs on with the
    // failure recorded. It also requires the helper to return void.
    ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr)) << "cannot create a folder";
}

// Opens the file the way a loaded DLL holds it: readable, renamable, but not
// writable by anybody else.
UniqueHandle HoldOpen(const std::wstring& path)
{
    // Without FILE_SHARE_WRITE an overwrite fails, while FILE_SHARE_DELETE still lets a rename
    // through. Only both together make moving the file aside the way out.
    return UniqueHandle(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
}

std::wstring FileName(const std::wstring& path)
{
    // Without a backslash the search gives npos, and npos + 1 wraps round to 0, so the whole text
    // is returned.
    return path.substr(path.find_last_of(L'\\') + 1);
}

std::wstring ParentName(const std::wstring& path)
{
    // C:\a\b.dll is first cut to C:\a, whose last part is a.
    std::wstring folder = path.substr(0, path.find_last_of(L'\\'));
    return FileName(folder);
}

// Polls until the path is gone or the time-out passes.
bool WaitUntilGone(const std::wstring& path, DWORD timeoutMs = 30000)
{
    // With the default time-out this makes up to 300 checks, 100 ms apart. The check after the
    // loop still catches a removal during the last pause.
    for (DWORD waited = 0; waited < timeoutMs; waited += 100) {
        if (!Exists(path))
            return true;
        Sleep(100);
    }
    return !Exists(path);
}

// The root of a drive letter that names nothing on this machine: refusing
// it is tested without any risk to a real drive.
std::wstring UnusedDriveRoot()
{
    // Bit 0 stands for A:, so Q: is bit 16. Z: is left out of the search, and the result is empty
    // when all letters from Q to Y are taken, which the caller has to test.
    DWORD used = GetLogicalDrives();
    for (wchar_t letter = L'Q'; letter <= L'Y'; ++letter) {
        if (!(used & (1u << (letter - L'A'))))
            return std::wstring(1, letter) + L":\\";
    }
    return {};
}

} // namespace

TEST(CreateDirectoryTree, CreatesMissingParents)
{
    ScratchDir scratch;
    MakeFolder(scratch / L"a");
    // Only a exists, so two levels have to be made, and the closing backslash must not count as a
    // further name.
    EXPECT_TRUE(CreateDirectoryTree(scratch / L"a\\b\\c\\"));
    EXPECT_TRUE(IsFolder(scratch / L"a\\b\\c"));
}

TEST(CreateDirectoryTree, ExistingPathsRootsAndEmptyPath)
{
    ScratchDir scratch;
    WriteBytes(scratch / L"file.txt", "x");
    // An existing path is a success even when it is a file, so a true result alone does not
    // promise a folder.
    EXPECT_TRUE(CreateDirectoryTree(scratch / L"file.txt"));
    EXPECT_TRUE(CreateDirectoryTree(L"C:\\"));
    EXPECT_FALSE(CreateDirectoryTree(L""));
    // A folder below a file can never be made.
    EXPECT_FALSE(CreateDirectoryTree(scratch / L"file.txt\\sub"));
}

TEST(DirectoryTree, ListsFoldersDepthFirstAndFilesFolderFirst)
{
    ScratchDir scratch;
    MakeFolder(scratch / L"a");
    MakeFolder(scratch / L"a\\b");
    MakeFolder(scratch / L"c");
    WriteBytes(scratch / L"top.txt", "1");
    WriteBytes(scratch / L"a\\b\\deep.txt", "2");
    WriteBytes(scratch / L"c\\other.dat", "3");

    std::vector<std::wstring> folders = ListDirectoryTree(scratch.Path());
    // A parent comes before its subfolders, and the whole branch below a comes before c. The
    // starting folder alone carries a closing backslash.
    std::vector<std::wstring> expected = {scratch.Path() + L"\\", scratch / L"a", scratch / L"a\\b", scratch / L"c"};
    EXPECT_EQ(folders, expected);
    // A missing folder and a file in a folder's place both give an empty list, not even the
    // starting path.
    EXPECT_TRUE(ListDirectoryTree(scratch / L"missing").empty());
    EXPECT_TRUE(ListDirectoryTree(scratch / L"top.txt").empty());

    std::vector<std::wstring> files;
    FindFilesRecursive(scratch.Path(), files, L"*.*");
    // The files of a folder come before those of its subfolders, so top.txt leads although the
    // folder a sorts before it.
    std::vector<std::wstring> expectedFiles = {scratch / L"top.txt", scratch / L"a\\b\\deep.txt",
                                               scratch / L"c\\other.dat"};
    EXPECT_EQ(files, expectedFiles);

    // Emptied so that the comparison sees the matches of the second pattern alone; other.dat must
    // drop out.
    files.clear();
    FindFilesRecursive(scratch.Path(), files, L"*.txt");
    EXPECT_EQ(files, (std::vector<std::wstring>{scratch / L"top.txt", scratch / L"a\\b\\deep.txt"}));
}

TEST(CopyFileWithRetry, CopiesAndCreatesTheTargetFolder)
{
    ScratchDir scratch;
    WriteBytes(scratch / L"src.dll", "new");
    // The last argument says whether a target in use may be moved aside. Nothing is in the way
    // here, so false is enough, but the folders x and y have to be made.
    EXPECT_TRUE(CopyFileWithRetry(scratch / L"src.dll", scratch / L"x\\y\\dst.dll", false));
    EXPECT_EQ(ReadBytes(scratch / L"x\\y\\dst.dll"), "new");

    MakeFolder(scratch / L"folder");
    // A missing source, a folder as source and an empty source fail even with moving aside
    // allowed, and none may leave a target behind.
    EXPECT_FALSE(CopyFileWithRetry(scratch / L"missing.dll", scratch / L"dst2.dll", true));
    EXPECT_FALSE(CopyFileWithRetry(scratch / L"folder", scratch / L"dst2.dll", true));
    EXPECT_FALSE(CopyFileWithRetry(L"", scratch / L"dst2.dll", true));
    EXPECT_FALSE(Exists(scratch / L"dst2.dll"));
}

TEST(CopyFileWithRetry, LockedTargetFailsWithoutMoveAside)
{
    ScratchDir scratch;
    WriteBytes(scratch / L"src.dll", "new");
    WriteBytes(scratch / L"dst.dll", "old");
    UniqueHandle held = HoldOpen(scratch / L"dst.dll");
    ASSERT_TRUE(held);
    // The held file can be renamed but not overwritten. Without leave to move it, the copy has to
    // fail and the old content has to survive.
    EXPECT_FALSE(CopyFileWithRetry(scratch / L"src.dll", scratch / L"dst.dll", false));
    EXPECT_EQ(ReadBytes(scratch / L"dst.dll"), "old");
}

TEST(CopyFileWithRetry, LockedTargetsAreMovedAsideAndMarkedForRestart)
{
    ScratchDir scratch;
    WriteBytes(scratch / L"src.dll", "new");
    // A name of this run only, so that moved files of earlier runs in other
    // move-aside folders cannot be mistaken for this one's.
    std::wstring base = FileName(scratch.Path());
    std::wstring target = scratch / (base + L".dll");
    std::vector<std::wstring> moved;
    // Two rounds with the same target show that the number in the moved name rises and that both
    // files land in one folder.
    for (int round = 1; round <= 2; ++round) {
        WriteBytes(target, "old");
        UniqueHandle held = HoldOpen(target);
        ASSERT_TRUE(held);
        EXPECT_TRUE(CopyFileWithRetry(scratch / L"src.dll", target, true));
        EXPECT_EQ(ReadBytes(target), "new");
        // The handle followed the old file to its new name, so it is let go before that file is
        // searched for and read.
        held.Reset();

        // For a scratch folder named run7 the first round expects ~run71.dll: a tilde, the base
        // name, the round's number and the extension.
        std::wstring name = L"~" + base + std::to_wstring(round) + L".dll";
        std::vector<std::wstring> found;
        FindFilesRecursive(GetTempPath(), found, name);
        ASSERT_EQ(found.size(), 1u) << "moved as " << name << " into the temporary folder's drive";
        // Searching backwards from position 0 can match only at the start, so this tests a prefix
        // and leaves the rest of the folder's name open.
        EXPECT_EQ(ParentName(found[0]).rfind(L"ZylotecInstallSetup", 0), 0u) << found[0];
        EXPECT_EQ(ReadBytes(found[0]), "old");
        EXPECT_TRUE(MarkedForRemovalAtRestart(found[0]));
        moved.push_back(found[0]);
    }
    std::wstring folder = moved[0].substr(0, moved[0].find_last_of(L'\\'));
    EXPECT_EQ(moved[1].substr(0, moved[1].find_last_of(L'\\')), folder) << "one move-aside folder serves the run";
    // Windows removes only an empty folder, so the folder's removal must
    // come after that of every file moved into it.
    EXPECT_GT(LastRemovalAtRestart(folder), LastRemovalAtRestart(moved[1]));
    // The files go first, since RemoveDirectoryW fails on a folder that still holds something.
    for (const std::wstring& path : moved)
        DeleteFileW(path.c_str());
    RemoveDirectoryW(folder.c_str());
    // The paths are gone already, so their entries are taken off the list for the next restart as
    // well.
    ForgetPendingRemovals({moved[0], moved[1], folder});
}

// A folder where a file should go holds what the user put there: the copy
// fails and the folder stays where it is.
TEST(CopyFileWithRetry, AFolderInTheTargetsPlaceIsNeverMovedAside)
{
    ScratchDir dir;
    WriteBytes(dir / L"a.txt", "new");
    // Makes a folder that bears the name of the file to be copied.
    ASSERT_TRUE(CreateDirectoryTree(dir / L"dst\\a.txt"));
    WriteBytes(dir / L"dst\\a.txt\\mine.txt", "the user's");
    EXPECT_FALSE(CopyFileWithRetry(dir / L"a.txt", dir / L"dst\\a.txt", true));
    EXPECT_EQ(ReadBytes(dir / L"dst\\a.txt\\mine.txt"), "the user's");
    // The direct call has to refuse as well, not only the copy that would lead to it.
    EXPECT_FALSE(MoveFileAside(dir / L"dst\\a.txt"));
    EXPECT_TRUE(Exists(dir / L"dst\\a.txt\\mine.txt"));
}

TEST(MoveFileAside, FileOnAnotherDriveGoesBesideItsFolder)
{
    // Z: is the host's root under Wine, another drive than the temporary
    // folder's; the test stays inside a fresh folder of the host's /tmp.
    std::wstring base = L"Z:\\tmp\\zylmove-" + std::to_wstring(GetCurrentProcessId());
    // The process identifier in the name keeps this folder apart from that of another test process
    // running at the same time.
    ASSERT_TRUE(CreateDirectoryTree(base + L"\\app\\bin"));
    WriteBytes(base + L"\\app\\bin\\x.dll", "x");

    EXPECT_TRUE(MoveFileAside(base + L"\\app\\bin\\x.dll"));
    EXPECT_FALSE(Exists(base + L"\\app\\bin\\x.dll"));

    std::vector<std::wstring> files;
    FindFilesRecursive(base + L"\\app", files, L"*.*");
    ASSERT_EQ(files.size(), 1u);
    // x.dll becomes ~x1.dll: a tilde in front and the number before the extension.
    EXPECT_EQ(FileName(files[0]), L"~x1.dll");
    EXPECT_EQ(ParentName(files[0]).rfind(L"ZylotecInstallSetup", 0), 0u);
    EXPECT_EQ(files[0].substr(0, base.size() + 5), base + L"\\app\\");
    std::wstring folder = files[0].substr(0, files[0].find_last_of(L'\\'));
    EXPECT_TRUE(MarkedForRemovalAtRestart(files[0]));
    EXPECT_TRUE(MarkedForRemovalAtRestart(folder)) << "the folder made for it goes at restart too";

    DeleteFileW(files[0].c_str());
    RemoveDirectoryW(folder.c_str());
    ForgetPendingRemovals({files[0], folder});

    // A failed move leaves no move-aside folder behind.
    EXPECT_FALSE(MoveFileAside(base + L"\\app\\bin\\missing.dll"));
    EXPECT_TRUE(IsDirectoryEmpty(base + L"\\app\\bin"));
    // RemoveDirectoryW succeeds only on an empty folder, so each of these calls also checks that
    // nothing was left inside.
    EXPECT_TRUE(RemoveDirectoryW((base + L"\\app\\bin").c_str()));
    EXPECT_TRUE(RemoveDirectoryW((base + L"\\app").c_str())) << "the folder beside bin is gone";
    RemoveDirectoryW(base.c_str());
}

namespace {

const wchar_t SharedDllsKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

// Values under the real SharedDLLs key, named by files of a scratch folder
// so that no real count is touched; removed afterwards.
class SharedDllCountTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Asks for the 32-bit view of the registry whatever the bitness of the test program. The
        // values written here must lie in the view that the helpers use, or they would count
        // something else.
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, SharedDllsKey, 0, nullptr, 0,
                                  KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, &key_, nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override
    {
        // Many names have lost their value by the end of a test; deleting such a one fails, and
        // the result is ignored.
        for (const std::wstring& name : names_)
            RegDeleteValueW(key_, name.c_str());
        RegCloseKey(key_);
    }

    // Builds the value's name and notes it for TearDown. A name made in any other way would leave
    // its value in the real key.
    std::wstring Name(const std::wstring& file)
    {
        names_.push_back(scratch_ / file);
        return names_.back();
    }
    void SetText(const std::wstring& name, const std::wstring& text)
    {
        // The size is in bytes and includes the closing zero: the text 3 is stored as 4 bytes.
        RegSetValueExW(key_, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }
    void SetNumber(const std::wstring& name, DWORD number)
    {
        RegSetValueExW(key_, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    }
    // The stored value as "sz:<text>", "dword:<n>", "other" or "absent".
    std::wstring Stored(const std::wstring& name)
    {
        DWORD type = 0;
        BYTE data[256] = {};
        // Two bytes of the zeroed buffer are held back, so that a text stored without its closing
        // zero still ends. A value of more than 254 bytes makes the query fail and would be
        // reported as absent.
        DWORD size = sizeof data - 2;
        if (RegQueryValueExW(key_, name.c_str(), nullptr, &type, data, &size) != ERROR_SUCCESS)
            return L"absent";
        if (type == REG_SZ)
            return L"sz:" + std::wstring(reinterpret_cast<const wchar_t*>(data));
        if (type == REG_DWORD)
            return L"dword:" + std::to_wstring(*reinterpret_cast<const DWORD*>(data));
        return L"other";
    }

    // Supplies only paths for value names; the tests of this class create no files in it.
    ScratchDir scratch_;
    HKEY key_ = nullptr;
    std::vector<std::wstring> names_;
};

} // namespace

TEST_F(SharedDllCountTest, EachKindIsCountedInItsOwnKind)
{
    struct Row {
        const wchar_t* kind; // "sz", "dword" or "none"
        const wchar_t* text;
        DWORD number;
        bool increment;
        int result;
        const wchar_t* stored;
    };
    // A text is read as its leading number: 7 copies after blanks counts as 7 and goes to 8, while
    // abc counts as 0. A count that reaches 0, or starts there and is lowered, deletes the value
    // and returns 0. With no value at all, raising creates a DWORD of 1, and lowering returns -1
    // and creates nothing.
    const Row rows[] = {
        {L"sz", L"3", 0, true, 4, L"sz:4"},
        {L"sz", L"3", 0, false, 2, L"sz:2"},
        {L"dword", nullptr, 3, true, 4, L"dword:4"},
        {L"dword", nullptr, 3, false, 2, L"dword:2"},
        {L"dword", nullptr, 1, false, 0, L"absent"},
        {L"sz", L"1", 0, false, 0, L"absent"},
        {L"sz", L"abc", 0, true, 1, L"sz:1"},
        {L"sz", L"abc", 0, false, 0, L"absent"},
        {L"sz", L"  7 copies", 0, true, 8, L"sz:8"},
        {L"none", nullptr, 0, true, 1, L"dword:1"},
        {L"none", nullptr, 0, false, -1, L"absent"},
    };
    int i = 0;
    for (const Row& row : rows) {
        // A fresh name for each row keeps the rows from seeing each other's values. As i is raised
        // here, the messages below number the rows from 1.
        std::wstring name = Name(L"lib" + std::to_wstring(i++) + L".dll");
        if (std::wstring(row.kind) == L"sz")
            SetText(name, row.text);
        else if (std::wstring(row.kind) == L"dword")
            SetNumber(name, row.number);
        int result = row.increment ? IncrementSharedDllCount(name) : DecrementSharedDllCount(name);
        EXPECT_EQ(result, row.result) << "row " << i;
        EXPECT_EQ(Stored(name), row.stored) << "row " << i;
    }
}

TEST_F(SharedDllCountTest, CountsUpAndDownUntilDeleted)
{
    std::wstring name = Name(L"shared.dll");
    SetText(name, L"3");
    EXPECT_EQ(IncrementSharedDllCount(name), 4);
    EXPECT_EQ(DecrementSharedDllCount(name), 3);
    EXPECT_EQ(DecrementSharedDllCount(name), 2);
    EXPECT_EQ(Stored(name), L"sz:2");
    EXPECT_EQ(DecrementSharedDllCount(name), 1);
    // Going from 1 to 0 deletes the value, so the next call finds none and answers -1 instead of
    // 0.
    EXPECT_EQ(DecrementSharedDllCount(name), 0);
    EXPECT_EQ(Stored(name), L"absent");
    EXPECT_EQ(DecrementSharedDllCount(name), -1);
}

TEST_F(SharedDllCountTest, OtherTypesAreNotCounted)
{
    std::wstring name = Name(L"binary.dll");
    BYTE bytes[] = {5, 0, 0, 0};
    RegSetValueExW(key_, name.c_str(), 0, REG_BINARY, bytes, sizeof bytes);
    // Read as a little-endian number the bytes would be 5. The result 0 and the unchanged type
    // show that they are not taken for a count.
    EXPECT_EQ(IncrementSharedDllCount(name), 0);
    EXPECT_EQ(Stored(name), L"other");
}

TEST(IsDirectoryEmpty, IgnoresNamesBeginningWithAFullStop)
{
    ScratchDir scratch;
    MakeFolder(scratch / L"repo");
    MakeFolder(scratch / L"repo\\.git");
    // The folder still holds .git, so a true answer does not mean that RemoveDirectoryW would
    // succeed on it.
    EXPECT_TRUE(IsDirectoryEmpty(scratch / L"repo"));
    // A missing folder counts as empty too, so the answer does not prove that the folder exists.
    EXPECT_TRUE(IsDirectoryEmpty(scratch / L"missing"));
    WriteBytes(scratch / L"repo\\a.txt", "a");
    EXPECT_FALSE(IsDirectoryEmpty(scratch / L"repo\\"));
}

TEST(GetFirstMissingPath, FindsTheOutermostMissingAncestor)
{
    ScratchDir scratch;
    // x, y and z.txt are all missing, and the answer is the topmost of them, the first that would
    // have to be created.
    EXPECT_EQ(GetFirstMissingPath(scratch / L"x\\y\\z.txt"), scratch / L"x");
    EXPECT_EQ(GetFirstMissingPath(scratch / L"x"), scratch / L"x");
    // An empty answer means that nothing is missing; an empty path gives the same.
    EXPECT_EQ(GetFirstMissingPath(scratch.Path()), L"");
    EXPECT_EQ(GetFirstMissingPath(L"C:\\"), L"");
    EXPECT_EQ(GetFirstMissingPath(L""), L"");
}

TEST(DeleteFileAndEmptyParents, RemovesTheFoldersItEmpties)
{
    ScratchDir scratch;
    ASSERT_TRUE(CreateDirectoryTree(scratch / L"p\\a\\b"));
    WriteBytes(scratch / L"p\\a\\b\\f.txt", "f");
    WriteBytes(scratch / L"p\\keep.txt", "k");

    // Deleting f.txt empties b, and removing b empties a. The climb ends at p, which keep.txt
    // still occupies.
    EXPECT_TRUE(DeleteFileAndEmptyParents(scratch / L"p\\a\\b\\f.txt"));
    EXPECT_FALSE(Exists(scratch / L"p\\a"));
    EXPECT_TRUE(Exists(scratch / L"p\\keep.txt"));

    // A missing file, a folder and an empty path all give true although nothing is deleted, so
    // true does not mean that a file was removed.
    EXPECT_TRUE(DeleteFileAndEmptyParents(scratch / L"p\\missing.txt"));
    EXPECT_TRUE(DeleteFileAndEmptyParents(scratch / L"p"));
    EXPECT_TRUE(Exists(scratch / L"p")) << "a folder is not deleted";
    EXPECT_TRUE(DeleteFileAndEmptyParents(L""));
}

TEST(DeleteFileAndEmptyParents, FileThatCannotBeDeletedIsReported)
{
    ScratchDir scratch;
    MakeFolder(scratch / L"d");
    WriteBytes(scratch / L"d\\held.txt", "h");
    // Unlike HoldOpen, this leaves out FILE_SHARE_DELETE, so the deletion itself is refused.
    UniqueHandle held(CreateFileW((scratch / L"d\\held.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    EXPECT_FALSE(DeleteFileAndEmptyParents(scratch / L"d\\held.txt"));
    EXPECT_TRUE(Exists(scratch / L"d\\held.txt"));
}

TEST(DeleteFileAndEmptyParents, TheCommonDesktopStays)
{
    std::wstring desktop = GetDesktopPath();
    ASSERT_FALSE(desktop.empty());
    // The folder may not exist yet on a fresh system, and the shortcut needs it.
    ASSERT_TRUE(CreateDirectoryTree(desktop));
    std::wstring shortcut = desktop + L"\\zyltest-" + std::to_wstring(GetCurrentProcessId()) + L".lnk";
    WriteBytes(shortcut, "link");
    // Affects only the failure message. On a desktop that holds other things the folder would stay
    // in any case, so the test tells the most when the shortcut is alone there.
    bool desktopWasEmptyOtherwise = true;
    {
        WIN32_FIND_DATAW data;
        // The inner block closes the search before the deletion, since an open search keeps a
        // handle on the folder.
        FindHandle find(FindFirstFileW((desktop + L"\\*").c_str(), &data));
        do {
            std::wstring name = data.cFileName;
            if (name != L"." && name != L".." && desktop + L"\\" + name != shortcut)
                desktopWasEmptyOtherwise = false;
        } while (find && FindNextFileW(find.Get(), &data));
    }
    EXPECT_TRUE(DeleteFileAndEmptyParents(shortcut));
    EXPECT_FALSE(Exists(shortcut));
    EXPECT_TRUE(IsFolder(desktop)) << (desktopWasEmptyOtherwise ? "the emptied desktop was removed" : "");
}

TEST(RemoveEmptyDirectoryChain, StopsAtTheFirstFolderThatHoldsSomething)
{
    ScratchDir scratch;
    ASSERT_TRUE(CreateDirectoryTree(scratch / L"a\\b\\c"));
    WriteBytes(scratch / L"a\\x.txt", "x");
    // c and b are empty and go; a holds x.txt and ends the climb. The closing backslash must not
    // disturb the first step.
    RemoveEmptyDirectoryChain(scratch / L"a\\b\\c\\");
    EXPECT_FALSE(Exists(scratch / L"a\\b"));
    EXPECT_TRUE(Exists(scratch / L"a\\x.txt"));

    // A folder that still holds a file is left alone.
    RemoveEmptyDirectoryChain(scratch / L"a");
    EXPECT_TRUE(Exists(scratch / L"a"));
}

TEST(RemoveEmptyDirectoryChain, NeverClimbsAboveTheStopFolder)
{
    ScratchDir scratch;
    ASSERT_TRUE(CreateDirectoryTree(scratch / L"run\\pkg\\bin"));
    // The stop folder may itself be removed, but nothing above it. It is given in other case and
    // with a closing backslash, so it has to be recognised in spite of its spelling.
    RemoveEmptyDirectoryChain(scratch / L"run\\pkg\\bin", scratch / L"RUN\\");
    EXPECT_FALSE(Exists(scratch / L"run"));
    // The scratch folder, now empty, is above the stop and stays.
    EXPECT_TRUE(Exists(scratch.Path()));
}

std::wstring KnownPath(int csidl)
{
    return GetShellFolderPath(csidl, false);
}

TEST(IsShellKnownFolder, SystemAndUserFoldersInEverySpelling)
{
    const std::wstring profile = KnownPath(CSIDL_PROFILE);
    ASSERT_FALSE(profile.empty());
    // Drops the last part of the profile's path, which leaves the folder that holds the profiles:
    // C:\Users\me gives C:\Users.
    const std::wstring profiles = profile.substr(0, profile.find_last_of(L'\\'));
    const std::wstring publicDocuments = KnownPath(CSIDL_COMMON_DOCUMENTS);
    // A known folder has to be recognised with a closing backslash, through a step up with two
    // full stops, and in its short form. The profile someoneelse need not exist, so the answer
    // cannot depend on the disk. A folder below a known one, a relative name and an empty path are
    // not known.
    const struct {
        std::wstring folder;
        bool known;
    } cases[] = {
        {KnownPath(CSIDL_WINDOWS), true},
        {KnownPath(CSIDL_SYSTEM), true},
        {GetProgramFilesX86Path(), true},
        {GetProgramFilesX64Path(), true},
        {KnownPath(CSIDL_COMMON_APPDATA), true},
        {publicDocuments, true},
        {publicDocuments.substr(0, publicDocuments.find_last_of(L'\\')), true},
        {KnownPath(CSIDL_COMMON_DESKTOPDIRECTORY) + L"\\", true},
        {KnownPath(CSIDL_COMMON_PROGRAMS), true},
        {KnownPath(CSIDL_COMMON_STARTUP), true},
        {KnownPath(CSIDL_DESKTOPDIRECTORY), true},
        {KnownPath(CSIDL_PERSONAL), true},
        {KnownPath(CSIDL_PROGRAMS), true},
        {KnownPath(CSIDL_STARTUP), true},
        {KnownPath(CSIDL_APPDATA), true},
        {profile, true},
        {profiles, true},
        {profiles + L"\\someoneelse", true},
        {profiles + L"\\someoneelse" + KnownPath(CSIDL_DESKTOPDIRECTORY).substr(profile.size()), true},
        {profiles + L"\\someoneelse" + KnownPath(CSIDL_STARTUP).substr(profile.size()), true},
        {publicDocuments + L"\\..\\Documents", true},
        {GetShortPath(GetProgramFilesX86Path()), true},
        {publicDocuments + L"\\Product", false},
        {GetProgramFilesX86Path() + L"Product", false},
        {profiles + L"\\someoneelse\\Product", false},
        {KnownPath(CSIDL_PROGRAMS) + L"\\Group", false},
        {L"Documents", false},
        {L"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsShellKnownFolder(c.folder), c.known) << c.folder;
    }
}

TEST(IsShellKnownFolder, AnEmptiedKnownFolderIsNeverRemoved)
{
    // A profile folder of another user, made only for the test: its
    // desktop must stay when its last folder goes.
    const std::wstring profile = KnownPath(CSIDL_PROFILE);
    const std::wstring profiles = profile.substr(0, profile.find_last_of(L'\\'));
    const std::wstring other = profiles + L"\\zyltest-" + std::to_wstring(GetCurrentProcessId());
    // Cutting the length of the own profile from its desktop leaves a tail such as \Desktop, which
    // is put behind the other profile. This holds only while the desktop lies inside the profile.
    const std::wstring desktop = other + KnownPath(CSIDL_DESKTOPDIRECTORY).substr(profile.size());
    ASSERT_TRUE(CreateDirectoryTree(desktop + L"\\Product"));
    WriteBytes(desktop + L"\\Product\\app.txt", "a");
    // Product is emptied and goes. The desktop is then empty as well, and only the rule about
    // known folders keeps it.
    EXPECT_TRUE(DeleteFileAndEmptyParents(desktop + L"\\Product\\app.txt"));
    EXPECT_FALSE(Exists(desktop + L"\\Product"));
    EXPECT_TRUE(IsFolder(desktop));
    // Started on the empty desktop itself, with the stop further up, the climb has to end before
    // its first removal.
    RemoveEmptyDirectoryChain(desktop, profiles);
    EXPECT_TRUE(IsFolder(desktop));
    // The desktop was just shown to stay, so the made profile is cleared away as a whole tree.
    testsupport::RemoveTree(other);

    // One file of a product in the common documents folder.
    const std::wstring documents = KnownPath(CSIDL_COMMON_DOCUMENTS);
    const std::wstring file = documents + L"\\zyltest-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
    WriteBytes(file, "f");
    EXPECT_TRUE(DeleteFileAndEmptyParents(file));
    EXPECT_FALSE(Exists(file));
    EXPECT_TRUE(IsFolder(documents));
}

TEST(RemoveEmptiedFolderWithin, GoesNoHigherThanTheFoldersTheInstallationMade)
{
    ScratchDir scratch;
    ASSERT_TRUE(CreateDirectoryTree(scratch / L"user\\Product\\a\\b"));
    ASSERT_TRUE(CreateDirectoryTree(scratch / L"user\\own\\c"));
    // The inner folder stands first, and the outer one differs in case and ends in a backslash, so
    // neither the order nor the spelling of the list may matter.
    const std::vector<std::wstring> made = {scratch / L"user\\Product\\a", scratch / L"USER\\product\\"};
    // Both entries hold the folder and the outermost wins. It comes back as the list spells it,
    // less the closing backslash.
    EXPECT_EQ(OutermostMadeFolder(scratch / L"user\\Product\\a\\b", made), scratch / L"USER\\product");
    EXPECT_EQ(OutermostMadeFolder(scratch / L"user\\own\\c", made), L"");

    // b, a and Product become empty one after the other and go; Product is the outermost made
    // folder, where the climb ends.
    RemoveEmptiedFolderWithin(scratch / L"user\\Product\\a\\b\\", made);
    EXPECT_FALSE(Exists(scratch / L"user\\Product"));
    EXPECT_TRUE(IsFolder(scratch / L"user")) << "the folder above the made ones was the user's";

    // A folder that no made folder holds stays, emptied or not.
    RemoveEmptiedFolderWithin(scratch / L"user\\own\\c", made);
    EXPECT_TRUE(IsFolder(scratch / L"user\\own\\c"));
    // An empty list allows nothing to be removed, just like a list in which no entry holds the
    // folder.
    RemoveEmptiedFolderWithin(scratch / L"user\\own\\c", {});
    EXPECT_TRUE(IsFolder(scratch / L"user\\own\\c"));
}

TEST(IsFileInUse, MissingFreeAndHeldFiles)
{
    ScratchDir scratch;
    EXPECT_FALSE(IsFileInUse(scratch / L"missing.txt"));
    // Asking about a file must not create it, as opening it with the wrong mode would.
    EXPECT_FALSE(Exists(scratch / L"missing.txt"));

    WriteBytes(scratch / L"ro.txt", "r");
    // A read-only file refuses to be opened for writing, which must not be mistaken for use. The
    // attributes are compared after each question, so any change made for the test has to be
    // undone.
    ASSERT_TRUE(SetFileAttributesW((scratch / L"ro.txt").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    const DWORD attributes = GetFileAttributesW((scratch / L"ro.txt").c_str());
    ASSERT_TRUE(attributes & FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(IsFileInUse(scratch / L"ro.txt"));
    EXPECT_EQ(attributes, GetFileAttributesW((scratch / L"ro.txt").c_str()));

    // The handle allows others every kind of access, and still the file has to count as in use: an
    // open handle is enough.
    UniqueHandle held(CreateFileW((scratch / L"ro.txt").c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                                  nullptr));
    ASSERT_TRUE(held);
    EXPECT_TRUE(IsFileInUse(scratch / L"ro.txt"));
    EXPECT_EQ(attributes, GetFileAttributesW((scratch / L"ro.txt").c_str()));
    held.Reset();
    // Windows does not delete a read-only file, so the attribute is cleared before the scratch
    // folder goes.
    SetFileAttributesW((scratch / L"ro.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A folder where a program was expected is not a program in use.
TEST(IsFileInUse, FolderIsNotInUse)
{
    ScratchDir scratch;
    ASSERT_TRUE(CreateDirectoryW((scratch / L"app.exe").c_str(), nullptr));
    EXPECT_FALSE(IsFileInUse(scratch / L"app.exe"));
}

TEST(GetFileLength, ReportsSizesAboveFourGigabytes)
{
    ScratchDir scratch;
    std::wstring path = scratch / L"big.bin";
    {
        // A sparse file: its length is set, no data is written.
        UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        ASSERT_TRUE(file);
        DWORD returned = 0;
        // The result is not looked at: without sparse files the length is the same, but the file
        // may take up real space.
        DeviceIoControl(file.Get(), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
        LARGE_INTEGER size;
        // The length is 5368709127, whose low 32 bits alone are 1073741831. A helper that dropped
        // the high half would be noticed.
        size.QuadPart = (5LL << 30) + 7;
        ASSERT_TRUE(SetFilePointerEx(file.Get(), size, nullptr, FILE_BEGIN));
        ASSERT_TRUE(SetEndOfFile(file.Get()));
    }
    EXPECT_EQ(GetFileLength(path), (5ULL << 30) + 7);
    WriteBytes(scratch / L"small.txt", "12345");
    EXPECT_EQ(GetFileLength(scratch / L"small.txt"), 5u);
    // A missing file gives 0, the same as an empty one, so the length does not tell whether a file
    // exists.
    EXPECT_EQ(GetFileLength(scratch / L"missing.txt"), 0u);
}

TEST(CreateLink, WritesALinkThatTheShellReadsBack)
{
    ScratchDir scratch;
    WriteBytes(scratch / L"app.exe", "MZ");
    std::wstring linkPath = scratch / L"Start Menu\\My App\\App.lnk";

    // This thread has no COM yet: the helper initialises it for the call
    // and leaves it as it found it.
    ASSERT_TRUE(CreateLink(scratch / L"app.exe", linkPath, scratch / L"app.exe", L"-x \"a b\"", scratch.Path(),
                           L"My application"));
    HRESULT init = CoInitialize(nullptr);
    // S_OK means the first initialisation on this thread; S_FALSE would show that CreateLink left
    // its own behind. COM then stays on for reading the link and for the second one.
    EXPECT_EQ(init, S_OK) << "COM was left initialised";

    LinkFields fields;
    ASSERT_TRUE(ReadLink(linkPath, fields));
    // Paths are compared without regard to case, since Windows treats both spellings as the same
    // file.
    EXPECT_EQ(_wcsicmp(fields.target.c_str(), (scratch / L"app.exe").c_str()), 0) << fields.target;
    EXPECT_EQ(fields.arguments, L"-x \"a b\"");
    EXPECT_EQ(_wcsicmp(fields.workingDir.c_str(), scratch.Path().c_str()), 0) << fields.workingDir;
    EXPECT_EQ(_wcsicmp(fields.icon.c_str(), (scratch / L"app.exe").c_str()), 0) << fields.icon;
    EXPECT_EQ(fields.iconIndex, 0);
    EXPECT_EQ(fields.description, L"My application");

    // With COM already initialised on the thread.
    EXPECT_TRUE(CreateLink(scratch / L"app.exe", scratch / L"Second.lnk", L"", L"", L"", L""));
    EXPECT_TRUE(Exists(scratch / L"Second.lnk"));
    if (SUCCEEDED(init))
        CoUninitialize();
}

TEST(CreateLink, FailsWhenTheLinkFolderCannotBeMade)
{
    ScratchDir scratch;
    WriteBytes(scratch / L"file.txt", "x");
    // The link's folder would have to lie below a file, so it cannot be made and the failure must
    // reach the caller.
    EXPECT_FALSE(CreateLink(scratch / L"file.txt", scratch / L"file.txt\\sub\\x.lnk", L"", L"", L"", L""));
}

TEST(DeleteDirectoriesDeferred, RemovesFoldersWithBlanksNonAsciiAndPercentNames)
{
    ScratchDir scratch;
    // "%" would be eaten by cmd.exe unless doubled, which would aim the
    // removal at the decoy instead.
    std::wstring odd = scratch / L"Caf\u00e9 100% done";
    std::wstring decoy = scratch / L"Caf\u00e9 100 done";
    std::wstring blanks = scratch / L"with blanks\\";
    // Characters that the OEM code page lacks.
    std::wstring chinese = scratch / L"\u5b89\u88c5 50%";
    MakeFolder(chinese);
    WriteBytes(chinese + L"\\c.txt", "c");
    MakeFolder(odd);
    MakeFolder(odd + L"\\sub");
    WriteBytes(odd + L"\\sub\\f.txt", "f");
    WriteBytes(odd + L"\\g.txt", "g");
    MakeFolder(decoy);
    WriteBytes(decoy + L"\\keep.txt", "k");
    MakeFolder(blanks);
    WriteBytes(blanks + L"h.txt", "h");

    // The result counts the folders handed over for removal, not those already gone, which is why
    // each one is awaited afterwards.
    EXPECT_EQ(DeleteDirectoriesDeferred({odd, blanks, chinese}), 3);
    EXPECT_TRUE(WaitUntilGone(odd));
    EXPECT_TRUE(WaitUntilGone(chinese));
    EXPECT_TRUE(WaitUntilGone(blanks));
    EXPECT_TRUE(Exists(decoy + L"\\keep.txt"));
}

TEST(DeleteDirectoriesDeferred, RemovesASingleFolder)
{
    ScratchDir scratch;
    std::wstring folder = scratch / L"only one";
    MakeFolder(folder);
    WriteBytes(folder + L"\\f.txt", "f");
    EXPECT_EQ(DeleteDirectoriesDeferred({folder}), 1);
    EXPECT_TRUE(WaitUntilGone(folder));
    EXPECT_TRUE(Exists(scratch.Path()));
    // With nothing to remove the count is 0.
    EXPECT_EQ(DeleteDirectoriesDeferred({}), 0);
}

TEST(DeleteDirectoriesDeferred, PathsThatWouldChangeTheCommandAreRefused)
{
    ScratchDir scratch;
    std::wstring victim = scratch / L"victim";
    std::wstring good = scratch / L"good";
    MakeFolder(victim);
    WriteBytes(victim + L"\\keep.txt", "k");
    MakeFolder(good);

    // In a command, a quote would end the quoted path and a line break would start a new line. The
    // first three paths must be refused for that, while the good one is still counted and removed.
    std::vector<std::wstring> folders = {
        scratch / L"a\" & rd /s /q \"" + victim,
        scratch / L"b\r\nrd /s /q \"" + victim + L"\"",
        scratch / L"c\nrd /s /q " + victim,
        good,
    };
    EXPECT_EQ(DeleteDirectoriesDeferred(folders), 1);
    // The good folder's lines come after the refused ones would have.
    EXPECT_TRUE(WaitUntilGone(good));
    EXPECT_TRUE(Exists(victim + L"\\keep.txt"));
}

TEST(DeleteDirectoriesDeferred, RootsAreRefused)
{
    std::wstring root = UnusedDriveRoot();
    ASSERT_FALSE(root.empty());
    EXPECT_EQ(DeleteDirectoriesDeferred({root}), 0);
    // A letter and a colon without a backslash mean the drive's current folder, so this form has
    // to be refused besides the root itself.
    EXPECT_EQ(DeleteDirectoriesDeferred({root.substr(0, 2)}), 0);
    EXPECT_EQ(DeleteDirectoriesDeferred({L"\\\\nosuchserver\\share"}), 0);
    // The same roots in other forms.
    const std::wstring disguised[] = {
        root + L"x\\..",
        root.substr(0, 2) + L"/",
        L"\\\\nosuchserver\\share\\",
        L"\\\\nosuchserver\\share\\x\\..",
        L"//nosuchserver/share",
        L"\\\\?\\" + root,
    };
    // Each form names a root once the steps up, the slashes and the prefix are resolved. Comparing
    // the text as given would not recognise them.
    for (const std::wstring& folder : disguised)
        EXPECT_EQ(DeleteDirectoriesDeferred({folder}), 0) << folder;
}

namespace {

// Runs the DeferredRemoval helper with its own temporary folder, so that a
// refusal that fails harms only that folder. Its exit code is the number of
// folders it handed to the shell.
DWORD RunWithTemp(const std::wstring& temp, const std::vector<std::wstring>& folders)
{
    // Each folder becomes a quoted argument with a blank before it, so an empty path still arrives
    // as an argument of its own.
    std::wstring arguments;
    for (const std::wstring& folder : folders) {
        // A backslash before the closing quote must be doubled, or it would
        // escape the quote.
        arguments += L" \"" + folder + (!folder.empty() && folder.back() == L'\\' ? L"\\" : L"") + L"\"";
    }

    std::wstring environment;
    {
        wchar_t* block = GetEnvironmentStringsW();
        // The block is a row of texts that each end in a zero, with an empty text at the end; each
        // step skips one text and its zero.
        for (const wchar_t* p = block; *p; p += wcslen(p) + 1) {
            // Variable names ignore case in Windows. The inherited entries are left out so that
            // the new ones below do not stand beside them.
            if (_wcsnicmp(p, L"TMP=", 4) != 0 && _wcsnicmp(p, L"TEMP=", 5) != 0)
                environment.append(p).push_back(L'\0');
        }
        FreeEnvironmentStringsW(block);
    }
    // Both are set because GetTempPath looks at TMP first and at TEMP after it.
    environment.append(L"TMP=" + temp).push_back(L'\0');
    environment.append(L"TEMP=" + temp).push_back(L'\0');
    // The additional zero closes the block; without it the reader would run on past the last
    // entry.
    environment.push_back(L'\0');

    return testsupport::WaitForExitCode(
        testsupport::StartProgram(testsupport::ProgramDir() + L"\\DeferredRemoval.exe", arguments, &environment));
}

} // namespace

TEST(DeleteDirectoriesDeferred, TheTemporaryFolderAndEmptyPathsAreRefused)
{
    ScratchDir scratch;
    std::wstring temp = scratch / L"temp";
    MakeFolder(temp);
    WriteBytes(temp + L"\\keep.txt", "k");
    std::wstring good = scratch / L"good";
    MakeFolder(good);

    // An exit code of 0 means that no folder was handed to the shell, so there is nothing to wait
    // for.
    EXPECT_EQ(RunWithTemp(temp, {temp}), 0u);
    EXPECT_EQ(RunWithTemp(temp, {temp + L"\\"}), 0u);
    EXPECT_EQ(RunWithTemp(temp, {L""}), 0u);
    // The helper itself works: a folder that may go, goes.
    EXPECT_EQ(RunWithTemp(temp, {L"", good}), 1u);
    EXPECT_TRUE(WaitUntilGone(good));
    EXPECT_TRUE(Exists(temp + L"\\keep.txt"));
}

TEST(DeleteDirectoriesDeferred, TheTemporaryFolderIsRefusedInEveryForm)
{
    ScratchDir scratch;
    std::wstring temp = scratch / L"private temporary folder";
    MakeFolder(temp);
    WriteBytes(temp + L"\\keep.txt", "k");
    MakeFolder(temp + L"\\sub");
    std::wstring shortTemp = GetShortPath(temp);
    ASSERT_FALSE(shortTemp.empty());
    // On a volume that keeps no short names both forms would be alike and the first two rows would
    // prove nothing, so the test stops here.
    ASSERT_NE(shortTemp, temp) << "the folder needs a short form of its own";
    std::wstring slashes = temp;
    std::replace(slashes.begin(), slashes.end(), L'\\', L'/');

    struct Row {
        std::wstring temp, folder;
    };
    // The first two rows put the short form once in the environment and once in the argument, so
    // both sides have to be brought to one form before they are compared.
    const Row rows[] = {
        {shortTemp, temp},
        {temp, shortTemp},
        {temp, temp + L"\\sub\\.."},
        {temp, slashes},
        // Relative paths would be taken from the shell's working folder,
        // which is the temporary folder.
        {temp, L"."},
        {temp, L"sub"},
        {temp, L"\\"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(RunWithTemp(row.temp, {row.folder}), 0u) << row.folder << L" with " << row.temp;
        // Fatal, because the later rows need the same folder intact.
        ASSERT_TRUE(Exists(temp + L"\\keep.txt")) << row.folder;
        ASSERT_TRUE(Exists(temp + L"\\sub")) << row.folder;
    }
}

namespace {

std::string Narrow(const std::wstring& text)
{
    // Each wide character is cut down to one byte, which is right for ASCII only; the paths looked
    // up in the log have to keep to that.
    return std::string(text.begin(), text.end());
}

// The error line that carries the text, less its time; empty when none does.
std::string ErrorLine(const std::string& log, const std::string& text)
{
    // The mark in front and the code behind are part of the search, so the text must be the whole
    // message of an error line and not a piece of a longer one.
    size_t at = log.find("<x> " + text + "+Code:");
    if (at == std::string::npos)
        return {};
    // A last line without a line break is taken up to the end of the log.
    size_t end = log.find_first_of("\r\n", at);
    return log.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

} // namespace

TEST(FileHelpers, FailuresAreLoggedWithTheirPrefixAndPath)
{
    ScratchDir scratch;
    WriteBytes(scratch / L"file.txt", "x");
    WriteBytes(scratch / L"src.dll", "new");
    WriteBytes(scratch / L"held.dll", "old");
    MakeFolder(scratch / L"held folder");
    // A folder in the link's place makes saving the link fail.
    MakeFolder(scratch / L"link.lnk");
    // Held without any sharing: it can be neither overwritten, moved nor deleted.
    UniqueHandle heldFile(CreateFileW((scratch / L"held.dll").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                                      nullptr));
    ASSERT_TRUE(heldFile);
    // Windows opens a folder only with FILE_FLAG_BACKUP_SEMANTICS. As deletion is not shared, the
    // empty folder cannot be removed while this handle is open.
    UniqueHandle heldFolder(CreateFileW((scratch / L"held folder").c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    ASSERT_TRUE(heldFolder);
    std::wstring noFolder = scratch / L"file.txt\\sub";
    CreateDirectoryW(noFolder.c_str(), nullptr);
    // The same creation is tried here first to learn the code that this system gives for it. It
    // has to be read at once, before another call replaces it.
    const DWORD createCode = GetLastError();

    std::wstring logPath = scratch / L"test.log";
    {
        // The capture lasts for this block only, so the log is read after it has ended.
        CapturedLog captured(logPath);
        EXPECT_FALSE(CreateDirectoryTree(noFolder));
        EXPECT_FALSE(CopyFileWithRetry(scratch / L"src.dll", scratch / L"held.dll", true));
        EXPECT_FALSE(DeleteFileAndEmptyParents(scratch / L"held.dll"));
        RemoveEmptyDirectoryChain(scratch / L"held folder");
        EXPECT_TRUE(IsFileInUse(scratch / L"held.dll"));
        EXPECT_FALSE(CreateLink(scratch / L"src.dll", scratch / L"link.lnk", L"", L"", L"", L""));
    }
    std::string log = ReadBytes(logPath);

    // The code is the failed creation's own, not that of a later test.
    EXPECT_EQ(ErrorLine(log, "CreateDirError:" + Narrow(noFolder)),
              "<x> CreateDirError:" + Narrow(noFolder) + "+Code:" + std::to_string(createCode));
    // For these only the presence of the line with its prefix and path is checked; the code may be
    // any.
    const std::string texts[] = {
        "CopyFileError:" + Narrow(scratch / L"held.dll"),
        "deleteFileError:" + Narrow(scratch / L"held.dll"),
        "deleteDirError:" + Narrow(scratch / L"held folder"),
        "CreateFile failure",
        "Create Link Failure",
    };
    for (const std::string& text : texts)
        EXPECT_NE(ErrorLine(log, text), "") << text << "\n" << log;
}
