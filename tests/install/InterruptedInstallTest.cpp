// Installations that do not run to their end, with the real Install.exe on
// a product made here: a silent run killed at several points (during the
// extraction, inside a component, between components, during the finishing
// steps), after which a second installation or the deployed uninstaller
// takes away what the first one left; and an interactive run cancelled at
// each page and step, which rolls back by itself. Either way the machine
// ends as it was before the run (compared by snapshots of everything that
// names the product, and of the test's own temporary folder), and the files
// the user had in the install folder are untouched.
//
// Each point is reached deterministically: a program of the product that
// waits for the test's signal holds the run there, and the extraction is
// caught by its first files in the run's folder and frozen at once.
#include "common/GuidHelpers.h"
#include "common/Handles.h"
#include "common/PathHelpers.h"
#include "common/SystemHelpers.h"
#include "common/TextConversion.h"
#include "config/InstalledProduct.h"
#include "engine/InstallExitCode.h"
#include "install/ZylInstallProcessWnd.h"
#include "tests/config/UnixTools.h"
#include "tests/config/ZipTestWriter.h"
#include "tests/engine/UndoTestSupport.h"
#include "tests/install/MachineSnapshot.h"
#include "tests/install/ToolsPackage.h"
#include "tests/support/HeldWorkers.h"
#include "tests/support/MarkedUsageRecords.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowDriver.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cwctype>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using roundtriptest::Lines;
using testsupport::Exists;
using testsupport::FilesIn;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

const bool kOwnTemp = (testsupport::UseOwnTemporaryFolder(), true);

// Enough files that their extraction takes a moment to catch; more for a
// cancel, which must come through the pages while the files are extracted.
constexpr int kLibraryFiles = 400;
constexpr int kManyLibraryFiles = 3000;

// Where a run is held. Extraction: caught while the first package is
// extracted; the others: a program of the product that waits.
enum class Point { Extraction, BeforeCoreFiles, AfterCoreItems, BetweenComponents, FinishingSteps, None };

const wchar_t* PointName(Point point)
{
    switch (point) {
    case Point::Extraction: return L"extraction";
    case Point::BeforeCoreFiles: return L"before-core";
    case Point::AfterCoreItems: return L"after-core";
    case Point::BetweenComponents: return L"between";
    case Point::FinishingSteps: return L"finishing";
    case Point::None: break;
    }
    return L"none";
}

// {S} suffix, {CG} the package GUID, {ROOT} the root caption, {SHARED} the
// shared folder, {E1}..{E3} the holding executes' inclusion, {WAIT} the
// holding program, {STARTED}/{SIGNAL} its files.
const wchar_t kCoreXml[] = LR"(<?xml version="1.0" encoding="utf-8"?>
<ALL>
  <Variables/>
  <ProductInfo>
    <Version>3.0.0.0</Version><AppName>Halt Core {S}</AppName><GUID>{CG}</GUID><AppPath>Core</AppPath>
    <OldVerKey>Software\ZylTest-{S}\Core</OldVerKey>
  </ProductInfo>
  <Components>
    <Component Caption="{ROOT}">
      <Component Caption="Core">
        <Description>The program</Description><Needed>1</Needed>
        <IncludeFileGroup>G1</IncludeFileGroup><IncludeFileGroup>SH</IncludeFileGroup>
        <IncludeRegistry>R1</IncludeRegistry>
        <IncludeShortCut>S1</IncludeShortCut>
        <IncludeSystemEnvironment>V1</IncludeSystemEnvironment>{E1}{E2}
      </Component>
      <Component Caption="Extras">
        <Description>Examples</Description>
        <IncludeFileGroup>G2</IncludeFileGroup>{E3}
      </Component>
    </Component>
  </Components>
  <FileGroups>
    <FileGroup ID="G1"><TargetDir>%APPPATH%</TargetDir></FileGroup>
    <FileGroup ID="SH"><TargetDir>%COMMONFILES%\{SHARED}</TargetDir><Shared>1</Shared></FileGroup>
    <FileGroup ID="G2"><TargetDir>%APPPATH%\Extras</TargetDir></FileGroup>
  </FileGroups>
  <Registries><Registry ID="R1"><RootKey Name="HKEY_LOCAL_MACHINE"><Key Name="Software"><Key Name="ZylTest-{S}">
    <Key Name="Core"><Value>Version***string***3.0.0.0</Value></Key>
  </Key></Key></RootKey></Registry></Registries>
  <ShortCuts>
    <ShortCut ID="S1"><TargetFile>%APPPATH%\readme.txt</TargetFile><Caption>Halt Readme</Caption>
      <LinkPath>%STARTMENUPROGRAMS%\%PROJECTGROUP%</LinkPath></ShortCut>
  </ShortCuts>
  <SystemEnvironments><SystemEnvironment ID="V1"><SysEnvVarName>ZYLTEST_{S}</SysEnvVarName>
    <SysEnvVarValue>%APPPATH%</SysEnvVarValue></SystemEnvironment></SystemEnvironments>
  <Executes>
    <Execute ID="E1"><FileName>{WAIT}</FileName><Params>"{STARTED}" "{SIGNAL}"</Params><Wait>1</Wait>
      <ExecuteBeforeInstall>1</ExecuteBeforeInstall></Execute>
    <Execute ID="E2"><FileName>{WAIT}</FileName><Params>"{STARTED}" "{SIGNAL}"</Params><Wait>1</Wait>
      <ExecuteAfterInstall>1</ExecuteAfterInstall></Execute>
    <Execute ID="E3"><FileName>{WAIT}</FileName><Params>"{STARTED}" "{SIGNAL}"</Params><Wait>1</Wait>
      <ExecuteBeforeInstall>1</ExecuteBeforeInstall></Execute>
  </Executes>
</ALL>)";

class InterruptedInstall : public ::testing::Test {
protected:
    void SetUp() override
    {
        suffix = testsupport::UniqueSuffix();
        std::replace(suffix.begin(), suffix.end(), L'-', L'_');
        key = NewGuidString();
        coreGuid = NewGuidString();
        toolsGuid = NewGuidString();
        group = L"ZylTest-" + suffix;
        installPath = GetProgramFilesX86Path() + L"ZylTest-Halt-" + suffix;
        info = GetProgramFilesX86Path() + L"Velmsoft Installation Information\\" + key;
        startMenu = GetShellFolderPath(CSIDL_COMMON_PROGRAMS, false) + L"\\" + group;
        sharedFolder = AddBackslash(GetCommonFilesPath()) + L"ZylTest-" + suffix;
        // What the user keeps in the folder before the product comes.
        CreateDirectoryTree(installPath + L"\\Core");
        WriteBytes(installPath + L"\\notes.txt", "the user's notes");
        WriteBytes(installPath + L"\\Core\\settings.ini", "[user]\r\nkept=1\r\n");
    }

    void TearDown() override
    {
        if (process)
            TerminateProcess(process.Get(), 99);
        ReleaseHolds();
        undotest::InstalledTraces{suffix, key, {coreGuid, toolsGuid}, info, startMenu, L""}.Remove();
        componenttest::DeleteValue(HKEY_CURRENT_USER, 0, kInstallProgressKey, key);
        testsupport::RemoveTree(sharedFolder);
        testsupport::RemoveTree(installPath);
        componenttest::DeleteValue(HKEY_LOCAL_MACHINE, undotest::View32, componenttest::SharedDllsKey,
                                   sharedFolder + L"\\runtime.dll");
    }

    // The product folder: the program, its skin and uninstaller, the
    // settings (with a program after installing that holds the run when
    // asked) and two packages; hold names the point where a program of the
    // product waits for the test's signal.
    void WriteProduct(Point hold, int libraryFiles = kLibraryFiles)
    {
        this->libraryFiles = libraryFiles;
        testsupport::RemoveTree(product.Path());
        CreateDirectoryTree(product.Path());
        const std::wstring bin = testsupport::ProgramDir() + L"\\";
        for (const wchar_t* file : {L"Install.exe", L"ZylInstallRes.zip", L"Uninstall.dat"})
            CopyFileW((bin + file).c_str(), (product / file).c_str(), FALSE);
        started = work / (std::wstring(L"started-") + PointName(hold));
        std::wstring ini = L"[Install]\r\nProjectGUID=" + key + L"\r\nProjectName=Halt " + suffix +
                           L"\r\nProjectGroup=" + group + L"\r\nDefaultPath=" + installPath +
                           L"\r\nDebug=1\r\nDefaultApply=1\r\n";
        if (hold == Point::FinishingSteps)
            ini += L"[RunAfterInstall]\r\nFileName=" + bin + L"WaitForSignal.exe\r\nParams=\"" + started + L"\" \"" +
                   Signal() + L"\"\r\nWait=1\r\n";
        WriteBytes(product / L"Install.ini", "\xEF\xBB\xBF" + WideToUtf8(ini));
        WriteBytes(product / L"Files.ini", "[Files]\r\n1=core.zip\r\n2=tools.zip\r\n");
        WriteBytes(product / L"License.rtf", "{\\rtf1\\ansi Use it.\\par}");

        const auto include = [&](Point point, const wchar_t* id) {
            return hold == point ? L"<IncludeExecute>" + std::wstring(id) + L"</IncludeExecute>" : std::wstring();
        };
        const std::map<std::wstring, std::wstring> values = {
            {L"{S}", suffix},
            {L"{CG}", coreGuid},
            {L"{TG}", toolsGuid},
            {L"{X}", L""},
            {L"{ROOT}", L"Halt " + suffix},
            {L"{TOOLS}", L"Tools"},
            {L"{SHARED}", L"ZylTest-" + suffix},
            {L"{E1}", include(Point::BeforeCoreFiles, L"E1")},
            {L"{E2}", include(Point::AfterCoreItems, L"E2")},
            {L"{E3}", include(Point::BetweenComponents, L"E3")},
            {L"{WAIT}", bin + L"WaitForSignal.exe"},
            {L"{STARTED}", started},
            {L"{SIGNAL}", Signal()}};
        std::vector<ziptest::Entry> core = {
            ziptest::File("core.xml", WideToUtf8(installtest::FillTemplate(kCoreXml, values))),
            ziptest::File("G1/readme.txt", "readme"), ziptest::File("SH/runtime.dll", "runtime"),
            ziptest::File("G2/example.txt", "an example")};
        if (addedFile)
            core.push_back(ziptest::File("G1/added.txt", "added by a later version"));
        for (int i = 0; i < libraryFiles; ++i)
            core.push_back(ziptest::File("G1/lib/part" + std::to_string(i) + ".dat", std::string(1000, 'a' + i % 26)));
        WriteBytes(product / L"core.zip", ziptest::BuildZip(core));
        WriteBytes(product / L"tools.zip",
                   ziptest::BuildZip({ziptest::File("tools.xml", WideToUtf8(installtest::FillTemplate(
                                                                     installtest::kToolsXml, values))),
                                      ziptest::File("T1/tool.exe", "the tool")}));
    }

    void Start(const std::wstring& arguments)
    {
        process = testsupport::StartProgram(product / L"Install.exe", arguments);
        ASSERT_TRUE(process);
        processId = GetProcessId(process.Get());
    }

    DWORD ExitCode()
    {
        const DWORD code = testsupport::WaitForExitCode(process, 60000);
        if (code == 0xFFFFFFFF)
            TerminateProcess(process.Get(), 99);
        process.Reset();
        return code;
    }

    // The run's package folder of the first package, once its extraction
    // has begun: "<temp>\<run's folder>\core\".
    std::wstring CoreExtraction() const
    {
        for (const std::wstring& name : FilesIn(GetTempPath())) {
            const std::wstring folder = GetTempPath() + name + L"\\core\\";
            if (Exists(folder + L"G1\\lib"))
                return folder;
        }
        return std::wstring();
    }

    // Waits for the point; true once the run stands there. The extraction
    // is frozen (every thread but keepThread held) as soon as its files
    // appear: true when it was caught before its end.
    bool ReachPoint(Point point, DWORD keepThread = 0)
    {
        if (point != Point::Extraction)
            return testsupport::WaitUntil([&] { return Exists(started); }, 30000);
        std::wstring folder;
        if (!testsupport::WaitUntil([&] { return !(folder = CoreExtraction()).empty(); }, 30000))
            return false;
        held = std::make_unique<testsupport::HeldWorkers>(processId, keepThread);
        return FilesIn(folder + L"G1\\lib").size() < static_cast<std::size_t>(libraryFiles);
    }

    HWND WaitForPage(const wchar_t* windowClass)
    {
        return testsupport::WaitForProcessWindow(processId, windowClass, nullptr, 20000);
    }

    HWND Control(HWND window, const wchar_t* name) { return testsupport::ExpectControl(window, name); }

    // Answers the question that leaving a page or cancelling asks with OK.
    void ConfirmQuestion()
    {
        HWND box = WaitForPage(L"ZylInstallMessageBox");
        ASSERT_TRUE(box);
        testsupport::Click(Control(box, L"ButtonOk"));
        ASSERT_TRUE(testsupport::WaitForWindowGone(box));
    }

    // Presses Install, waits until the run stands at the point (for the
    // extraction: until it has begun), closes the progress page and
    // confirms the cancel.
    void CancelWhileInstalling(HWND welcome, Point point)
    {
        testsupport::Click(Control(welcome, L"ButtonInstall"));
        HWND progressPage = WaitForPage(L"ZylInstallProcess");
        ASSERT_TRUE(progressPage);
        if (point == Point::Extraction)
            ASSERT_TRUE(testsupport::WaitUntil([&] { return !CoreExtraction().empty(); }, 20000));
        else
            ASSERT_TRUE(ReachPoint(point));
        testsupport::Click(Control(progressPage, L"ButtonClose"));
        ConfirmQuestion();
        ReleaseHolds();
    }

    // What the daily log gained since the size given.
    static std::string LogSince(std::size_t size)
    {
        const std::vector<std::wstring> logs = FilesIn(GetTempPath(), L"Install*.log");
        const std::string text = logs.empty() ? std::string() : ReadBytes(GetTempPath() + logs.back());
        return text.size() > size ? text.substr(size) : std::string();
    }

    // Ends the held run as a kill does, then lets what it held go.
    void KillRun()
    {
        ASSERT_TRUE(TerminateProcess(process.Get(), 1));
        WaitForSingleObject(process.Get(), 10000);
        process.Reset();
        ReleaseHolds();
    }

    // The product installed whole by a silent run of its own.
    void InstallWhole()
    {
        ++rounds;
        WriteProduct(Point::None);
        Start(L"/silent");
        ASSERT_EQ(0u, ExitCode());
        ExpectInstalled();
    }

    // Lets waiting programs of earlier runs go and held threads run.
    void ReleaseHolds()
    {
        held.reset();
        WriteBytes(Signal(), "go");
    }

    std::wstring Signal() const { return work / (L"signal-" + std::to_wstring(rounds)); }

    std::wstring Uninstaller() const { return info + L"\\" + key + L".exe"; }

    // Runs the deployed uninstaller quietly and waits until it has removed
    // itself.
    void Uninstall()
    {
        ASSERT_TRUE(Exists(Uninstaller()));
        EXPECT_EQ(0u, testsupport::WaitForExitCode(testsupport::StartProgram(Uninstaller(), L"/quiet"), 60000));
        EXPECT_TRUE(testsupport::WaitUntil([&] { return !Exists(info); }, 20000)) << "the uninstaller stayed";
    }

    // What a full installation leaves.
    void ExpectInstalled()
    {
        EXPECT_EQ("readme", ReadBytes(installPath + L"\\Core\\readme.txt"));
        EXPECT_EQ(static_cast<std::size_t>(libraryFiles), FilesIn(installPath + L"\\Core\\lib").size());
        EXPECT_TRUE(Exists(installPath + L"\\Core\\Extras\\example.txt"));
        EXPECT_TRUE(Exists(installPath + L"\\Tools\\tool.exe"));
        EXPECT_EQ(1, undotest::SharedDllCounts::Get(sharedFolder + L"\\runtime.dll"));
        EXPECT_EQ(L"3.0.0.0", undotest::GetString(HKEY_LOCAL_MACHINE, undotest::View32,
                                                   L"Software\\ZylTest-" + suffix + L"\\Core", L"Version"));
        EXPECT_TRUE(Exists(Uninstaller()));
    }

    // The snapshot's lines that name the product (its names, keys and
    // folders) or lie in the test's own temporary folder (but for its
    // product and work folders), once the shell that removes a run's
    // temporary folder after the run is done.
    Lines ProductLines() const
    {
        testsupport::WaitUntil([] { return FilesIn(GetTempPath(), L"{*}").empty(); }, 30000);
        const std::vector<std::wstring> marks = {suffix, key, coreGuid, toolsGuid, installPath};
        Lines lines;
        for (const std::wstring& line : roundtriptest::TakeSnapshot()) {
            const bool named = std::any_of(marks.begin(), marks.end(), [&](const std::wstring& mark) {
                return line.find(mark) != std::wstring::npos;
            });
            const bool temporary = line.rfind(GetTempPath(), 0) == 0 && line.rfind(product.Path(), 0) != 0 &&
                                   line.rfind(work.Path(), 0) != 0;
            if (named || temporary)
                lines.push_back(line);
        }
        return lines;
    }

    // The differences between the product's lines before and after that
    // nothing explains: the daily logs of both programs, kept for the user,
    // and the installer's last published progress, which is the maker's.
    std::string Unexplained(const Lines& before, const Lines& after) const
    {
        const std::wstring progress =
            L"HKCU\\" + RemoveBackslash(kInstallProgressKey) + L"|" + key + L"|4|";
        std::string text;
        for (const std::wstring& line : roundtriptest::Differences(before, after)) {
            const std::wstring bare = line.substr(2);
            const std::wstring name = bare.rfind(GetTempPath(), 0) == 0 ? bare.substr(GetTempPath().size()) : L"";
            const bool log = (name.rfind(L"Install", 0) == 0 || name.rfind(L"Uninstall", 0) == 0) &&
                             name.find(L".log|") != std::wstring::npos && name.find(L'\\') == std::wstring::npos;
            const bool published = line[0] == L'+' && bare.rfind(progress, 0) == 0;
            if (!log && !published)
                text += WideToUtf8(line) + "\n";
        }
        return text;
    }

    testsupport::ScratchDir product;
    testsupport::ScratchDir work;
    UniqueHandle process;
    DWORD processId = 0;
    std::unique_ptr<testsupport::HeldWorkers> held;
    int rounds = 0;
    int libraryFiles = kLibraryFiles;
    // The core package holds a file that the first version had not.
    bool addedFile = false;
    std::wstring suffix;
    std::wstring key;
    std::wstring coreGuid;
    std::wstring toolsGuid;
    std::wstring group;
    std::wstring installPath;
    std::wstring info;
    std::wstring startMenu;
    std::wstring sharedFolder;
    std::wstring started;
};

TEST_F(InterruptedInstall, AKilledSilentRunIsTakenBackByTheNextRunOrTheUninstaller)
{
    testsupport::MarkedUsageRecords records(suffix);
    const Lines before = ProductLines();
    for (const Point point :
         {Point::Extraction, Point::BeforeCoreFiles, Point::AfterCoreItems, Point::BetweenComponents,
          Point::FinishingSteps}) {
        SCOPED_TRACE(WideToUtf8(PointName(point)));
        ++rounds;
        WriteProduct(point);
        Start(L"/silent");
        ASSERT_TRUE(ReachPoint(point)) << "the run did not stop at its point";
        ASSERT_NO_FATAL_FAILURE(KillRun());

        // The entry and the uninstaller come with the finishing steps; a
        // run killed before them leaves its logs to the next run.
        if (!Exists(Uninstaller())) {
            WriteProduct(Point::None);
            Start(L"/silent");
            ASSERT_EQ(0u, ExitCode());
            ExpectInstalled();
        }
        Uninstall();
        EXPECT_EQ("", Unexplained(before, ProductLines()));
        EXPECT_EQ("the user's notes", ReadBytes(installPath + L"\\notes.txt"));
    }
}

// Saves of the log alternate between the file and its twin: a later run
// killed right after a component's items were saved has the newest records
// in the twin only. The deployed uninstaller still removes all it installed.
TEST_F(InterruptedInstall, ARunKilledWithItsNewestRecordsInTheTwinIsRemovedWhole)
{
    testsupport::MarkedUsageRecords records(suffix);
    const Lines before = ProductLines();
    ASSERT_NO_FATAL_FAILURE(InstallWhole());

    ++rounds;
    addedFile = true;
    WriteProduct(Point::AfterCoreItems);
    Start(L"/silent /overwrite Core");
    ASSERT_TRUE(ReachPoint(Point::AfterCoreItems)) << "the run did not stop at its point";
    const std::wstring log = info + L"\\" + key + L".isu";
    // The component's last step before the hold recorded its environment
    // entry; that save went to the twin.
    const std::string variable = "ZYLTEST_" + WideToUtf8(suffix);
    EXPECT_EQ(std::string::npos, ReadBytes(log).find(variable));
    EXPECT_NE(std::string::npos, ReadBytes(ReplaceExtension(log, L".bak")).find(variable));
    ASSERT_NO_FATAL_FAILURE(KillRun());
    ASSERT_TRUE(Exists(installPath + L"\\Core\\added.txt"));

    Uninstall();
    EXPECT_FALSE(Exists(installPath + L"\\Core\\added.txt"));
    EXPECT_EQ("", Unexplained(before, ProductLines()));
    EXPECT_EQ("the user's notes", ReadBytes(installPath + L"\\notes.txt"));
}

// A run killed over an installed product leaves its folder, its mark and
// its packages in the temporary folder; the product's uninstaller, not only a
// later installer, takes them away with the product.
TEST_F(InterruptedInstall, TheUninstallerTakesAwayWhatAKilledRunLeftInTheTemporaryFolder)
{
    testsupport::MarkedUsageRecords records(suffix);
    const Lines before = ProductLines();
    ASSERT_NO_FATAL_FAILURE(InstallWhole());

    ++rounds;
    WriteProduct(Point::Extraction);
    Start(L"/silent");
    ASSERT_TRUE(ReachPoint(Point::Extraction)) << "the run did not stop at its point";
    ASSERT_NO_FATAL_FAILURE(KillRun());
    ASSERT_FALSE(FilesIn(GetTempPath(), L"{*}").empty()) << "the killed run left nothing to take away";

    Uninstall();
    EXPECT_EQ("", Unexplained(before, ProductLines()));
    EXPECT_EQ("the user's notes", ReadBytes(installPath + L"\\notes.txt"));
}

// Where an interactive run is left, and how.
enum class Leave { WelcomePage, LicencePage, Extraction, AfterCoreItems, BetweenComponents, FinishPage };

TEST_F(InterruptedInstall, ACancelAtEachPageAndStepLeavesTheMachineAsBefore)
{
    struct Row {
        const char* what;
        Leave leave;
        // The run's exit code; 2 is a cancelled and rolled back run.
        DWORD code;
    };
    const Row rows[] = {
        {"the welcome page left", Leave::WelcomePage, 0},
        {"the licence read, then the welcome page left", Leave::LicencePage, 0},
        {"cancelled while the packages are extracted", Leave::Extraction, ExitCancelled},
        {"cancelled when the first component's items are in", Leave::AfterCoreItems, ExitCancelled},
        {"cancelled between the components", Leave::BetweenComponents, ExitCancelled},
        // Every way out of the finish page finishes: the uninstaller then
        // takes the product away.
        {"the finish page closed", Leave::FinishPage, 0},
    };
    testsupport::MarkedUsageRecords records(suffix);
    const Lines before = ProductLines();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ++rounds;
        const Point hold = row.leave == Leave::AfterCoreItems      ? Point::AfterCoreItems
                           : row.leave == Leave::BetweenComponents ? Point::BetweenComponents
                                                                   : Point::None;
        WriteProduct(hold, row.leave == Leave::Extraction ? kManyLibraryFiles : kLibraryFiles);
        const std::size_t logSize = LogSince(0).size();
        Start(L"");
        HWND welcome = WaitForPage(L"ZylInstallWelcome");
        ASSERT_TRUE(welcome);
        switch (row.leave) {
        case Leave::WelcomePage:
            testsupport::PressKey(welcome, VK_ESCAPE);
            ConfirmQuestion();
            break;
        case Leave::LicencePage: {
            testsupport::Click(Control(welcome, L"ButtonLicense"));
            HWND licence = WaitForPage(L"ZylInstallProtocal");
            ASSERT_TRUE(licence);
            testsupport::PressKey(licence, VK_ESCAPE);
            ASSERT_TRUE(testsupport::WaitForWindowGone(licence));
            testsupport::CloseFromSystemMenu(welcome);
            ConfirmQuestion();
            break;
        }
        case Leave::Extraction:
        case Leave::AfterCoreItems:
        case Leave::BetweenComponents:
            CancelWhileInstalling(welcome, row.leave == Leave::Extraction ? Point::Extraction : hold);
            break;
        case Leave::FinishPage: {
            testsupport::Click(Control(welcome, L"ButtonInstall"));
            HWND finish = WaitForPage(L"ZylInstallComplete");
            ASSERT_TRUE(finish);
            testsupport::Click(Control(finish, L"ButtonClose"));
            break;
        }
        }
        EXPECT_EQ(row.code, ExitCode());
        const std::string log = LogSince(logSize);
        if (row.leave == Leave::Extraction)
            EXPECT_EQ(std::string::npos, log.find("DoInstall Begin")) << "the cancel came after the extraction\n" << log;
        if (row.leave == Leave::FinishPage) {
            ExpectInstalled();
            Uninstall();
        }
        EXPECT_EQ("", Unexplained(before, ProductLines()));
        EXPECT_EQ("the user's notes", ReadBytes(installPath + L"\\notes.txt"));
    }
}

TEST_F(InterruptedInstall, ACancelledOrKilledRunLeavesNoInstallFolderOfItsOwn)
{
    // Nothing of the user's in the way: the run makes the install folder.
    testsupport::RemoveTree(installPath);
    testsupport::MarkedUsageRecords records(suffix);
    const Lines before = ProductLines();
    struct Row {
        const char* what;
        Point point;
        bool silent;
    };
    const Row rows[] = {
        {"cancelled while the packages are extracted", Point::Extraction, false},
        {"cancelled between the components", Point::BetweenComponents, false},
        {"a silent run killed inside a component, then the next run and the removal", Point::AfterCoreItems, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ++rounds;
        WriteProduct(row.point, row.point == Point::Extraction ? kManyLibraryFiles : kLibraryFiles);
        if (row.silent) {
            Start(L"/silent");
            ASSERT_TRUE(ReachPoint(row.point));
            ASSERT_NO_FATAL_FAILURE(KillRun());
            WriteProduct(Point::None);
            Start(L"/silent");
            ASSERT_EQ(0u, ExitCode());
            ExpectInstalled();
            Uninstall();
        } else {
            Start(L"");
            HWND welcome = WaitForPage(L"ZylInstallWelcome");
            ASSERT_TRUE(welcome);
            EXPECT_FALSE(Exists(installPath)) << "made before the installation started";
            CancelWhileInstalling(welcome, row.point);
            EXPECT_EQ(static_cast<DWORD>(ExitCancelled), ExitCode());
        }
        EXPECT_FALSE(Exists(installPath));
        EXPECT_EQ("", Unexplained(before, ProductLines()));
    }
}

// A drive of a few MB of its own, a tmpfs linked as a free drive letter of
// the prefix (as root); unmounted and unlinked when the object goes.
class SmallDrive {
public:
    explicit SmallDrive(int megabytes)
    {
        const DWORD used = GetLogicalDrives();
        for (wchar_t letter = L'Q'; letter <= L'Y' && root_.empty(); ++letter) {
            if (!(used & (1u << (letter - L'A'))))
                root_ = std::wstring(1, letter) + L":\\";
        }
        if (root_.empty())
            return;
        wchar_t prefix[MAX_PATH] = {};
        GetEnvironmentVariableW(L"WINEPREFIX", prefix, MAX_PATH);
        const std::string letter(1, static_cast<char>(std::towlower(root_[0])));
        devices_ = WideToUtf8(prefix) + "/dosdevices/" + letter + ":";
        mounted_ = unixtools::RunShell(work_, "mkdir -p mnt && mount -t tmpfs -o size=" + std::to_string(megabytes) +
                                                  "m zyltest mnt && ln -s \"$(pwd)/mnt\" '" + devices_ + "'") == 0;
    }
    ~SmallDrive()
    {
        if (!root_.empty())
            unixtools::RunShell(work_, "rm -f '" + devices_ + "'; umount mnt; rmdir mnt");
    }
    SmallDrive(const SmallDrive&) = delete;
    SmallDrive& operator=(const SmallDrive&) = delete;

    // "Q:\" or the like; empty when no drive could be made.
    std::wstring Root() const { return mounted_ ? root_ : std::wstring(); }

    // Fills the drive: a file of another program's takes every free byte.
    void Fill(const std::wstring& file) const
    {
        UniqueHandle handle(
            CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        const std::string block(64 * 1024, 'f');
        DWORD written = 0;
        while (handle && WriteFile(handle.Get(), block.data(), static_cast<DWORD>(block.size()), &written, nullptr) &&
               written == block.size()) {
        }
    }

    Lines Contents() const
    {
        Lines lines;
        roundtriptest::DumpFolder(root_, lines);
        std::sort(lines.begin(), lines.end());
        return lines;
    }

private:
    testsupport::ScratchDir work_;
    std::wstring root_;
    std::string devices_;
    bool mounted_ = false;
};

TEST_F(InterruptedInstall, ASilentRunWhoseDriveFillsUpEndsWith12AndTakesItselfBack)
{
    // The run checks for its packages' size and 20 MB more.
    SmallDrive drive(24);
    ASSERT_FALSE(drive.Root().empty()) << "no drive of its own";
    testsupport::RemoveTree(installPath);
    WriteBytes(drive.Root() + L"user.txt", "the user's file on the drive");
    installPath = drive.Root() + L"ZylTest-Full-" + suffix;
    testsupport::MarkedUsageRecords records(suffix);
    const Lines before = ProductLines();
    const Lines driveBefore = drive.Contents();

    // The first component's files arrive; then another program takes the
    // rest of the drive before the second component's files come.
    ++rounds;
    WriteProduct(Point::BetweenComponents);
    const std::size_t logSize = LogSince(0).size();
    Start(L"/silent /forcePath \"" + installPath + L"\"");
    ASSERT_TRUE(ReachPoint(Point::BetweenComponents));
    EXPECT_EQ("readme", ReadBytes(installPath + L"\\Core\\readme.txt"));
    drive.Fill(drive.Root() + L"other.bin");
    ReleaseHolds();
    EXPECT_EQ(static_cast<DWORD>(ExitFileGroupFailed), ExitCode());

    const std::string log = LogSince(logSize);
    EXPECT_NE(std::string::npos, log.find("CopyFileError:")) << log;
    EXPECT_NE(std::string::npos, log.find("the installation was rolled back")) << log;
    DeleteFileW((drive.Root() + L"other.bin").c_str());
    EXPECT_EQ(driveBefore, drive.Contents());
    EXPECT_FALSE(Exists(installPath));
    EXPECT_EQ("", Unexplained(before, ProductLines()));
}

} // namespace
