// Each install worker driven through RunWorker, as the engine runs it.
#include "engine/ZylCommonDoExecuteWork.h"
#include "engine/ZylInstallCopyFileWorker.h"
#include "engine/ZylInstallDBEngineWorker.h"
#include "engine/ZylInstallDeleteFileWorker.h"
#include "engine/ZylInstallDeletePathWorker.h"
#include "engine/ZylInstallUnZipWorker.h"
#include "engine/ZylXmlUnzipWorker.h"

#include "common/FileHelpers.h"
#include "common/Handles.h"
#include "common/PathHelpers.h"
#include "common/RestoreCurrentDirectory.h"
#include "common/SystemHelpers.h"
#include "common/TextConversion.h"
#include "common/ZylInstallProgress.h"
#include "common/ZylUIMessageProxy.h"
#include "common/ZylXmlUnzipProgress.h"
#include "tests/config/SevenZipTestWriter.h"
#include "tests/config/ZipTestWriter.h"
#include "tests/support/FakeUIController.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::Exists;
using testsupport::ProgramDir;
using testsupport::ReadBytes;
using testsupport::ScratchDir;
using testsupport::UniqueSuffix;
using testsupport::WriteBytes;

namespace {

using Args = std::vector<std::wstring>;

// Package-XML extraction leaves its folder in the temporary folder when a
// package has no description.
const bool kOwnTemp = (testsupport::UseOwnTemporaryFolder(), true);

// Fixture that makes its own fake controller the sink for the worker messages sent through the
// process-wide proxy. A test builds a worker, passes it to Run and then reads the outcome back
// from the proxy and from side effects on disk or in the progress objects.
class InstallWorkers : public ::testing::Test {
protected:
    void SetUp() override { ZylUIMessageProxy::Instance()->SetController(&controller); }
    // The controller is a member and dies with the fixture, while the proxy outlives it, so the
    // pointer has to be cleared here.
    void TearDown() override { ZylUIMessageProxy::Instance()->SetController(nullptr); }

    // Runs one worker to its end and returns the code the proxy then holds. A timeout is recorded
    // as a failure but does not stop the test. Code and arguments live in the shared proxy, so
    // read them before the next worker runs.
    template <typename Worker>
    int Run(Worker& worker)
    {
        RunWorker(worker);
        EXPECT_FALSE(controller.timedOut);
        return ZylUIMessageProxy::Instance()->GetResultCode();
    }
    static Args ResultArgs() { return ZylUIMessageProxy::Instance()->GetResultArgs(); }

    FakeUIController controller;
};

// The value of a key in the record CommandProbe writes beside itself.
std::wstring ProbeValue(const std::wstring& probe, const std::wstring& key)
{
    // The newline put in front lets the first line of the record match the same "newline, key,
    // equals sign" prefix as later lines, and keeps a key from matching in the middle of a line.
    const std::wstring record = L"\n" + Utf8ToWide(ReadBytes(probe + L".txt"));
    const std::wstring prefix = L"\n" + key + L"=";
    const std::size_t at = record.find(prefix);
    if (at == std::wstring::npos) {
        return L"<missing>";
    }
    const std::size_t from = at + prefix.size();
    // For a last line without a newline, find returns npos; the huge count that results is cut by
    // substr at the end of the record.
    return record.substr(from, record.find(L'\n', from) - from);
}

// Puts a copy of CommandProbe at the target path, replacing a file already there. The probe writes
// its record next to its own executable, so the place of the copy decides where ProbeValue finds
// the record.
void CopyProbe(const std::wstring& target)
{
    ASSERT_TRUE(CopyFileW((ProgramDir() + L"\\CommandProbe.exe").c_str(), target.c_str(), FALSE));
}

// A component of the progress object's detail mode with its own key, so the
// percent line tells the amount the worker reported (amount x 100 / size).
std::wstring StartComponent(std::uint32_t size)
{
    // The progress object is shared by the whole process. A fresh suffix for every call keeps
    // amounts from an earlier row or test out of this component.
    const std::wstring key = L"Suite>Part" + UniqueSuffix() + L">";
    const auto progress = ZylInstallProgress::Instance();
    progress->SetDetailMode(true);
    progress->SetComponentSize(key, size);
    progress->StartComponent(key);
    return key;
}

std::wstring PercentOfComponent()
{
    // Takes what follows the first blank, such as "12%". Text without a blank comes back whole,
    // because npos + 1 wraps to 0.
    const std::wstring text = ZylInstallProgress::Instance()->GetPercentText();
    return text.substr(text.find(L' ') + 1);
}

// True when nobody holds the file open.
bool IsClosed(const std::wstring& path)
{
    // Share mode 0 asks for exclusive access, so the open fails while another handle to the file
    // is in use. It also fails for a missing file, which callers must rule out themselves.
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    return file.Valid();
}

} // namespace

TEST_F(InstallWorkers, ExecuteWorkerCommandLines)
{
    ScratchDir dir;
    const std::wstring folder = dir / L"with blanks";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const std::wstring tool = folder + L"\\Tool.exe";
    // A copy planted beside the package as a stand-in for the system's
    // installer: the package goes to the system's msiexec, never to it.
    const std::wstring planted = folder + L"\\msiexec.exe";
    CopyProbe(tool);
    CopyProbe(planted);
    WriteBytes(folder + L"\\Setup.msi", "not a package");

    struct Row {
        std::wstring program;
        std::wstring parameters;
        bool show;
        std::wstring commandLine;
    };
    const Row rows[] = {
        {tool, L"a \"b c\"", true, L"\"" + tool + L"\" a \"b c\""},
        {tool, L"", false, L"\"" + tool + L"\" "},
    };
    const std::wstring before = GetCurrentDirectoryPath();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.commandLine);
        DeleteFileW((tool + L".txt").c_str());
        std::wstring directoryAtReport;
        controller.onStopPumping = [&] { directoryAtReport = GetCurrentDirectoryPath(); };
        ZylCommonDoExecuteWork worker(ExecuteJob{row.program, row.parameters, row.show});
        EXPECT_EQ(Run(worker), WorkerSucceeded);
        EXPECT_TRUE(ResultArgs().empty());
        ASSERT_TRUE(Exists(tool + L".txt")) << "the program did not run";
        EXPECT_EQ(ProbeValue(tool, L"cmdline"), row.commandLine);
        EXPECT_EQ(ProbeValue(tool, L"cwd"), folder);
        EXPECT_EQ(ProbeValue(tool, L"show"), row.show ? L"5" : L"0");
        // The current folder is untouched.
        EXPECT_EQ(directoryAtReport, before);
        EXPECT_EQ(GetCurrentDirectoryPath(), before);
    }

    for (const bool show : {false, true}) {
        const std::wstring package = folder + (show ? L"\\Setup.MSI" : L"\\Setup.msi");
        std::wstring program;
        std::wstring parameters;
        ZylCommonDoExecuteWork::MakeCommand(ExecuteJob{package, L"ignored", show}, program, parameters);
        EXPECT_EQ(GetSystemPath() + L"msiexec.exe", program);
        EXPECT_EQ(L"/I\"" + package + L"\"" + (show ? L" /qb" : L" /qn"), parameters);
        ZylCommonDoExecuteWork worker(ExecuteJob{package, L"ignored", false});
        EXPECT_EQ(Run(worker), WorkerSucceeded);
        EXPECT_FALSE(Exists(planted + L".txt")) << "the msiexec.exe beside the package ran";
    }
}

// A program that cannot be started is not an error for this worker: the result is still
// WorkerSucceeded.
TEST_F(InstallWorkers, ExecuteWorkerReportsSuccessForAMissingProgram)
{
    ScratchDir dir;
    ZylCommonDoExecuteWork worker(ExecuteJob{dir / L"missing.exe", L"", false});
    EXPECT_EQ(Run(worker), WorkerSucceeded);
}

TEST_F(InstallWorkers, DatabaseEngineWorkerRunsTheProgramInItsFolder)
{
    ScratchDir dir;
    const std::wstring engine = dir / L"MDAC27.exe";
    CopyProbe(engine);
    // The parameters carry quotes of their own; they must reach the program unchanged behind its
    // quoted path.
    ZylInstallDBEngineWorker worker(ExecuteJob{engine, L"/q:a /c:\"dasetup.exe /q /n\"", false});
    EXPECT_EQ(Run(worker), WorkerSucceeded);
    EXPECT_EQ(ProbeValue(engine, L"cmdline"), L"\"" + engine + L"\" /q:a /c:\"dasetup.exe /q /n\"");
    EXPECT_EQ(ProbeValue(engine, L"cwd"), dir.Path());
    EXPECT_EQ(ProbeValue(engine, L"show"), L"0");

    // As with the execute worker, a missing program still ends in success.
    ZylInstallDBEngineWorker missing(ExecuteJob{dir / L"VB6RTL.exe", L"/s", true});
    EXPECT_EQ(Run(missing), WorkerSucceeded);
}

// Crosses the overwrite flag with an existing a.txt and with a copy that must fail. The failing
// file is second of three, so a.txt shows what happened before the failure and c.txt whether the
// worker went on after it.
TEST_F(InstallWorkers, CopyTable)
{
    struct Row {
        bool overwrite;
        bool existing;
        bool folderInPlace;
        int code;
        std::string aText;
        bool cCopied;
        std::wstring percent;
    };
    // The size is 100 and the interval 1, so the percentage equals the number of files copied. An
    // existing file that is kept does not count: in the second row a.txt stays and b and c are
    // copied, giving 2%. In the fifth row a.txt is kept and b.txt fails, giving 0%.
    const Row rows[] = {
        {false, false, false, WorkerSucceeded, "new a", true, L"3%"},
        {false, true, false, WorkerSucceeded, "old a", true, L"2%"},
        {true, true, false, WorkerSucceeded, "new a", true, L"3%"},
        {false, false, true, 27, "new a", false, L"1%"},
        {false, true, true, 27, "old a", false, L"0%"},
        {true, true, true, 27, "new a", false, L"1%"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "overwrite " << row.overwrite << " existing " << row.existing
                                          << " folder " << row.folderInPlace);
        // A new scratch folder for each row, so that files copied by one row cannot look like
        // existing files to the next.
        ScratchDir dir;
        // The source root ends in a backslash. What follows it in a source path is kept below the
        // target, so src\sub\b.txt becomes dst\sub\b.txt.
        const std::wstring source = dir / L"src\\";
        const std::wstring target = dir / L"dst";
        ASSERT_TRUE(CreateDirectoryTree(source + L"sub"));
        WriteBytes(source + L"a.txt", "new a");
        WriteBytes(source + L"sub\\b.txt", "new b");
        WriteBytes(source + L"c.txt", "new c");
        ASSERT_TRUE(CreateDirectoryTree(target + L"\\sub"));
        if (row.existing) {
            WriteBytes(target + L"\\a.txt", "old a");
        }
        if (row.folderInPlace) {
            // A folder with the name of the target file makes the copy fail whatever the overwrite
            // flag says.
            ASSERT_TRUE(CreateDirectoryW((target + L"\\sub\\b.txt").c_str(), nullptr));
        }
        CopyFileJob job;
        job.sourceFiles = {source + L"a.txt", source + L"sub\\b.txt", source + L"c.txt"};
        job.targetFolder = target;
        job.sourceRoot = source;
        job.overwrite = row.overwrite;
        job.reportInterval = 1;
        job.progressKey = StartComponent(100);
        ZylInstallCopyFileWorker worker(job);
        EXPECT_EQ(Run(worker), row.code);
        EXPECT_EQ(ReadBytes(target + L"\\a.txt"), row.aText);
        EXPECT_EQ(Exists(target + L"\\c.txt"), row.cCopied);
        EXPECT_EQ(PercentOfComponent(), row.percent);
        if (row.code == 27) {
            const Args args = ResultArgs();
            ASSERT_EQ(args.size(), 2u);
            EXPECT_EQ(args[0], target + L"\\sub\\b.txt");
            // The second argument is an error number as text: decimal digits and not zero. Its
            // exact value is left open.
            EXPECT_NE(args[1], L"0");
            EXPECT_EQ(args[1].find_first_not_of(L"0123456789"), std::wstring::npos);
            EXPECT_TRUE(IsDirectory(target + L"\\sub\\b.txt"));
        } else {
            EXPECT_EQ(ReadBytes(target + L"\\sub\\b.txt"), "new b");
            EXPECT_TRUE(ResultArgs().empty());
        }
    }
}

TEST_F(InstallWorkers, CopyReportsEveryIntervalFromItsStartCountUnlessSkipped)
{
    ScratchDir dir;
    const std::wstring source = dir / L"src\\";
    ASSERT_TRUE(CreateDirectoryTree(source));
    CopyFileJob job;
    for (const wchar_t* name : {L"1.txt", L"2.txt", L"3.txt"}) {
        WriteBytes(source + name, "x");
        job.sourceFiles.push_back(source + name);
    }
    job.sourceRoot = source;
    job.targetFolder = dir / L"first";
    job.reportInterval = 2;
    // Counting goes on from 10: the files bring it to 11, 12 and 13, and with a size of 100 the 12
    // reads as 12%.
    job.filesCopied = 10;
    job.progressKey = StartComponent(100);
    ZylInstallCopyFileWorker first(job);
    EXPECT_EQ(Run(first), WorkerSucceeded);
    // Reported after the second file (12); the third waits for the next interval.
    EXPECT_EQ(PercentOfComponent(), L"12%");

    // The job is reused with its three files and its start count of 10. The 0% below therefore
    // shows that with skipProgress not even the start count is reported, although the files are
    // copied. The target folder does not exist beforehand; the worker creates it.
    job.targetFolder = dir / L"second";
    job.skipProgress = true;
    job.reportInterval = 1;
    job.progressKey = StartComponent(100);
    ZylInstallCopyFileWorker second(job);
    EXPECT_EQ(Run(second), WorkerSucceeded);
    EXPECT_EQ(PercentOfComponent(), L"0%");
    EXPECT_TRUE(Exists(dir / L"second\\3.txt"));
}

// Extracts good, damaged and missing archives of both formats into one out folder and compares
// code, arguments and files. The rows share that folder, so each one clears it at its end.
TEST_F(InstallWorkers, UnzipTable)
{
    ScratchDir dir;
    const std::wstring library = ProgramDir() + L"\\";
    WriteBytes(dir / L"good.7z", sevenziptest::BuildSingleFile7z("seven", L"docs/a.txt"));
    WriteBytes(dir / L"crc.7z", sevenziptest::BuildSingleFile7z("seven", L"a.txt", true));
    WriteBytes(dir / L"escape.7z", sevenziptest::BuildSingleFile7z("evil", L"../evil.txt"));
    WriteBytes(dir / L"good.zip",
               ziptest::BuildZip({ziptest::Folder("docs/"), ziptest::File("docs/b.txt", "zipped"),
                                  ziptest::File("c.txt", "c")}));
    ziptest::Entry broken = ziptest::File("d.txt", "damaged");
    broken.wrongCrc = true;
    WriteBytes(dir / L"crc.zip", ziptest::BuildZip({broken}));

    struct Row {
        std::wstring archive;
        std::wstring libraryFolder;
        int code;
        Args args;
        std::wstring extracted;
    };
    // Code 19 stands for a missing archive, 43 for a failed extraction and 16 for a library folder
    // without the library. A damaged zip reports no argument, while a damaged 7z reports one.
    const Row rows[] = {
        {dir / L"good.7z", library, WorkerSucceeded, {}, L"docs\\a.txt"},
        {dir / L"good.zip", library, WorkerSucceeded, {}, L"docs\\b.txt"},
        {dir / L"missing.zip", library, 19, {}, L""},
        {dir / L"crc.zip", library, 43, {}, L""},
        {dir / L"crc.7z", library, 43, {dir / L"out\\a.txt"}, L""},
        {dir / L"escape.7z", library, 43, {dir / L"out\\..\\evil.txt"}, L""},
        // No library beside the archive: its error number, no message.
        {dir / L"good.7z", dir / L"nolib\\", 16, {}, L""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.archive + L" " + std::to_wstring(row.code));
        RemoveEmptyDirectoryChain(dir / L"out");
        bool archiveClosed = false;
        // A missing archive counts as closed, because IsClosed would return false for it. The flag
        // starts as false, so the check also fails if the callback does not run.
        controller.onStopPumping = [&] { archiveClosed = !Exists(row.archive) || IsClosed(row.archive); };
        UnzipJob job;
        job.archivePath = row.archive;
        job.targetFolder = dir / L"out";
        job.libraryFolder = row.libraryFolder;
        job.progressKey = L"Suite>Unzip>";
        ZylInstallUnZipWorker worker(job);
        const int code = Run(worker);
        EXPECT_EQ(code, row.code);
        if (row.code != 43 || row.args.empty()) {
            EXPECT_EQ(ResultArgs(), row.args);
        } else {
            ASSERT_EQ(ResultArgs().size(), 1u);
        }
        EXPECT_TRUE(archiveClosed) << "the archive was still open when the worker reported";
        if (!row.extracted.empty()) {
            EXPECT_TRUE(Exists(dir / (L"out\\" + row.extracted)));
        }
        // The entry ../evil.txt, resolved against out, would land in the scratch folder itself, so
        // that is where it must not appear.
        EXPECT_FALSE(Exists(dir / L"evil.txt"));
        // Clears whatever a row left behind, extracted or partial, so that a later row cannot find
        // an earlier row's docs\a.txt.
        std::vector<std::wstring> left;
        FindFilesRecursive(dir / L"out", left, L"*.*");
        for (const std::wstring& file : left) {
            DeleteFileW(file.c_str());
        }
        // The inner folder goes first, because RemoveDirectoryW removes a folder only when it is
        // empty.
        for (const std::wstring& folder : {dir / L"out\\docs", dir / L"out"}) {
            RemoveDirectoryW(folder.c_str());
        }
    }
}

// Calls OnProgress directly, with no archive and no run. With true as second argument the number
// is the total, with false the amount done so far.
TEST_F(InstallWorkers, UnzipProgressInFileAndPackageMode)
{
    struct Row {
        int range;
        int offset;
        std::uint64_t total;
        std::uint64_t done;
        std::wstring percent;
    };
    // The amount is offset + range x done / total, shown against a size of 1000. First row: 200 +
    // 100 x 500 / 1000 = 250, or 25%. Second row: 100 + 600 x 2 / 3 = 500, or 50%.
    const Row rows[] = {
        {100, 200, 1000, 500, L"25%"},
        {600, 100, 3, 2, L"50%"},
        // No total reported yet (an empty archive): the start of the range.
        {100, 200, 0, 5, L"20%"},
    };
    for (const Row& row : rows) {
        UnzipJob job;
        job.range = row.range;
        job.offset = row.offset;
        job.progressKey = StartComponent(1000);
        ZylInstallUnZipWorker worker(job);
        if (row.total != 0) {
            worker.OnProgress(L"files.zyl7z", true, row.total);
        }
        worker.OnProgress(L"files.zyl7z", false, row.done);
        EXPECT_EQ(PercentOfComponent(), row.percent);
    }

    // In package mode progress is kept under the package path instead of a component key, so the
    // path must be unique and have its weight set first. 50 of 200 gives 25%, and the text is the
    // bare percentage with no name before it.
    const std::wstring package = L"C:\\pkg\\" + UniqueSuffix() + L".7z";
    ZylInstallProgress::Instance()->SetPackageWeight(package, 1);
    UnzipJob job;
    job.packageMode = true;
    ZylInstallUnZipWorker worker(job);
    worker.OnProgress(package, true, 200);
    worker.OnProgress(package, false, 50);
    EXPECT_EQ(ZylInstallProgress::Instance()->GetPercentText(), L"25%");
}

TEST_F(InstallWorkers, DeleteFileWorkerDeletesFilesAndTheFoldersTheyLeaveEmpty)
{
    ScratchDir dir;
    ASSERT_TRUE(CreateDirectoryTree(dir / L"app\\sub"));
    WriteBytes(dir / L"keep.txt", "stays");
    WriteBytes(dir / L"app\\a.txt", "a");
    WriteBytes(dir / L"app\\sub\\b.txt", "b");
    ASSERT_TRUE(CreateDirectoryTree(dir / L"user"));
    WriteBytes(dir / L"user\\c.txt", "c");
    ZylInstallDeleteFileWorker worker(
        {dir / L"app\\a.txt", dir / L"app\\sub\\b.txt", dir / L"app\\gone.txt", dir / L"user\\c.txt"},
        {dir / L"app"});
    EXPECT_EQ(Run(worker), WorkerSucceeded);
    EXPECT_FALSE(Exists(dir / L"app"));
    EXPECT_TRUE(Exists(dir / L"keep.txt"));
    EXPECT_FALSE(Exists(dir / L"user\\c.txt"));
    EXPECT_TRUE(Exists(dir / L"user")) << "a folder the installation did not make stays";
}

TEST_F(InstallWorkers, DeletePathWorkerRemovesOnlyEmptyFolders)
{
    ScratchDir dir;
    ASSERT_TRUE(CreateDirectoryTree(dir / L"app\\empty\\deeper"));
    ASSERT_TRUE(CreateDirectoryTree(dir / L"data"));
    WriteBytes(dir / L"data\\user.txt", "the user's");
    ZylInstallDeletePathWorker worker({dir / L"data", dir / L"app\\empty", dir / L"app\\empty\\deeper"},
                                      std::vector<std::wstring>{dir / L"app"});
    EXPECT_EQ(Run(worker), WorkerSucceeded);
    EXPECT_FALSE(Exists(dir / L"app"));
    EXPECT_TRUE(Exists(dir / L"data\\user.txt"));
    EXPECT_TRUE(Exists(dir.Path())) << "above the made folders nothing is removed";
}

TEST_F(InstallWorkers, XmlUnzipWorkerStopsAtAPackageWithoutXml)
{
    ScratchDir dir;
    const std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><ALL><Variables/><Components/></ALL>";
    WriteBytes(dir / L"first.zip", ziptest::BuildZip({ziptest::File("first.xml", xml)}));
    // The XML here lies in a subfolder, which does not count as the package's own XML.
    WriteBytes(dir / L"noxml.zip", ziptest::BuildZip({ziptest::File("docs/inner.xml", xml)}));
    WriteBytes(dir / L"third.zip", ziptest::BuildZip({ziptest::File("third.xml", xml)}));
    const auto progress = ZylXmlUnzipProgress::Instance();
    ZylXmlUnzipWorker worker({dir / L"first.zip", dir / L"noxml.zip", dir / L"third.zip"}, ProgramDir() + L"\\",
                             true);
    // The worker stops at the second package with code 20 and names it in the argument.
    EXPECT_EQ(Run(worker), 20);
    EXPECT_EQ(ResultArgs(), Args{dir / L"noxml.zip"});
    // One package of three was read.
    EXPECT_EQ(progress->GetPercent(), 33u);

    WriteBytes(dir / L"pkg.7z", sevenziptest::BuildSingleFile7z(xml, L"pkg.xml"));
    // A 7z package with no library in the given folder ends with code 16, as in UnzipTable. The
    // empty arguments also show that the path reported by the run before is not carried over.
    ZylXmlUnzipWorker noLibrary({dir / L"pkg.7z"}, dir / L"nolib\\", true);
    EXPECT_EQ(Run(noLibrary), 16);
    EXPECT_TRUE(ResultArgs().empty());
}
