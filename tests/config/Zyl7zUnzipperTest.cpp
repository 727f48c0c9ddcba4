/*
 * Runs Zyl7zUnzipper over real archives and checks what lands on disk along with the error numbers
 * and messages it reports. Archives come from 7zz, run through the shell, or from in-memory
 * writers where a test needs particular records. The usual order is to construct the unzipper on
 * the folder of the 7-Zip library, open an archive, query its items by index and extract.
 * Constructor and Open failures arrive as numbered exceptions, while a failed extraction returns
 * false and leaves a code and message in the object. Tests that write files do so in a ScratchDir.
 */
#include "config/Zyl7zUnzipper.h"

#include "common/PathHelpers.h"
#include "config/ZylInstallException.h"
#include "tests/config/SevenZipTestWriter.h"
#include "tests/config/UnixTools.h"
#include "tests/config/ZipTestWriter.h"
#include "tests/support/RestartList.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

using testsupport::Exists;
using testsupport::ReadBytes;
using testsupport::ScratchDir;
using testsupport::WriteBytes;

namespace {

// The library calls the sink from its own threads.
class RecordingSink : public I7zUnZipperProgressCallBack {
public:
    // Both vectors grow under one lock, so names[i] and calls[i] belong to the same call. The
    // tests read them without the lock, which is possible because they wait until ExtractAll has
    // returned.
    void OnProgress(const std::wstring& archiveName, bool isTotal, std::uint64_t value) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        names.push_back(archiveName);
        calls.emplace_back(isTotal, value);
    }
    std::mutex mutex;
    std::vector<std::wstring> names;
    // The first member is true for the announced total and false for the bytes done so far. For
    // files of N bytes together, the list should start with (true, N) and end with (false, N).
    std::vector<std::pair<bool, std::uint64_t>> calls;
};

// Ends in a backslash so that a file name can be appended directly, as in LibraryFolder() +
// L"7z.dll". The library therefore has to lie beside the test program.
std::wstring LibraryFolder()
{
    return testsupport::ProgramDir() + L"\\";
}

// Turns a ZylInstallException into its number. The result 0 means that nothing was thrown, and any
// other exception type passes through to the test framework. The message is written only when the
// exception is caught, so a text preset by the caller survives a quiet action.
int ExceptionNumber(const std::function<void()>& action, std::wstring* message = nullptr)
{
    try {
        action();
    } catch (const ZylInstallException& error) {
        if (message)
            *message = ErrorMessageOf(error);
        return ErrorNumberOf(error);
    }
    return 0;
}

// Has no trailing backslash, so callers put one in front of each relative path.
std::wstring SourceFolder()
{
    return testsupport::Fixture(L"config\\fixtures\\archive-source");
}

// 7zz packs the fixture tree into an archive in the scratch folder.
std::wstring Make7z(const ScratchDir& dir, const std::wstring& name)
{
    const std::wstring archive = dir / name;
    // The script changes into the source folder first, so that items are stored with relative
    // paths such as docs/guide.txt. ASSERT_EQ cannot be used in a function that returns a value,
    // so a failed packing is only recorded here and the caller goes on with an archive that may
    // not exist.
    EXPECT_EQ(0, unixtools::RunShell(dir, "cd " + unixtools::Quoted(SourceFolder()) + " && /usr/bin/7zz a -bd -y " +
                                              unixtools::Quoted(archive) + " readme.txt docs"));
    return archive;
}

// Bit 0 of the drive mask stands for A, so Y tests bit 24. The search runs down from Y to E and
// gives 0 when all of those letters are taken, which the caller has to check.
char MissingDrive()
{
    const DWORD drives = GetLogicalDrives();
    for (char letter = 'Y'; letter > 'D'; --letter) {
        if (!(drives & (1u << (letter - 'A'))))
            return letter;
    }
    return 0;
}

} // namespace

TEST(Zyl7zUnzipper, LoadsTheLibraryFrom7zaOr7zInTheFolderAndKeepsIt)
{
    // The library stays loaded, so each case runs in a process of its own
    // that tells which file it holds once its client has gone.
    constexpr DWORD k7zaHeld = 0x1000;
    constexpr DWORD k7zHeld = 0x2000;
    ScratchDir dir;
    // Each copy below has the same content, so only the name of the module still loaded shows
    // which file was chosen. With both present, 7za.dll has to win.
    const std::wstring dll = LibraryFolder() + L"7z.dll";
    ASSERT_TRUE(CreateDirectoryW((dir / L"both").c_str(), nullptr));
    ASSERT_TRUE(CopyFileW(dll.c_str(), (dir / L"both\\7za.dll").c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(dll.c_str(), (dir / L"both\\7z.dll").c_str(), FALSE));
    ASSERT_TRUE(CreateDirectoryW((dir / L"only7z").c_str(), nullptr));
    ASSERT_TRUE(CopyFileW(dll.c_str(), (dir / L"only7z\\7z.dll").c_str(), FALSE));
    ASSERT_TRUE(CreateDirectoryW((dir / L"none").c_str(), nullptr));
    const struct {
        std::wstring folder;
        DWORD exitCode;
    } cases[] = {
        {dir / L"both\\", k7zaHeld},
        // Without the trailing backslash too.
        {dir / L"only7z", k7zHeld},
        {dir / L"none", 0x100 | 16},
    };
    const std::wstring probe = testsupport::ProgramDir() + L"\\SevenZipLoadProbe.exe";
    for (const auto& c : cases) {
        // A backslash before the closing quote is doubled, or it escapes the quote.
        const std::wstring argument = L"\"" + c.folder + (c.folder.back() == L'\\' ? L"\\\"" : L"\"");
        EXPECT_EQ(c.exitCode, testsupport::RunProgramForExitCode(probe, argument)) << c.folder;
    }
}

TEST(Zyl7zUnzipper, ThousandsOfArchiveOperationsInOneProcessSucceed)
{
    // Each load and release of the library as built here costs the process
    // a thread-local slot, of which it has about a thousand.
    ScratchDir dir;
    WriteBytes(dir / L"one.7z", sevenziptest::BuildSingleFile7z("data", L"one.txt"));
    // 1200 rounds are more than the slots available, so an unzipper that released the library each
    // time would fail before the loop ends.
    for (int operation = 0; operation < 1200; ++operation) {
        Zyl7zUnzipper unzipper(LibraryFolder());
        unzipper.Open(dir / L"one.7z");
        ASSERT_EQ(1u, unzipper.GetItemCount()) << operation;
        // Rounds 0, 100 and so on up to 1100 also extract, 12 in all. From the second of them on,
        // the output file already exists and has to be replaced.
        if (operation % 100 == 0) {
            ASSERT_TRUE(unzipper.ExtractAll(dir / L"out", nullptr)) << operation;
        }
    }
    EXPECT_EQ("data", ReadBytes(dir / L"out\\one.txt"));
}

TEST(Zyl7zUnzipper, RaisesSixteenWithoutALibraryAndSeventeenWithoutCreateObject)
{
    ScratchDir dir;
    // The preset text shows that the exception really delivers an empty message, since an
    // untouched variable would still hold "not set".
    std::wstring message = L"not set";
    EXPECT_EQ(16, ExceptionNumber([&] { Zyl7zUnzipper unzipper(dir.Path() + L"\\"); }, &message));
    EXPECT_EQ(L"", message);

    // A library that loads but is not the 7-Zip library.
    wchar_t system[MAX_PATH];
    ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
    // The system's version.dll loads under the name 7za.dll but has no CreateObject export, so the
    // constructor gets past the load and fails at the next step with 17 instead of 16.
    ASSERT_TRUE(CopyFileW((std::wstring(system) + L"\\version.dll").c_str(), (dir / L"7za.dll").c_str(), FALSE));
    EXPECT_EQ(17, ExceptionNumber([&] { Zyl7zUnzipper unzipper(dir.Path() + L"\\"); }));
    // Such a library is not kept.
    EXPECT_EQ(nullptr, GetModuleHandleW((dir / L"7za.dll").c_str()));
}

TEST(Zyl7zUnzipper, OpenRaisesNineteenWithThePathOrEighteen)
{
    ScratchDir dir;
    WriteBytes(dir / L"text.7z", "this is not an archive");
    // The length 7 is given because the signature ends in a zero byte, at which a plain C string
    // would stop. The file name still ends in .7z, so the answer 18 instead of 19 comes from these
    // leading bytes.
    WriteBytes(dir / L"rar.7z", std::string("Rar!\x1A\x07\x00", 7) + std::string(64, '\0'));
    Zyl7zUnzipper unzipper(LibraryFolder());
    std::wstring message;
    EXPECT_EQ(19, ExceptionNumber([&] { unzipper.Open(dir / L"missing.7z"); }, &message));
    EXPECT_EQ(dir / L"missing.7z", message);
    // The handler answers S_FALSE: not an archive of its format.
    EXPECT_EQ(19, ExceptionNumber([&] { unzipper.Open(dir / L"text.7z"); }, &message));
    EXPECT_EQ(dir / L"text.7z", message);
    // The library that setup builds has no rar handler.
    EXPECT_EQ(18, ExceptionNumber([&] { unzipper.Open(dir / L"rar.7z"); }));
    // A failed Open leaves no archive behind, and the same object can be asked again: three
    // failures in a row still give a count of zero.
    EXPECT_EQ(0u, unzipper.GetItemCount());
}

TEST(Zyl7zUnzipper, OpensAZipFileWithTheZipHandler)
{
    ScratchDir dir;
    // The ZIP data goes under a .7z name on purpose: the handler has to be chosen by content, not
    // by extension.
    WriteBytes(dir / L"package.7z",
               ziptest::BuildZip({ziptest::Folder("Setup/"), ziptest::File("Setup/Package.xml", "<ALL/>")}));
    Zyl7zUnzipper unzipper(LibraryFolder());
    unzipper.Open(dir / L"package.7z");
    ASSERT_EQ(2u, unzipper.GetItemCount());
    EXPECT_TRUE(unzipper.IsItemDir(0));
    EXPECT_FALSE(unzipper.IsItemDir(1));
    // The archive stores Setup/Package.xml, while the unzipper hands out paths with backslashes.
    // Index 1 is the second entry given to BuildZip.
    EXPECT_EQ(L"Setup\\Package.xml", unzipper.GetItemPath(1));
    ASSERT_TRUE(unzipper.ExtractAll(dir / L"out", nullptr));
    EXPECT_EQ("<ALL/>", ReadBytes(dir / L"out\\Setup\\Package.xml"));
}

TEST(Zyl7zUnzipper, ListsAndExtractsAnArchiveMadeBy7zz)
{
    ScratchDir dir;
    const std::wstring archive = Make7z(dir, L"tree.7z");
    const std::vector<std::wstring> files = {L"readme.txt", L"docs\\guide.txt", L"docs\\deep\\notes.txt"};
    // The expected total is taken from the fixture files themselves, so it stays right when a
    // fixture changes. Folders add nothing to it.
    std::uint64_t total = 0;
    for (const auto& file : files)
        total += ReadBytes(SourceFolder() + L"\\" + file).size();

    Zyl7zUnzipper unzipper(LibraryFolder());
    unzipper.Open(archive);
    std::vector<std::wstring> folders;
    std::vector<std::wstring> paths;
    for (unsigned i = 0; i < unzipper.GetItemCount(); ++i)
        (unzipper.IsItemDir(i) ? folders : paths).push_back(unzipper.GetItemPath(i));
    // The order of items inside the archive is up to 7zz, so both lists are sorted before they are
    // compared.
    std::sort(paths.begin(), paths.end());
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ((std::vector<std::wstring>{L"docs\\deep\\notes.txt", L"docs\\guide.txt", L"readme.txt"}), paths);
    EXPECT_EQ((std::vector<std::wstring>{L"docs", L"docs\\deep"}), folders);
    EXPECT_EQ(total, unzipper.GetTotalSize());

    RecordingSink sink;
    // Neither "new" nor "new\out" exists yet, so ExtractAll has to create both levels of the
    // target.
    ASSERT_TRUE(unzipper.ExtractAll(dir / L"new\\out", &sink));
    // -1 is the code of an object that has met no failure.
    EXPECT_EQ(-1, unzipper.GetErrorCode());
    for (const auto& file : files)
        EXPECT_EQ(ReadBytes(SourceFolder() + L"\\" + file), ReadBytes(dir / (L"new\\out\\" + file))) << file;
    ASSERT_FALSE(sink.calls.empty());
    // The first call announces the total and the last one reports all bytes as done. Calls in
    // between are not checked, since their number and values depend on the library.
    EXPECT_EQ(std::make_pair(true, total), sink.calls.front());
    EXPECT_EQ(std::make_pair(false, total), sink.calls.back());
    EXPECT_EQ(archive, sink.names.front());
}

TEST(Zyl7zUnzipper, ExtractItemWritesOneItemIntoAnExistingFolder)
{
    ScratchDir dir;
    const std::wstring archive = Make7z(dir, L"tree.7z");
    Zyl7zUnzipper unzipper(LibraryFolder());
    unzipper.Open(archive);
    unsigned index = 0;
    // The position of readme.txt is not fixed, so it is searched by path. When it is missing,
    // index ends equal to the item count and the assertion below stops the test before an invalid
    // index is used.
    while (index < unzipper.GetItemCount() && unzipper.GetItemPath(index) != L"readme.txt")
        ++index;
    ASSERT_LT(index, unzipper.GetItemCount());
    EXPECT_TRUE(unzipper.ExtractItem(index, dir.Path()));
    EXPECT_EQ(ReadBytes(SourceFolder() + L"\\readme.txt"), ReadBytes(dir / L"readme.txt"));
    // The docs tree is in the same archive, so its absence shows that only the requested item was
    // written.
    EXPECT_FALSE(Exists(dir / L"docs"));
}

TEST(Zyl7zUnzipper, AnItemWithoutAPathIsNamedContent)
{
    ScratchDir dir;
    // The empty name makes an item for which the archive gives no path. The substitute has to
    // appear both in the listing and as the file name on disk.
    WriteBytes(dir / L"noname.7z", sevenziptest::BuildSingleFile7z("nameless data", L""));
    Zyl7zUnzipper unzipper(LibraryFolder());
    unzipper.Open(dir / L"noname.7z");
    ASSERT_EQ(1u, unzipper.GetItemCount());
    EXPECT_EQ(L"[Content]", unzipper.GetItemPath(0));
    EXPECT_FALSE(unzipper.IsItemDir(0));
    ASSERT_TRUE(unzipper.ExtractAll(dir / L"out", nullptr));
    EXPECT_EQ("nameless data", ReadBytes(dir / L"out\\[Content]"));
}

TEST(Zyl7zUnzipper, AnItemThatFailsItsCheckIsAFailureWithItsPath)
{
    ScratchDir dir;
    // Open still succeeds on this archive, because the data is checked only while it is being
    // extracted.
    WriteBytes(dir / L"bad.7z", sevenziptest::BuildSingleFile7z("damaged data", L"bad.txt", true));
    Zyl7zUnzipper unzipper(LibraryFolder());
    unzipper.Open(dir / L"bad.7z");
    EXPECT_FALSE(unzipper.ExtractAll(dir / L"out", nullptr));
    EXPECT_EQ(k7zExtractFailed, unzipper.GetErrorCode());
    EXPECT_EQ(dir / L"out\\bad.txt", unzipper.GetErrorMessage());
    // The output that failed its check must not stay behind under its final name.
    EXPECT_FALSE(Exists(dir / L"out\\bad.txt"));
}

TEST(Zyl7zUnzipper, RefusesItemPathsThatLeaveTheTargetFolder)
{
    struct Case {
        const wchar_t* what;
        std::string archive;
    };
    const Case cases[] = {
        // 7z archives store "/" as the separator.
        {L"7z ../", sevenziptest::BuildSingleFile7z("evil", L"../evil.txt")},
        {L"7z drive", sevenziptest::BuildSingleFile7z("evil", L"C:/evil.txt")},
        {L"7z absolute", sevenziptest::BuildSingleFile7z("evil", L"/evil.txt")},
        {L"zip ../", ziptest::BuildZip({ziptest::File("sub/../../evil.txt", "evil")})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        WriteBytes(dir / L"evil.7z", c.archive);
        Zyl7zUnzipper unzipper(LibraryFolder());
        // Opening such an archive is allowed; the refusal comes from ExtractAll, as an extraction
        // failure.
        unzipper.Open(dir / L"evil.7z");
        EXPECT_FALSE(unzipper.ExtractAll(dir / L"target", nullptr));
        EXPECT_EQ(k7zExtractFailed, unzipper.GetErrorCode());
        EXPECT_FALSE(Exists(dir / L"evil.txt"));
        // This can only pass on a machine that had no such file before the test.
        EXPECT_FALSE(Exists(L"C:\\evil.txt"));
    }
}

TEST(Zyl7zUnzipper, AReadOnlyLockedTargetIsMovedAsideAndReplaced)
{
    ScratchDir dir;
    // chmod 444 makes the packed item read-only, and the time is set in UTC so that the expected
    // file time below does not depend on the machine's time zone.
    ASSERT_EQ(0, unixtools::RunShell(dir, "mkdir src && printf replacement > src/lock.dll && "
                                          "touch -d '2020-01-02 03:04:05 UTC' src/lock.dll && chmod 444 src/lock.dll && "
                                          "cd src && /usr/bin/7zz a -bd ../lock.7z lock.dll"));
    // A loaded library cannot be deleted, only renamed.
    const std::wstring target = dir / L"out\\lock.dll";
    ASSERT_TRUE(CreateDirectoryW((dir / L"out").c_str(), nullptr));
    ASSERT_TRUE(CopyFileW((LibraryFolder() + L"7z.dll").c_str(), target.c_str(), FALSE));
    ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
    HMODULE locked = LoadLibraryW(target.c_str());
    ASSERT_NE(nullptr, locked);
    // Confirms the starting point: the target really resists deletion, so a later success must
    // come from moving it aside.
    ASSERT_FALSE(DeleteFileW(target.c_str()));

    // Taken before the extraction, so that the cleanup below touches only entries added by this
    // test and leaves those of other programs alone.
    const std::vector<std::wstring> restartList = testsupport::PendingRenames();
    Zyl7zUnzipper unzipper(LibraryFolder());
    unzipper.Open(dir / L"lock.7z");
    EXPECT_TRUE(unzipper.ExtractAll(dir / L"out", nullptr));
    // The library has to be unloaded before the cleanup, since a loaded one cannot be deleted.
    FreeLibrary(locked);
    // The old library went aside, to be removed at restart: it goes now,
    // with the folder made for it, and leaves the restart list.
    const std::vector<std::wstring> aside = testsupport::RemovalsAddedSince(restartList);
    EXPECT_FALSE(aside.empty()) << "the old library is marked for removal at restart";
    for (const std::wstring& path : aside) {
        // DeleteFileW fails on a folder, which then goes to RemoveDirectoryW. That works only on
        // an empty folder, so a file has to come before its folder in the list.
        if (!DeleteFileW(path.c_str()))
            RemoveDirectoryW(path.c_str());
    }
    testsupport::ForgetPendingRemovals(aside);

    EXPECT_EQ("replacement", ReadBytes(target));
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExW(target.c_str(), GetFileExInfoStandard, &data));
    // The Windows bits of the item's attributes, without its Unix mode.
    EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE), data.dwFileAttributes);
    // The third field is the day of the week, which SystemTimeToFileTime ignores; the value is 2
    // January 2020, 03:04:05 UTC, as given to touch.
    SYSTEMTIME utc = {2020, 1, 0, 2, 3, 4, 5, 0};
    FILETIME expected;
    ASSERT_TRUE(SystemTimeToFileTime(&utc, &expected));
    EXPECT_EQ(expected.dwLowDateTime, data.ftLastWriteTime.dwLowDateTime);
    EXPECT_EQ(expected.dwHighDateTime, data.ftLastWriteTime.dwHighDateTime);
}

TEST(Zyl7zUnzipper, AFolderThatCannotBeCreatedFailsAndTheFailureStays)
{
    const char drive = MissingDrive();
    ASSERT_NE(0, drive);
    ScratchDir dir;
    const std::wstring archive = Make7z(dir, L"tree.7z");
    Zyl7zUnzipper unzipper(LibraryFolder());
    unzipper.Open(archive);
    // A path on a drive that does not exist cannot be created by any user, so the failure does not
    // depend on access rights.
    const std::wstring nowhere = std::wstring(1, static_cast<wchar_t>(drive)) + L":\\nowhere\\out";
    EXPECT_FALSE(unzipper.ExtractAll(nowhere, nullptr));
    EXPECT_EQ(k7zCannotCreateFolder, unzipper.GetErrorCode());
    EXPECT_EQ(nowhere, unzipper.GetErrorMessage());

    // The first failure is kept for the object's life.
    EXPECT_FALSE(unzipper.ExtractAll(dir / L"out", nullptr));
    EXPECT_TRUE(Exists(dir / L"out\\readme.txt"));
    EXPECT_EQ(k7zCannotCreateFolder, unzipper.GetErrorCode());
}

TEST(Zyl7zUnzipper, AFileThatCannotBeCreatedStopsTheItemsAfterIt)
{
    ScratchDir dir;
    ASSERT_EQ(0, unixtools::RunShell(dir, "mkdir src && cd src && printf 1 > a.txt && printf 2 > b.txt && "
                                          "printf 3 > c.txt && /usr/bin/7zz a -bd ../abc.7z a.txt b.txt c.txt"));
    Zyl7zUnzipper unzipper(LibraryFolder());
    unzipper.Open(dir / L"abc.7z");
    ASSERT_EQ(3u, unzipper.GetItemCount());
    // The stored order is read back instead of assumed, because the test depends on which item
    // comes second.
    std::vector<std::wstring> order;
    for (unsigned i = 0; i < 3; ++i)
        order.push_back(unzipper.GetItemPath(i));
    // A folder in the way of the second item.
    ASSERT_TRUE(CreateDirectoryW((dir / L"out").c_str(), nullptr));
    // A file cannot be created where a folder of that name exists. So the first item is written,
    // the second fails, and the third is never started.
    ASSERT_TRUE(CreateDirectoryW((dir / (L"out\\" + order[1])).c_str(), nullptr));
    EXPECT_FALSE(unzipper.ExtractAll(dir / L"out", nullptr));
    EXPECT_EQ(k7zCannotCreateFile, unzipper.GetErrorCode());
    EXPECT_EQ(dir / (L"out\\" + order[1]), unzipper.GetErrorMessage());
    EXPECT_TRUE(Exists(dir / (L"out\\" + order[0])));
    EXPECT_FALSE(Exists(dir / (L"out\\" + order[2])));
}

TEST(Zyl7zUnzipper, ItemQueriesWithoutAnArchiveRaiseAComErrorThatIsAStdException)
{
    // Only the constructor has run, so there is no archive to ask. Unlike the constructor and
    // Open, which raise ZylInstallException, the item queries raise ZylComError, and catching
    // std::exception has to be enough for callers.
    Zyl7zUnzipper unzipper(LibraryFolder());
    EXPECT_THROW(unzipper.GetItemPath(0), std::exception);
    EXPECT_THROW(unzipper.IsItemDir(0), ZylComError);
}
