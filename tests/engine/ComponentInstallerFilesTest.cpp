// File groups: copies, their records and shared counts, the retry and
// cancel flows, conditional targets, folders moved out of the run's own
// extraction and packed ".zyl7z" contents.
#include "tests/engine/ComponentInstallerFixture.h"

#include "common/FileHelpers.h"
#include "common/PathHelpers.h"
#include "tests/config/SevenZipTestWriter.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/replace.hpp>
#include <boost/algorithm/string/split.hpp>

#include <iterator>

using namespace componenttest;
using testsupport::Exists;
using testsupport::ReadBytes;

namespace {

// Gives the tests two groups with different purposes. G1 is the one whose overwrite setting,
// target or files get into trouble, while G2 always goes to <scratch>\\Other, so the presence of
// c.txt tells whether the run went on after G1.
class FileGroups : public ComponentInstallerTest {
protected:
    // Groups G1 (a.txt, sub\b.txt) and G2 (c.txt) in the package folder,
    // G1 with the overwrite setting and target given.
    ComponentRecord Prepare(const std::wstring& overWrite, const std::wstring& target = L"%APPPATH%",
                            const std::wstring& extra = L"")
    {
        ComponentRecord record = MakeRecord();
        // The order matters: G1 is installed first, so a cancel during G1 can be seen by G2 not
        // being started.
        record.IncludeFileGroup = {L"G1", L"G2"};
        // The target goes into the XML as given, so it can hold placeholders. The extra text must
        // be whole FileGroup elements, because it is placed inside FileGroups.
        LoadPackage(record, L"<FileGroups><FileGroup ID=\"G1\"><TargetDir>" + target + L"</TargetDir><OverWrite>" +
                                overWrite + L"</OverWrite></FileGroup><FileGroup ID=\"G2\"><TargetDir>" +
                                dir.Path() + L"\\Other</TargetDir></FileGroup>" + extra + L"</FileGroups>");
        CreateDirectoryTree(dir / L"pkg\\G1\\sub");
        CreateDirectoryTree(dir / L"pkg\\G2");
        // The source files are written again in each call, so a test that prepares several times
        // starts with a complete package each time.
        WriteBytes(dir / L"pkg\\G1\\a.txt", "new a");
        WriteBytes(dir / L"pkg\\G1\\sub\\b.txt", "new b");
        WriteBytes(dir / L"pkg\\G2\\c.txt", "new c");
        return record;
    }

    // The path of a file below the application folder, where G1 goes when its target is the
    // default %APPPATH%.
    std::wstring App(const std::wstring& name) const { return dir / (L"App\\" + name); }
};

} // namespace

TEST_F(FileGroups, CopyTable)
{
    struct Row {
        const wchar_t* overWrite;
        bool existing;
        bool folderInPlace;
        std::string aText;
        bool failed;
    };
    // Setting 1 replaces an existing file, 0 and 2 keep it. In the last two rows a folder stands
    // where sub\\b.txt should go, so that copy fails under either setting, while a.txt before it
    // is still copied.
    const Row rows[] = {
        {L"1", false, false, "new a", false}, {L"1", true, false, "new a", false},
        {L"0", true, false, "old a", false},  {L"2", true, false, "old a", false},
        {L"0", false, true, "new a", true},   {L"1", true, true, "new a", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "overwrite " << row.overWrite << " existing " << row.existing
                                          << " folder " << row.folderInPlace);
        // The rows share one fixture, so whatever an earlier row left has to be undone first:
        // boxes shown, a cancel, and c.txt, whose absence is checked after a failure.
        controller.boxes.clear();
        // Answer 2 cancels when the box of a failed copy comes up. Rows without a failure show no
        // box and leave it unused.
        controller.answers = {2};
        Model().cancelled = false;
        DeleteFileW((dir / L"Other\\c.txt").c_str());
        ComponentRecord record = Prepare(row.overWrite);
        record.LogPath = dir / (L"info\\copy" + std::to_wstring(packages) + L".isu");
        CreateDirectoryTree(App(L"sub"));
        DeleteFileW(App(L"a.txt").c_str());
        // An earlier row may have left a folder or a file under this name. Both calls are made,
        // and the one that doesn't fit fails without harm.
        RemoveDirectoryW(App(L"sub\\b.txt").c_str());
        DeleteFileW(App(L"sub\\b.txt").c_str());
        if (row.existing) {
            WriteBytes(App(L"a.txt"), "old a");
        }
        if (row.folderInPlace) {
            CreateDirectoryW(App(L"sub\\b.txt").c_str(), nullptr);
        }
        // Install returns true for the cancelled rows too, so a cancel has to be read from
        // Model().cancelled.
        ASSERT_TRUE(Install(record));
        EXPECT_EQ(ReadBytes(App(L"a.txt")), row.aText);
        // Every file of a group is recorded before its copy starts.
        // A file the group keeps is not the product's: it is not recorded.
        const bool kept = row.existing && std::wstring(row.overWrite) != L"1";
        // sub\\b.txt belongs in the list even when its copy fails, because the record comes before
        // the copy. For the row {"0", no file, folder in place} the list is a.txt and sub\\b.txt,
        // and c.txt is missing since G2 never starts.
        std::vector<std::wstring> recorded = {App(L"sub\\b.txt")};
        if (!kept) {
            // Goes to the front because the records follow the order of the copies, with a.txt
            // before the subfolder.
            recorded.insert(recorded.begin(), App(L"a.txt"));
        }
        if (!row.failed) {
            recorded.push_back(dir / L"Other\\c.txt");
        }
        EXPECT_EQ(Records(record, L"FileCopy2"), recorded);
        if (row.failed) {
            ASSERT_EQ(controller.boxes.size(), 1u);
            EXPECT_EQ(controller.boxes[0].kind, L"confirm");
            EXPECT_EQ(controller.boxes[0].id, 27);
            ASSERT_EQ(controller.boxes[0].args.size(), 2u);
            EXPECT_EQ(controller.boxes[0].args[0], App(L"sub\\b.txt"));
            EXPECT_TRUE(IsDirectory(App(L"sub\\b.txt"))) << "the folder in the file's place stays";
            // Cancel: the group ends and the next one is not started.
            EXPECT_TRUE(Model().cancelled);
            EXPECT_FALSE(Exists(dir / L"Other\\c.txt"));
        } else {
            EXPECT_TRUE(controller.boxes.empty());
            EXPECT_EQ(ReadBytes(App(L"sub\\b.txt")), "new b");
            EXPECT_EQ(ReadBytes(dir / L"Other\\c.txt"), "new c");
        }
    }
}

TEST_F(FileGroups, ARetryKeepsTheGroupsOverwriteSetting)
{
    ComponentRecord record = Prepare(L"0");
    CreateDirectoryTree(App(L"sub\\b.txt"));
    WriteBytes(App(L"a.txt"), "old a");
    // Answer 1 asks for a retry.
    controller.answers = {1};
    // The folder in the file's place is gone by the time the retry runs.
    int pumps = 0;
    // The folder has to be there for the first attempt, or no box would appear, and is taken away
    // at the second pump. Exactly one "confirm 27" below proves that the first copy failed and the
    // retry went through.
    controller.beforePump = [&] {
        if (++pumps == 2) {
            RemoveDirectoryW(App(L"sub\\b.txt").c_str());
        }
    };
    ASSERT_TRUE(Install(record));
    EXPECT_EQ(BoxKinds(), std::vector<std::wstring>{L"confirm 27"});
    // A retry that switched overwriting on for the whole group would leave "new a" here.
    EXPECT_EQ(ReadBytes(App(L"a.txt")), "old a") << "the package keeps an existing file";
    EXPECT_EQ(ReadBytes(App(L"sub\\b.txt")), "new b");
    EXPECT_FALSE(Model().cancelled);
    EXPECT_EQ(ReadBytes(dir / L"Other\\c.txt"), "new c");
}

TEST_F(FileGroups, RetryThatFailsAgainAsksAgainThenCancels)
{
    ComponentRecord record = Prepare(L"1");
    // This folder stays for the whole test, so the retry meets the same obstacle as the first
    // attempt.
    CreateDirectoryTree(App(L"sub\\b.txt"));
    // One answer is used per box: the first failure is retried, the second one is cancelled.
    controller.answers = {1, 2};
    ASSERT_TRUE(Install(record));
    EXPECT_EQ(BoxKinds(), (std::vector<std::wstring>{L"confirm 27", L"confirm 27"}));
    EXPECT_TRUE(Model().cancelled);
    EXPECT_FALSE(Exists(dir / L"Other\\c.txt"));
}

TEST_F(FileGroups, ASilentRunEndsWhenACopyFails)
{
    ZylInstallCmdParse::Instance()->silent = true;
    ComponentRecord record = Prepare(L"1");
    CreateDirectoryTree(App(L"sub\\b.txt"));
    // With nobody to ask, the failed copy ends the run with exit code 12, where an interactive run
    // would offer retry or cancel.
    EXPECT_EQ(InstallForExitCode(record), 12);
    EXPECT_TRUE(controller.boxes.empty());
}

TEST_F(FileGroups, AFolderThatCannotBeMadeEndsTheRun)
{
    for (bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "silent" : "interactive");
        ZylInstallCmdParse::Instance()->silent = silent;
        controller.boxes.clear();
        WriteBytes(dir / L"blocker.txt", "a file");
        // A target below an ordinary file can't be created, whatever rights the process has.
        ComponentRecord record = Prepare(L"1", dir / L"blocker.txt\\target");
        // Each round gets its own log, blocked0.isu and blocked1.isu.
        record.LogPath = dir / (L"info\\blocked" + std::to_wstring(silent) + L".isu");
        // The exit code is the same in both modes. Silence only takes away the message, not the
        // end of the run.
        EXPECT_EQ(InstallForExitCode(record), 7);
        if (silent) {
            EXPECT_TRUE(controller.boxes.empty());
        } else {
            ASSERT_EQ(BoxKinds(), std::vector<std::wstring>{L"info 14"});
            // The message names the folder in the form the installer uses for it, with a backslash
            // at the end.
            EXPECT_EQ(controller.boxes[0].args, std::vector<std::wstring>{dir / L"blocker.txt\\target\\"});
        }
    }
}

TEST_F(FileGroups, ConditionalTargetsCompareWholeCaptions)
{
    ComponentRecord record = MakeRecord();
    // Each caption in this list is closed by "?", which is also what separates the condition from
    // the path in a target.
    record.InstalledCaptions = L"Tools?Base?";
    LoadPackage(record, L"");
    ZylComponentInstaller installer(record);
    struct Row {
        std::wstring target;
        std::wstring path;
    };
    // "ols?" does occur inside "Tools?Base?", so a plain search of the list would wrongly accept
    // it. "MoreTools" covers the opposite case, where an installed caption is only the tail of the
    // condition. An empty caption matches nothing, and a target without a condition is taken as it
    // stands.
    const Row rows[] = {
        {L"C:\\x", L"C:\\x"}, {L"Tools?C:\\x", L"C:\\x"}, {L"Base?C:\\x", L"C:\\x"}, {L"ols?C:\\x", L""},
        {L"MoreTools?C:\\x", L""}, {L"?C:\\x", L""}, {L"", L""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(installer.GetConditionalCopyPath(row.target), row.path) << row.target;
    }
}

TEST_F(FileGroups, EveryTargetGetsItsFilesRecordsAndSharedCounts)
{
    ComponentRecord record = MakeRecord();
    record.InstalledCaptions = L"Base?";
    record.IncludeFileGroup = {L"G1"};
    // Three targets, separated by semicolons: one without a condition, one for a caption that is
    // not installed, and one for "Base", which is. Only the first and the last get files.
    LoadPackage(record, L"<FileGroups><FileGroup ID=\"G1\"><Shared>1</Shared><TargetDir>" + dir.Path() + L"\\One;" +
                            L"Missing?" + dir.Path() + L"\\Skipped;Base?" + dir.Path() +
                            L"\\Two</TargetDir></FileGroup></FileGroups>");
    CreateDirectoryTree(dir / L"pkg\\G1");
    WriteBytes(dir / L"pkg\\G1\\a.dll", "dll");
    ASSERT_TRUE(Install(record));
    // Files of a shared group are recorded as FileCopy3, where the other groups here use
    // FileCopy2. There is one record for each target that was used.
    EXPECT_EQ(Records(record, L"FileCopy3"),
              (std::vector<std::wstring>{dir / L"One\\a.dll", dir / L"Two\\a.dll"}));
    EXPECT_EQ(Records(record, L"CreateFolder"), (std::vector<std::wstring>{dir / L"One\\", dir / L"Two\\"}));
    EXPECT_FALSE(Exists(dir / L"Skipped"));
    for (const wchar_t* name : {L"One\\a.dll", L"Two\\a.dll"}) {
        EXPECT_EQ(ReadBytes(dir / name), "dll");
        // The count is kept per full path, so the two copies of the same file each have their own,
        // in the 32-bit view of the registry.
        EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, SharedDllsKey, dir / name), L"dword:1");
    }

    // Installed again over its own entry: the files are counted once.
    ComponentRecord again = record;
    again.PackagePath = dir / L"again.7z";
    LoadPackage(again, L"<FileGroups><FileGroup ID=\"G1\"><Shared>1</Shared><TargetDir>" + dir.Path() +
                           L"\\One</TargetDir></FileGroup></FileGroups>");
    ASSERT_TRUE(Install(again));
    EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, SharedDllsKey, dir / L"One\\a.dll"), L"dword:1");
    // Another component's installation is one more user.
    ComponentRecord other = again;
    // The new TreePath is what makes this another user of the file and brings the count from 1 to
    // 2.
    other.TreePath = L"Suite>Other>";
    other.PackagePath = dir / L"other.7z";
    LoadPackage(other, L"<FileGroups><FileGroup ID=\"G1\"><Shared>1</Shared><TargetDir>" + dir.Path() +
                           L"\\One</TargetDir></FileGroup></FileGroups>");
    ASSERT_TRUE(Install(other));
    EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, SharedDllsKey, dir / L"One\\a.dll"), L"dword:2");
}

TEST_F(FileGroups, AGroupIsCopiedOncePerPackage)
{
    ComponentRecord record = Prepare(L"1");
    // G1 is named twice. Copied each time it would give five records, but the expected three are
    // a.txt, sub\\b.txt and c.txt.
    record.IncludeFileGroup = {L"G1", L"G1", L"G2"};
    ASSERT_TRUE(Install(record));
    EXPECT_EQ(Records(record, L"FileCopy2").size(), 3u);
    EXPECT_EQ(ReadBytes(dir / L"Other\\c.txt"), "new c");

    // A second component of the same package finds the group taken.
    ComponentRecord second = record;
    second.TreePath = L"Suite>Second>";
    second.IncludeFileGroup = {L"G1"};
    // Finding the group taken is not an error: Install succeeds and simply has no files to record.
    ASSERT_TRUE(Install(second));
    EXPECT_TRUE(Records(second, L"FileCopy2").empty());
}

TEST_F(FileGroups, AGroupWithoutFilesRecordsNothing)
{
    ComponentRecord record = MakeRecord();
    // Three ways to have nothing to copy: "Missing" has a definition but no folder in the package,
    // "Empty" has a folder with only an empty subfolder, and "Absent" has no definition at all.
    // None of them may fail the installation.
    record.IncludeFileGroup = {L"Missing", L"Empty", L"Absent"};
    LoadPackage(record, L"<FileGroups><FileGroup ID=\"Missing\"><TargetDir>" + dir.Path() +
                            L"\\M</TargetDir></FileGroup><FileGroup ID=\"Empty\"><TargetDir>" + dir.Path() +
                            L"\\E</TargetDir></FileGroup></FileGroups>");
    CreateDirectoryTree(dir / L"pkg\\Empty\\sub");
    ASSERT_TRUE(Install(record));
    // The target folder isn't made either, so there is nothing about it to record.
    EXPECT_TRUE(Records(record, L"CreateFolder").empty());
    EXPECT_FALSE(Exists(dir / L"M"));
}

namespace {

// A group of the run's own extraction (pkg\G1: a.txt, sub\b.txt,
// sub\deep\d.txt) installed into <scratch>\<name>, once copied and once
// moved out of the package folder.
class MovedGroups : public ComponentInstallerTest {
protected:
    struct Outcome {
        // Kind and path of each file and folder record, <scratch>\<name>
        // written "@", in the log's order.
        std::vector<std::wstring> records;
        // The files left in pkg\G1, below it.
        std::vector<std::wstring> left;
    };

    // existing: folders below the target made before; targets: the
    // TargetDir text, "@" standing for <scratch>\<name>; groups: more file
    // groups of the package; more: its further elements.
    Outcome Run(bool owned, const std::wstring& name, const std::vector<std::wstring>& existing,
                const std::wstring& targets, const std::wstring& groups, const std::wstring& more)
    {
        const std::wstring target = dir / name;
        // Made before the installation, because whether a folder can be moved as a whole depends
        // on its target not existing yet.
        for (const std::wstring& folder : existing) {
            CreateDirectoryTree(target + L"\\" + folder);
        }
        // An earlier run may have moved part or all of the group away, so the package folder is
        // built anew each time.
        testsupport::RemoveTree(dir / L"pkg");
        CreateDirectoryTree(dir / L"pkg\\G1\\sub\\deep");
        for (const wchar_t* file : kFiles) {
            // Each file contains its own name, so a file that ends up in another one's place is
            // noticed.
            WriteBytes(dir / (L"pkg\\G1\\" + std::wstring(file)), WideToUtf8(GetFileNamePart(file)));
        }
        ComponentRecord record = MakeRecord();
        // The only setting that differs between a copying and a moving run. All else is the same,
        // so a difference in the outcome comes from the move.
        record.PackageFolderOwned = owned;
        record.IncludeFileGroup = {L"G1"};
        record.LogPath = dir / (L"info\\" + name + L".isu");
        std::wstring dirs = targets;
        // Done before the package is loaded, and the resolved text is kept because the target
        // folders are taken from it again below.
        boost::algorithm::replace_all(dirs, L"@", target);
        LoadPackage(record, L"<FileGroups><FileGroup ID=\"G1\"><TargetDir>" + dirs + L"</TargetDir></FileGroup>" +
                                groups + L"</FileGroups>" + more);
        // -1 stands for an installation that came to its normal end without an exit code.
        EXPECT_EQ(InstallForExitCode(record), -1);
        std::vector<std::wstring> parts;
        boost::algorithm::split(parts, dirs, [](wchar_t c) { return c == L';'; });
        // Each part is used directly as a folder, so the targets given here must not carry a
        // "Caption?" condition.
        for (const std::wstring& part : parts) {
            for (const wchar_t* file : kFiles) {
                EXPECT_EQ(ReadBytes(part + L"\\" + file), WideToUtf8(GetFileNamePart(file))) << part << L"\\" << file;
            }
        }
        Outcome outcome;
        for (const std::wstring& line : Lines(record)) {
            std::wstring data;
            std::wstring kind;
            if (SplitRecordLine(line, data, kind) && (kind == L"CreateFolder" || kind == L"FileCopy2")) {
                std::wstring path = UnescapeRecordData(data);
                // Puts "@" back for the run's own folder. Without it a record below Copied1 could
                // never equal its counterpart below Moved1.
                boost::algorithm::replace_all(path, target, L"@");
                outcome.records.push_back(kind + L" " + path);
            }
        }
        const std::wstring group = dir / L"pkg\\G1\\";
        std::vector<std::wstring> files;
        FindFilesRecursive(group, files, L"*.*");
        for (const std::wstring& file : files) {
            // The prefix ends with a backslash, so cutting it off gives "sub\\b.txt", the same
            // form as in kFiles.
            outcome.left.push_back(file.substr(group.size()));
        }
        return outcome;
    }

    // The order is that in which the files are expected from the search of the package folder,
    // since the lists are compared element by element.
    static constexpr const wchar_t* kFiles[] = {L"a.txt", L"sub\\b.txt", L"sub\\deep\\d.txt"};
};

} // namespace

TEST_F(MovedGroups, AMovedFolderLeavesWhatACopyLeaves)
{
    const std::vector<std::wstring> all(std::begin(kFiles), std::end(kFiles));
    struct Row {
        const char* what;
        std::vector<std::wstring> existing;
        std::wstring targets;
        std::wstring groups;
        std::wstring more;
        // Left in the package folder after the move.
        std::vector<std::wstring> left;
    };
    // In the second row "sub" exists, so a.txt and sub\\b.txt are copied one by one and stay in
    // the package, while the missing "sub\\deep" is moved. With two targets the first needs a
    // copy, as a move would leave nothing for the second. In the last two rows something else may
    // still need the files, so none are moved; for that, it is enough that the other group is
    // defined, since only G1 is installed.
    const Row rows[] = {
        {"a new target: the whole folder moves", {}, L"@", L"", L"", {}},
        {"an existing target: only its missing folder moves", {L"sub"}, L"@", L"", L"", {L"a.txt", L"sub\\b.txt"}},
        {"two targets: the last one gets the folder", {}, L"@\\One;@\\Two", L"", L"", {}},
        {"an execute may run a file of the group", {}, L"@", L"",
         L"<Executes><Execute ID=\"E\"><FileName>%APPPATH%\\G1\\sub\\tool.exe</FileName></Execute></Executes>", all},
        {"another group lies inside it", {}, L"@",
         L"<FileGroup ID=\"G1\\sub\"><TargetDir>C:\\x</TargetDir></FileGroup>", L"", all},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ++n;
        // Both runs get a target of their own, so the move doesn't find what the copy has just
        // created.
        const Outcome copied =
            Run(false, L"Copied" + std::to_wstring(n), row.existing, row.targets, row.groups, row.more);
        // A package folder that the run doesn't own keeps all its files.
        EXPECT_EQ(copied.left, all);
        const Outcome moved = Run(true, L"Moved" + std::to_wstring(n), row.existing, row.targets, row.groups, row.more);
        // The log must not show which way was taken: same kinds, same paths, same order as for a
        // copy.
        EXPECT_EQ(moved.records, copied.records);
        EXPECT_EQ(moved.left, row.left);
    }
}

namespace {

// For groups whose contents are a single archive, named after the group and unpacked at the target
// because of SelfUnZip.
class PackedGroups : public ComponentInstallerTest {
protected:
    ComponentRecord Prepare(const std::string& archive, const std::wstring& target)
    {
        ComponentRecord record = MakeRecord();
        record.IncludeFileGroup = {L"P1"};
        LoadPackage(record, L"<FileGroups><FileGroup ID=\"P1\"><TargetDir>" + target +
                                L"</TargetDir><SelfUnZip>1</SelfUnZip></FileGroup></FileGroups>");
        CreateDirectoryTree(dir / L"pkg\\P1");
        // An empty string leaves the archive out but keeps the group's folder, which is how the
        // test of a missing archive gets its package.
        if (!archive.empty()) {
            WriteBytes(dir / L"pkg\\P1\\P1.zyl7z", archive);
        }
        return record;
    }
};

} // namespace

TEST_F(PackedGroups, UnpacksIntoEveryTarget)
{
    // The item name is stored with a forward slash, and the files and records must show it as a
    // Windows path.
    const ComponentRecord record =
        Prepare(sevenziptest::BuildSingleFile7z("packed", L"docs/r.txt"), dir / L"A;" + dir / L"B");
    ASSERT_TRUE(Install(record));
    EXPECT_EQ(ReadBytes(dir / L"A\\docs\\r.txt"), "packed");
    EXPECT_EQ(ReadBytes(dir / L"B\\docs\\r.txt"), "packed");
    EXPECT_EQ(Records(record, L"FileCopy2"), (std::vector<std::wstring>{dir / L"A\\docs\\r.txt", dir / L"B\\docs\\r.txt"}));
    // The folder is recorded as the target was written, without the closing backslash that the
    // records of copied groups have.
    EXPECT_EQ(Records(record, L"CreateFolder"), (std::vector<std::wstring>{dir / L"A", dir / L"B"}));
}

TEST_F(PackedGroups, AFileTheGroupKeepsIsNeitherReplacedNorRecorded)
{
    struct Row {
        const wchar_t* overWrite;
        std::string left;
        bool recorded;
    };
    // The same meaning as for plain files: 0 and 2 keep what is there, 1 replaces it. The record
    // goes with the writing, so a kept file gets none.
    const Row rows[] = {{L"0", "the user's", false}, {L"2", "the user's", false}, {L"1", "packed", true}};
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "overwrite " << row.overWrite);
        // A new folder for each row, so the file put there by one row can't influence the next.
        const std::wstring target = dir / (L"Keep" + std::to_wstring(++n));
        ComponentRecord record = MakeRecord();
        record.LogPath = dir / (L"info\keep" + std::to_wstring(n) + L".isu");
        record.IncludeFileGroup = {L"P1"};
        LoadPackage(record, L"<FileGroups><FileGroup ID=\"P1\"><TargetDir>" + target +
                                L"</TargetDir><OverWrite>" + row.overWrite +
                                L"</OverWrite><SelfUnZip>1</SelfUnZip></FileGroup></FileGroups>");
        CreateDirectoryTree(dir / L"pkg\\P1");
        WriteBytes(dir / L"pkg\\P1\\P1.zyl7z", sevenziptest::BuildSingleFile7z("packed", L"r.txt"));
        CreateDirectoryTree(target);
        WriteBytes(target + L"\\r.txt", "the user's");
        ASSERT_TRUE(Install(record));
        EXPECT_EQ(ReadBytes(target + L"\\r.txt"), row.left);
        EXPECT_EQ(Records(record, L"FileCopy2"),
                  row.recorded ? std::vector<std::wstring>{target + L"\\r.txt"} : std::vector<std::wstring>{});
    }
}

TEST_F(PackedGroups, AnItemNameLeavingTheTargetFailsTheGroupBeforeAnythingIsRecorded)
{
    for (bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "silent" : "interactive");
        ZylInstallCmdParse::Instance()->silent = silent;
        controller.boxes.clear();
        // Seen from <scratch>\\Target the item would land in <scratch>\\evil.txt, which is the
        // path checked below.
        ComponentRecord record = Prepare(sevenziptest::BuildSingleFile7z("evil", L"../evil.txt"), dir / L"Target");
        record.LogPath = dir / (L"info\\unsafe" + std::to_wstring(silent) + L".isu");
        EXPECT_EQ(InstallForExitCode(record), 12);
        EXPECT_FALSE(Exists(dir / L"evil.txt"));
        EXPECT_TRUE(Records(record, L"FileCopy2").empty());
        // Not even the target folder is recorded, so the names are looked at before the first
        // record is written.
        EXPECT_TRUE(Records(record, L"CreateFolder").empty());
        if (silent) {
            EXPECT_TRUE(controller.boxes.empty());
        } else {
            // Box 43 appears only in the interactive run, while exit code 12 is the same for both.
            EXPECT_EQ(BoxKinds(), std::vector<std::wstring>{L"critical 43"});
        }
    }
}

TEST_F(PackedGroups, AMissingArchiveEndsTheRunWithItsErrorNumber)
{
    const ComponentRecord record = Prepare(std::string(), dir / L"Target");
    EXPECT_EQ(InstallForExitCode(record), 12);
    // Unlike a failed plain copy, this offers no retry: the box only informs, and then the run
    // ends.
    ASSERT_EQ(BoxKinds(), std::vector<std::wstring>{L"info 19"});
    EXPECT_EQ(controller.boxes[0].args,
              (std::vector<std::wstring>{dir / L"pkg\\P1\\P1.zyl7z", dir / L"pkg\\P1\\P1.zyl7z"}));
}
