// The real Install.exe on a product folder made here, driven from outside
// as a user drives it: the wizard through its welcome, licence, progress
// and finish pages, a cancel during the installation, the finish page's
// reboot question, and a silent run that shows nothing. What the runs leave
// is checked as Windows' own clients read it: files, both registry views,
// the machine environment, the log, the shell links, and Wine's list of
// installed programs.
#include "common/Handles.h"
#include "common/PathHelpers.h"
#include "common/GuidHelpers.h"
#include "common/SystemHelpers.h"
#include "common/TextConversion.h"
#include "common/ZylRegKey.h"
#include "config/InstalledProduct.h"
#include "engine/InstallExitCode.h"
#include "install/ZylInstallProcessWnd.h"
#include "tests/config/ZipTestWriter.h"
#include "tests/engine/UndoTestSupport.h"
#include "tests/install/InstallerSkinText.h"
#include "tests/install/ToolsPackage.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScreenRows.h"
#include "tests/support/ShellLinkReader.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowDriver.h"
#include "tests/toolkit/SkinMutations.h"
#include "toolkit/CPaintManagerUI.h"
#include "toolkit/SkinText.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <boost/algorithm/string/replace.hpp>

#include <algorithm>
#include <map>

namespace {

using installtest::SkinText;
using testsupport::Exists;
using testsupport::FilesIn;
using testsupport::ReadBytes;
using testsupport::ScratchDir;
using testsupport::WriteBytes;
using undotest::View32;
using undotest::View64;

const bool kOwnTemp = (testsupport::UseOwnTemporaryFolder(), true);

// The product speaks the system's language, as its maker would write it,
// and the skin's texts follow that language (the installer's configuration
// names none): on a Chinese system the product is a Chinese one.
struct ProductTexts {
    std::wstring root;
    std::wstring core;
    std::wstring extras;
    std::wstring tools;
    std::wstring licenceTitle;
    std::wstring licenceBody;
};

const ProductTexts& Texts()
{
    static const ProductTexts english = {L"Zylotec Notes", L"Program files", L"Example notes", L"Tools",
                                         L"Licence of Zylotec Notes",
                                         L"You may use the program on any number of computers."};
    static const ProductTexts chinese = {L"Zylotec 笔记", L"程序文件", L"示例笔记", L"工具", L"Zylotec 笔记许可协议",
                                         L"您可以在任意数量的计算机上使用本程序。"};
    return GetSystemLanguageAbbrev() == L"CHS" ? chinese : english;
}

// Text for an RTF document: characters outside ASCII as \u escapes.
std::string RtfText(const std::wstring& text)
{
    std::string rtf;
    for (wchar_t c : text) {
        if (c < 0x80)
            rtf += static_cast<char>(c);
        else
            rtf += "\\u" + std::to_string(static_cast<short>(c)) + "?";
    }
    return rtf;
}

std::wstring Tool(const wchar_t* name)
{
    return testsupport::ProgramDir() + L"\\" + name;
}

std::wstring RegText(REGSAM view, HKEY root, const std::wstring& key, const std::wstring& name)
{
    ZylRegKey reg(root, KEY_READ | view);
    if (!reg.OpenForRead(key) || !reg.ValueExists(name))
        return L"<none>";
    return reg.GetValueKind(name) == RegValueDword ? std::to_wstring(reg.GetDword(name)) : reg.GetString(name);
}

// What a program started from here wrote to its standard output.
std::string OutputOf(const std::wstring& commandLine)
{
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0))
        return std::string();
    UniqueHandle reader(readEnd);
    UniqueHandle writer(writeEnd);
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup = {sizeof startup};
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION info = {};
    std::wstring line = commandLine;
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup, &info))
        return std::string();
    UniqueHandle process(info.hProcess);
    UniqueHandle thread(info.hThread);
    writer.Reset();
    std::string output;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0)
        output.append(buffer, got);
    WaitForSingleObject(info.hProcess, 30000);
    return output;
}

// {S} suffix of the machine names, {V} version, {CG}/{TG} component GUIDs,
// {X} extra product elements.
const wchar_t kCoreXml[] = LR"(<?xml version="1.0" encoding="utf-8"?>
<ALL>
  <Variables><SUITE>{ROOT}</SUITE></Variables>
  <ProductInfo>
    <Version>2.1.0.0</Version><AppName>Probe Core {S}</AppName><GUID>{CG}</GUID><AppPath>Core</AppPath>
    <OldVerKey>Software\ZylTest-{S}\Core</OldVerKey>
  </ProductInfo>
  <Components>
    <Component Caption="SUITE">
      <Component Caption="{CORE}">
        <Description>The program</Description><Needed>1</Needed>
        <IncludeFileGroup>G1</IncludeFileGroup>
        <IncludeRegistry>R1</IncludeRegistry>
        <IncludeShortCut>S1</IncludeShortCut><IncludeShortCut>S2</IncludeShortCut>
        <IncludeSystemEnvironment>V1</IncludeSystemEnvironment>{E}
      </Component>
      <Component Caption="{EXTRAS}">
        <Description>Examples</Description>
        <IncludeFileGroup>G2</IncludeFileGroup>
      </Component>
    </Component>
  </Components>
  <FileGroups>
    <FileGroup ID="G1"><TargetDir>%APPPATH%</TargetDir></FileGroup>
    <FileGroup ID="G2"><TargetDir>%APPPATH%\Extras</TargetDir></FileGroup>
  </FileGroups>
  <Registries><Registry ID="R1"><RootKey Name="HKEY_LOCAL_MACHINE"><Key Name="Software"><Key Name="ZylTest-{S}">
    <Key Name="Core"><Value>Version***string***2.1.0.0</Value><Value>Path***string***%APPPATH%</Value></Key>
  </Key></Key></RootKey></Registry></Registries>
  <ShortCuts>
    <ShortCut ID="S1"><TargetFile>%WINDIR%\notepad.exe</TargetFile><Caption>Probe Readme</Caption>
      <Params>readme.txt</Params><StartIn>%APPPATH%</StartIn>
      <LinkPath>%STARTMENUPROGRAMS%\%PROJECTGROUP%</LinkPath></ShortCut>
    <ShortCut ID="S2"><TargetFile>%APPPATH%\readme.txt</TargetFile><Caption>ZylTest-{S}</Caption>
      <LinkPath>%DESKTOP%</LinkPath></ShortCut>
  </ShortCuts>
  <Executes><Execute ID="E1"><FileName>{WAIT}</FileName><Params>"{STARTED}" "{SIGNAL}"</Params><Wait>1</Wait>
    <ExecuteBeforeInstall>1</ExecuteBeforeInstall></Execute>
    <Execute ID="E2"><FileName>setup.msi</FileName><Wait>1</Wait></Execute>
    <Execute ID="E3"><FileName>cmd</FileName><Params>/c echo ran&gt;"{CMDRAN}"</Params></Execute></Executes>
  <SystemEnvironments><SystemEnvironment ID="V1"><SysEnvVarName>ZYLTEST_{S}</SysEnvVarName>
    <SysEnvVarValue>%APPPATH%</SysEnvVarValue></SystemEnvironment></SystemEnvironments>
</ALL>)";

struct ProductOptions {
    // The program that the first component runs before it installs waits
    // for the test's signal: the run stands in the controller's pump, the
    // pages answer.
    bool hold = false;
    // A component asks for a reboot when the installation finishes.
    bool reboot = false;
    // The first component runs an "msi" package (waited for) and a "cmd"
    // execute that writes cmdRan.
    bool systemExecutes = false;
};

// Programs and libraries of the system's names that leave a mark when they
// run, as a download folder may hold them beside Install.exe.
const wchar_t* const kPlantedPrograms[] = {L"msiexec.exe", L"cmd.exe", L"regsvr32.exe", L"rundll32.exe",
                                           L"ping.exe"};
const wchar_t* const kPlantedLibraries[] = {L"msimg32.dll", L"riched20.dll", L"version.dll", L"gdiplus.dll",
                                            L"comctl32.dll"};
// Those of them that the programs once imported or loaded by bare name.
// Windows looks for these in the program's folder first; so does Wine when
// told to (for the others Wine's own libraries, which import them where
// Windows' do not, would take the planted copies).
const wchar_t* const kLibrariesLoadedAsOnWindows[] = {L"msimg32", L"riched20", L"gdiplus", L"comctl32"};

class InstallProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The shell's link object reads the shortcuts.
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        suffix = testsupport::UniqueSuffix();
        std::replace(suffix.begin(), suffix.end(), L'-', L'_');
        guid = NewGuidString();
        coreGuid = NewGuidString();
        toolsGuid = NewGuidString();
        name = Texts().root + L" " + suffix;
        group = L"ZylTest-" + suffix;
        installPath = install / L"Probe";
        info = GetProgramFilesX86Path() + L"Velmsoft Installation Information\\" + guid;
        startMenu = GetShellFolderPath(CSIDL_COMMON_PROGRAMS, false) + L"\\" + group;
        desktopLink = AddBackslash(GetDesktopPath()) + group + L".lnk";
        started = work / L"started";
        signal = work / L"signal";
        afterRuns = work / L"after.txt";
        cmdRan = work / L"cmd-ran.txt";
    }

    void TearDown() override
    {
        if (process)
            TerminateProcess(process.Get(), 99);
        undotest::InstalledTraces{suffix, guid, {coreGuid, toolsGuid}, info, startMenu, desktopLink}.Remove();
        componenttest::DeleteValue(HKEY_CURRENT_USER, 0, kInstallProgressKey, guid);
        CoUninitialize();
    }

    // The product folder: the program and its skin, the configuration, the
    // licence and two packages (a 32-bit product with a needed and an
    // optional component, a 64-bit one).
    void WriteProduct(const ProductOptions& options = {})
    {
        CopyFileW(Tool(L"Install.exe").c_str(), (product / installerName).c_str(), FALSE);
        CopyFileW(Tool(L"ZylInstallRes.zip").c_str(), (product / L"ZylInstallRes.zip").c_str(), FALSE);
        CopyFileW(Tool(L"Uninstall.dat").c_str(), (product / L"Uninstall.dat").c_str(), FALSE);
        std::wstring ini = L"[Install]\r\nProjectGUID=" + guid + L"\r\nProjectName=" + name + L"\r\nProjectGroup=" +
                           group + L"\r\nUninsCaption=Uninstall " + name + L"\r\nDefaultPath=" + installPath +
                           L"\r\nDisplayVersion=2.1.0\r\nDebug=1\r\nDefaultApply=0\r\n";
        if (options.reboot)
            ini += L"[RunAfterInstall]\r\nFileName=" + Tool(L"AppendArgs.exe") + L"\r\nParams=\"" + afterRuns +
                   L"\"\r\nWait=1\r\n";
        WriteBytes(product / L"Install.ini", "\xEF\xBB\xBF" + WideToUtf8(ini));
        WriteBytes(product / L"Files.ini", "[Files]\r\n1=core.zip\r\n2=tools.zip\r\n");
        WriteBytes(product / L"License.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Tahoma;}}\\f0\\fs20 {\\b " +
                                                 RtfText(Texts().licenceTitle) + "}\\par " +
                                                 RtfText(Texts().licenceBody) +
                                                 "\\par}");

        const std::map<std::wstring, std::wstring> values = {
            {L"{S}", suffix},
            {L"{CG}", coreGuid},
            {L"{TG}", toolsGuid},
            {L"{X}", options.reboot ? L"<RebootComputer>1</RebootComputer>" : L""},
            {L"{E}", std::wstring(options.hold ? L"<IncludeExecute>E1</IncludeExecute>" : L"") +
                         (options.systemExecutes ? L"<IncludeExecute>E2</IncludeExecute><IncludeExecute>E3</IncludeExecute>"
                                                 : L"")},
            {L"{CMDRAN}", cmdRan},
            {L"{WAIT}", Tool(L"WaitForSignal.exe")},
            {L"{STARTED}", started},
            {L"{SIGNAL}", signal},
            {L"{ROOT}", Texts().root},
            {L"{CORE}", Texts().core},
            {L"{EXTRAS}", Texts().extras},
            {L"{TOOLS}", Texts().tools}};
        // Enough files that copying them takes a moment.
        std::vector<ziptest::Entry> core = {ziptest::File("core.xml", WideToUtf8(installtest::FillTemplate(kCoreXml, values))),
                                            ziptest::File("G1/readme.txt", "probe readme"),
                                            ziptest::File("G2/example.txt", "an example"),
                                            ziptest::File("setup.msi", "not a package")};
        for (int i = 0; i < 60; ++i)
            core.push_back(ziptest::File("G1/lib/part" + std::to_string(i) + ".dat", std::string(2000, 'a' + i % 26)));
        WriteBytes(product / L"core.zip", ziptest::BuildZip(core));
        WriteBytes(product / L"tools.zip",
                   ziptest::BuildZip({ziptest::File("tools.xml", WideToUtf8(installtest::FillTemplate(installtest::kToolsXml, values))),
                                      ziptest::File("T1/tool.exe", "probe tool")}));
    }

    void Start(const std::wstring& arguments = std::wstring())
    {
        process = testsupport::StartProgram(product / installerName, arguments);
        ASSERT_TRUE(process);
        processId = GetProcessId(process.Get());
    }

    HWND WaitForPage(const wchar_t* windowClass)
    {
        return testsupport::WaitForProcessWindow(processId, windowClass, nullptr, 20000);
    }

    HWND Control(HWND window, const wchar_t* controlName) { return testsupport::ExpectControl(window, controlName); }

    // The program's exit code; one that does not end in time is ended.
    DWORD ExitCode(DWORD milliseconds = 30000)
    {
        const DWORD code = testsupport::WaitForExitCode(process, milliseconds);
        if (code == 0xFFFFFFFF)
            TerminateProcess(process.Get(), 99);
        process.Reset();
        return code;
    }

    void Signal() { WriteBytes(signal, "go"); }

    // The wizard through its welcome page with the licence accepted: the
    // progress page.
    void StartInstalling(const ProductOptions& options, HWND& progressPage)
    {
        WriteProduct(options);
        Start();
        HWND welcome = WaitForPage(L"ZylInstallWelcome");
        ASSERT_TRUE(welcome);
        testsupport::Click(AcceptLicence(welcome));
        progressPage = WaitForPage(L"ZylInstallProcess");
    }

    // The product installed silently, then the wizard started again over
    // it: its welcome page.
    void StartOverInstalledProduct(HWND& welcome)
    {
        WriteProduct();
        Start(L"/silent");
        ASSERT_EQ(0u, ExitCode());
        Start();
        welcome = WaitForPage(L"ZylInstallWelcome");
    }

    // Ticks the licence box; the Install button comes alive with it.
    HWND AcceptLicence(HWND welcome)
    {
        HWND installButton = Control(welcome, L"ButtonInstall");
        testsupport::Click(Control(welcome, L"chkApplyAll"));
        EXPECT_TRUE(testsupport::WaitUntil([&] { return IsWindowEnabled(installButton) != FALSE; }));
        return installButton;
    }

    // The installation as the runs that finish leave it.
    void ExpectInstalled(bool withExtras, bool withDesktopLink)
    {
        const std::wstring core = installPath + L"\\Core";
        EXPECT_EQ("probe readme", ReadBytes(core + L"\\readme.txt"));
        EXPECT_EQ(60u, FilesIn(core + L"\\lib").size());
        EXPECT_EQ(withExtras, Exists(core + L"\\Extras\\example.txt"));
        EXPECT_EQ("probe tool", ReadBytes(installPath + L"\\Tools\\tool.exe"));

        // Registry items in their views: the 32-bit product's in the 32-bit
        // view, the 64-bit one's in the 64-bit view only.
        const std::wstring keys = L"Software\\ZylTest-" + suffix;
        EXPECT_EQ(L"2.1.0.0", RegText(View32, HKEY_LOCAL_MACHINE, keys + L"\\Core", L"Version"));
        EXPECT_EQ(L"<none>", RegText(View64, HKEY_LOCAL_MACHINE, keys + L"\\Core", L"Version"));
        EXPECT_EQ(L"7", RegText(View64, HKEY_LOCAL_MACHINE, keys + L"\\Tools", L"Count"));
        EXPECT_EQ(L"<none>", RegText(View32, HKEY_LOCAL_MACHINE, keys + L"\\Tools", L"Count"));

        // The Uninstall entry, in the 32-bit view only.
        const std::wstring entry = GetUninstallEntryPath(guid);
        const std::wstring uninstaller = info + L"\\" + guid + L".exe";
        EXPECT_EQ(name, RegText(View32, HKEY_LOCAL_MACHINE, entry, L"DisplayName"));
        EXPECT_EQ(L"\"" + uninstaller + L"\"", RegText(View32, HKEY_LOCAL_MACHINE, entry, L"UninstallString"));
        EXPECT_EQ(AddBackslash(installPath), RegText(View32, HKEY_LOCAL_MACHINE, entry, L"InstallPath"));
        EXPECT_EQ(L"ZylInstallRes.zip", RegText(View32, HKEY_LOCAL_MACHINE, entry, L"Res"));
        EXPECT_EQ(L"<none>", RegText(View64, HKEY_LOCAL_MACHINE, entry, L"DisplayName"));
        EXPECT_EQ(ReadBytes(product / L"ZylInstallRes.zip"), ReadBytes(info + L"\\ZylInstallRes.zip"));
        EXPECT_EQ(ReadBytes(product / L"Uninstall.dat"), ReadBytes(uninstaller));
        EXPECT_TRUE(Exists(info + L"\\" + guid + L".isu"));

        int kind = 0;
        EXPECT_EQ(core + L"\\;", GetSystemEnvironmentValue(L"ZYLTEST_" + suffix, kind));

        // The progress page published its last percentage.
        EXPECT_EQ(L"100", RegText(0, HKEY_CURRENT_USER, kInstallProgressKey, guid));

        // The shell reads the links: the product's, the uninstaller's and,
        // when chosen, the desktop one.
        LinkFields readme;
        ASSERT_TRUE(ReadLink(startMenu + L"\\Probe Readme.lnk", readme));
        EXPECT_EQ(L"notepad.exe", GetFileNamePart(readme.target));
        EXPECT_EQ(GetDirectoryPart(GetWindowsPath() + L"notepad.exe"), GetDirectoryPart(readme.target));
        EXPECT_EQ(L"readme.txt", readme.arguments);
        EXPECT_EQ(AddBackslash(core), AddBackslash(Collapse(readme.workingDir)));
        LinkFields remove;
        ASSERT_TRUE(ReadLink(RegText(View32, HKEY_LOCAL_MACHINE, entry, L"LinkFile"), remove));
        EXPECT_EQ(uninstaller, remove.target);
        EXPECT_EQ(withDesktopLink, Exists(desktopLink));

        // Wine's list of installed programs reads the entry as Programs and
        // Features does.
        // A console program writes in the console's (the OEM) code page.
        const std::wstring listed = CodePageToWide(OutputOf(L"uninstaller.exe --list"), GetOEMCP());
        EXPECT_NE(std::wstring::npos, listed.find(guid + L"|||" + name)) << testing::PrintToString(listed);

        // The day's log in the temporary folder.
        const std::vector<std::wstring> logs = FilesIn(GetTempPath(), L"Install*.log");
        ASSERT_EQ(1u, logs.size());
        const std::string log = ReadBytes(GetTempPath() + logs.front());
        EXPECT_NE(std::string::npos, log.find("start Extract All ZylIP File")) << log;
    }

    // The deployed uninstaller, started quietly as Windows' list of programs
    // would start it, removes the product.
    void RemoveWithUninstaller()
    {
        const std::wstring uninstaller = info + L"\\" + guid + L".exe";
        EXPECT_EQ(0u, testsupport::WaitForExitCode(testsupport::StartProgram(uninstaller, L"/quiet"), 60000));
        ExpectNothingInstalled();
        RemoveDirectoryW(installPath.c_str());
    }

    // Nothing of a run that ended early, or of a removed product: no entry,
    // nothing of the components, the install folder left empty.
    void ExpectNothingInstalled()
    {
        EXPECT_EQ(L"<none>", RegText(View32, HKEY_LOCAL_MACHINE, GetUninstallEntryPath(guid), L"DisplayName"));
        EXPECT_EQ(std::vector<std::wstring>{}, FilesIn(installPath));
        const std::wstring keys = L"Software\\ZylTest-" + suffix;
        EXPECT_EQ(L"<none>", RegText(View32, HKEY_LOCAL_MACHINE, keys + L"\\Core", L"Version"));
        EXPECT_EQ(L"<none>", RegText(View64, HKEY_LOCAL_MACHINE, keys + L"\\Tools", L"Count"));
        int kind = 0;
        EXPECT_EQ(L"", GetSystemEnvironmentValue(L"ZYLTEST_" + suffix, kind));
        EXPECT_FALSE(Exists(startMenu + L"\\Probe Readme.lnk"));
        EXPECT_FALSE(Exists(desktopLink));
    }

    // Runs of backslashes as one, as the shell's own paths have them.
    static std::wstring Collapse(std::wstring path)
    {
        while (path.find(L"\\\\") != std::wstring::npos)
            boost::algorithm::replace_all(path, L"\\\\", L"\\");
        return path;
    }

    ScratchDir product;
    ScratchDir install;
    ScratchDir work;
    UniqueHandle process;
    DWORD processId = 0;
    std::wstring suffix;
    std::wstring guid;
    std::wstring coreGuid;
    std::wstring toolsGuid;
    std::wstring name;
    std::wstring group;
    std::wstring installPath;
    std::wstring info;
    std::wstring startMenu;
    std::wstring desktopLink;
    std::wstring started;
    std::wstring signal;
    std::wstring afterRuns;
    std::wstring cmdRan;
    // The installer's file name in the product folder.
    std::wstring installerName = L"Install.exe";
};

// Windows takes a library that is not one of its known ones from the
// program's folder before the system folder; Wine prefers its own copies.
// While the object lives, the programs of the names given look for the
// planted libraries' names as Windows does (Wine's overrides for them).
class LibrariesFromTheProgramsFolder {
public:
    explicit LibrariesFromTheProgramsFolder(std::vector<std::wstring> programs) : programs_(std::move(programs))
    {
        for (const std::wstring& program : programs_) {
            HKEY key = nullptr;
            if (RegCreateKeyExW(HKEY_CURRENT_USER, (kAppDefaults + program + L"\\DllOverrides").c_str(), 0, nullptr,
                                0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
                continue;
            for (const wchar_t* name : kLibrariesLoadedAsOnWindows) {
                const std::wstring order = L"native,builtin";
                RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(order.c_str()),
                               static_cast<DWORD>((order.size() + 1) * sizeof(wchar_t)));
            }
            RegCloseKey(key);
        }
    }
    ~LibrariesFromTheProgramsFolder()
    {
        for (const std::wstring& program : programs_)
            RegDeleteTreeW(HKEY_CURRENT_USER, (kAppDefaults + program).c_str());
    }
    LibrariesFromTheProgramsFolder(const LibrariesFromTheProgramsFolder&) = delete;
    LibrariesFromTheProgramsFolder& operator=(const LibrariesFromTheProgramsFolder&) = delete;

private:
    static constexpr const wchar_t* kAppDefaults = L"Software\\Wine\\AppDefaults\\";
    std::vector<std::wstring> programs_;
};

// Puts the marking programs and libraries into the folder.
void Plant(const std::wstring& folder)
{
    for (const wchar_t* name : kPlantedPrograms)
        ASSERT_TRUE(CopyFileW(Tool(L"PlantedProgram.exe").c_str(), (folder + L"\\" + name).c_str(), FALSE));
    for (const wchar_t* name : kPlantedLibraries)
        ASSERT_TRUE(CopyFileW(Tool(L"PlantedLibrary.dll").c_str(), (folder + L"\\" + name).c_str(), FALSE));
}

// The marks that planted programs and libraries left in the folder.
std::vector<std::wstring> Marks(const std::wstring& folder)
{
    std::vector<std::wstring> marks = FilesIn(folder, L"*.ran");
    for (const std::wstring& loaded : FilesIn(folder, L"*.loaded"))
        marks.push_back(loaded);
    return marks;
}

TEST_F(InstallProgram, WizardInstallsWhatTheUserChose)
{
    // The pages load the rich edit and the common controls: the system's.
    installerName = L"Setup-" + suffix + L".exe";
    WriteProduct({true, false});
    Plant(product.Path());
    LibrariesFromTheProgramsFolder asOnWindows({installerName});
    Start();
    HWND welcome = WaitForPage(L"ZylInstallWelcome");
    ASSERT_TRUE(welcome);

    // The tree: the two packages' components under their common root.
    HWND tree = Control(welcome, L"TreeComponent");
    std::vector<testsupport::TreeItem> items = testsupport::TreeItems(tree);
    ASSERT_EQ(4u, items.size());
    EXPECT_EQ(Texts().root, items[0].text);
    // The needed component says so, and its box is drawn disabled.
    EXPECT_EQ(Texts().core + SkinText(219), items[1].text);
    EXPECT_EQ(Texts().extras, items[2].text);
    EXPECT_EQ(Texts().tools, items[3].text);
    EXPECT_EQ(1, items[1].depth);
    EXPECT_EQ(items[0].stateImage, items[2].stateImage);
    EXPECT_EQ(items[0].stateImage, items[3].stateImage);
    EXPECT_NE(items[0].stateImage, items[1].stateImage);
    const int neededBox = items[1].stateImage;
    HWND selectAll = Control(welcome, L"chkSelAll");
    EXPECT_EQ(BST_CHECKED, SendMessageW(selectAll, BM_GETCHECK, 0, 0));

    // Unchecking the optional component leaves the root half-checked and
    // clears "select all"; the needed one cannot be unchecked.
    testsupport::ClickTreeBox(tree, items[2].item);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return testsupport::TreeItems(tree)[2].stateImage != items[0].stateImage; }));
    testsupport::ClickTreeBox(tree, items[1].item);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return SendMessageW(selectAll, BM_GETCHECK, 0, 0) == BST_UNCHECKED; }));
    items = testsupport::TreeItems(tree);
    EXPECT_EQ(neededBox, items[1].stateImage);
    EXPECT_NE(items[3].stateImage, items[2].stateImage);
    EXPECT_NE(items[3].stateImage, items[0].stateImage);
    EXPECT_NE(items[2].stateImage, items[0].stateImage);

    // The folder typed in: the space labels follow it.
    HWND path = Control(welcome, L"EditSavePath");
    EXPECT_EQ(installPath, testsupport::WindowText(path));
    HWND need = Control(welcome, L"LabelNeedSpace");
    EXPECT_NE(std::wstring::npos, testsupport::WindowText(need).find(L"MB"));
    SendMessageW(path, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return testsupport::WindowText(need).empty(); }));
    SendMessageW(path, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(installPath.c_str()));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !testsupport::WindowText(need).empty(); }));
    // Free space from 1 GB on in gigabytes; a drive that does not exist
    // is named.
    HWND free = Control(welcome, L"LabelFreeSpace");
    ULARGE_INTEGER available = {};
    ASSERT_TRUE(GetDiskFreeSpaceExW(installPath.substr(0, 3).c_str(), &available, nullptr, nullptr));
    const std::wstring unit = available.QuadPart >= (1ull << 30) ? L" GB" : L" MB";
    EXPECT_EQ(unit, testsupport::WindowText(free).substr(testsupport::WindowText(free).size() - 3));
    wchar_t letter = L'Q';
    while (letter > L'D' && (GetLogicalDrives() & (1u << (letter - L'A'))))
        --letter;
    const std::wstring missing = std::wstring(1, letter) + L":\\";
    SendMessageW(path, WM_SETTEXT, 0, reinterpret_cast<LPARAM>((missing + L"Notes").c_str()));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return testsupport::WindowText(free) == FillPlaceholders(SkinText(223), {missing}); }))
        << testing::PrintToString(testsupport::WindowText(free));
    SendMessageW(path, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(installPath.c_str()));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return testsupport::WindowText(free).find(unit) != std::wstring::npos; }));

    // Escape asks before closing; "Cancel" keeps the page.
    testsupport::PressKey(welcome, VK_ESCAPE);
    HWND box = WaitForPage(L"ZylInstallMessageBox");
    ASSERT_TRUE(box);
    EXPECT_EQ(FillPlaceholders(SkinText(1), {name}),
              testsupport::WindowText(Control(box, L"LabelContent")));
    testsupport::Click(Control(box, L"ButtonCancel"));
    ASSERT_TRUE(testsupport::WaitForWindowGone(box));

    // The licence page shows the product's licence.
    testsupport::Click(Control(welcome, L"ButtonLicense"));
    HWND licence = WaitForPage(L"ZylInstallProtocal");
    ASSERT_TRUE(licence);
    EXPECT_NE(std::wstring::npos, testsupport::WindowText(Control(licence, L"RichEditContent")).find(Texts().licenceTitle));
    testsupport::Click(Control(licence, L"ButtonClose"));
    ASSERT_TRUE(testsupport::WaitForWindowGone(licence));

    // No desktop shortcut; the installation waits for the licence box, and
    // Enter without it says so.
    testsupport::Click(Control(welcome, L"chkShortCut"));
    EXPECT_FALSE(IsWindowEnabled(Control(welcome, L"ButtonInstall")));
    HWND hint = Control(welcome, L"LabelLicenceHint");
    EXPECT_FALSE(IsWindowVisible(hint));
    testsupport::PressKey(welcome, VK_RETURN);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return IsWindowVisible(hint) != FALSE; }));
    EXPECT_EQ(SkinText(220), testsupport::WindowText(hint));
    EXPECT_TRUE(IsWindowVisible(welcome));
    testsupport::Click(AcceptLicence(welcome));
    EXPECT_FALSE(IsWindowVisible(hint));

    // The progress page while the first component's program holds the run.
    HWND progressPage = WaitForPage(L"ZylInstallProcess");
    ASSERT_TRUE(progressPage);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Exists(started); }, 20000));
    HWND status = Control(progressPage, L"LabelInstallText");
    EXPECT_TRUE(testsupport::WaitUntil([&] { return testsupport::WindowText(status) == FormatSkinText(SkinText(32), Texts().core); }))
        << testing::PrintToString(testsupport::WindowText(status));
    DWORD_PTR position = 100;
    SendMessageTimeoutW(Control(progressPage, L"Progress"), PBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, 5000, &position);
    EXPECT_LT(position, 100u);
    Signal();

    HWND finish = WaitForPage(L"ZylInstallComplete");
    ASSERT_TRUE(finish);
    EXPECT_FALSE(IsWindowVisible(progressPage));
    // The finishing steps run when the page is left.
    EXPECT_EQ(L"<none>", RegText(View32, HKEY_LOCAL_MACHINE, GetUninstallEntryPath(guid), L"DisplayName"));
    testsupport::Click(Control(finish, L"ButtonFinishInstall"));
    EXPECT_EQ(0u, ExitCode());
    ExpectInstalled(false, false);
    EXPECT_EQ(std::vector<std::wstring>{}, Marks(product.Path()));
}

// A user without a mouse installs with the licence box unticked at the
// start: Tab and Shift+Tab through the pages in their layout order, the
// arrows and Space in the tree, Space on the boxes and buttons, Escape and
// Enter; the component unticked is not installed.
TEST_F(InstallProgram, KeyboardAloneInstallsWhatTheUserChose)
{
    WriteProduct();
    Start();
    HWND welcome = WaitForPage(L"ZylInstallWelcome");
    ASSERT_TRUE(welcome);
    using testsupport::FocusedControl;
    using testsupport::TabTo;
    using testsupport::TypeKey;
    using testsupport::WaitForFocus;

    // Into the tree: its first item is where the arrows start.
    ASSERT_TRUE(TabTo(welcome, L"chkSelAll")) << testing::PrintToString(FocusedControl(welcome));
    ASSERT_TRUE(TabTo(welcome, L"TreeComponent")) << testing::PrintToString(FocusedControl(welcome));
    HWND tree = Control(welcome, L"TreeComponent");
    std::vector<testsupport::TreeItem> items = testsupport::TreeItems(tree);
    ASSERT_EQ(4u, items.size());
    auto selected = [&] { return reinterpret_cast<HTREEITEM>(testsupport::AskTree(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)); };
    EXPECT_TRUE(testsupport::WaitUntil([&] { return selected() == items[0].item; }));
    TypeKey(welcome, VK_DOWN);
    TypeKey(welcome, VK_DOWN);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return selected() == items[2].item; }));
    TypeKey(welcome, VK_SPACE);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return testsupport::TreeItems(tree)[2].stateImage != items[2].stateImage; }));
    EXPECT_EQ(items[1].stateImage, testsupport::TreeItems(tree)[1].stateImage);

    // On through the page; the disabled Install button is passed by.
    for (const wchar_t* next : {L"EditSavePath", L"ButtonChoosePath", L"chkShortCut", L"chkApplyAll", L"ButtonLicense"})
        ASSERT_TRUE(TabTo(welcome, next)) << testing::PrintToString(FocusedControl(welcome));
    EXPECT_FALSE(IsWindowEnabled(Control(welcome, L"ButtonInstall")));

    // Space opens the licence, Enter closes it, and the focus is back where
    // it was.
    TypeKey(welcome, VK_SPACE);
    HWND licence = WaitForPage(L"ZylInstallProtocal");
    ASSERT_TRUE(licence);
    ASSERT_TRUE(TabTo(licence, L"ButtonClose")) << testing::PrintToString(FocusedControl(licence));
    TypeKey(licence, VK_RETURN);
    ASSERT_TRUE(testsupport::WaitForWindowGone(licence));
    ASSERT_TRUE(WaitForFocus(welcome, L"ButtonLicense")) << testing::PrintToString(FocusedControl(welcome));

    // Back to the licence box, ticked with Space: Install comes alive and
    // Tab reaches it.
    ASSERT_TRUE(TabTo(welcome, L"chkApplyAll", true)) << testing::PrintToString(FocusedControl(welcome));
    TypeKey(welcome, VK_SPACE);
    HWND installButton = Control(welcome, L"ButtonInstall");
    ASSERT_TRUE(testsupport::WaitUntil([&] { return IsWindowEnabled(installButton) != FALSE; }));
    ASSERT_TRUE(TabTo(welcome, L"ButtonLicense"));
    ASSERT_TRUE(TabTo(welcome, L"ButtonInstall")) << testing::PrintToString(FocusedControl(welcome));

    // Escape asks before leaving; the question's Cancel, reached by Tab and
    // pressed with Space, keeps the page.
    TypeKey(welcome, VK_ESCAPE);
    HWND box = WaitForPage(L"ZylInstallMessageBox");
    ASSERT_TRUE(box);
    ASSERT_TRUE(TabTo(box, L"ButtonOk")) << testing::PrintToString(FocusedControl(box));
    ASSERT_TRUE(TabTo(box, L"ButtonCancel")) << testing::PrintToString(FocusedControl(box));
    TypeKey(box, VK_SPACE);
    ASSERT_TRUE(testsupport::WaitForWindowGone(box));
    ASSERT_TRUE(WaitForFocus(welcome, L"ButtonInstall")) << testing::PrintToString(FocusedControl(welcome));

    // Enter installs; the finish page's button is pressed with Space.
    TypeKey(welcome, VK_RETURN);
    HWND finish = WaitForPage(L"ZylInstallComplete");
    ASSERT_TRUE(finish);
    ASSERT_TRUE(TabTo(finish, L"ButtonFinishInstall")) << testing::PrintToString(FocusedControl(finish));
    TypeKey(finish, VK_SPACE);
    EXPECT_EQ(0u, ExitCode());
    ExpectInstalled(false, true);
    if (!testsupport::ScreenshotDir().empty())
        RemoveWithUninstaller();
}

// Closing the progress page, or Escape, asks like its cancel button; the
// confirmed cancel rolls back and ends with 2.
TEST_F(InstallProgram, CancelDuringInstallationRollsBack)
{
    enum class Way { CloseButton, CloseCommand, Escape };
    for (const Way way : {Way::CloseButton, Way::CloseCommand, Way::Escape}) {
        SCOPED_TRACE(static_cast<int>(way));
        HWND progressPage = nullptr;
        StartInstalling({true, false}, progressPage);
        ASSERT_TRUE(progressPage);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return Exists(started); }, 20000));

        // Asked while the first component's program holds the run.
        if (way == Way::CloseCommand)
            testsupport::CloseFromSystemMenu(progressPage);
        else if (way == Way::Escape)
            testsupport::TypeKey(progressPage, VK_ESCAPE);
        else
            testsupport::Click(Control(progressPage, L"ButtonClose"));
        HWND box = WaitForPage(L"ZylInstallMessageBox");
        ASSERT_TRUE(box);
        EXPECT_EQ(FillPlaceholders(SkinText(1), {name}),
                  testsupport::WindowText(Control(box, L"LabelContent")));
        testsupport::Click(Control(box, L"ButtonOk"));
        ASSERT_TRUE(testsupport::WaitForWindowGone(box));
        Signal();

        EXPECT_EQ(static_cast<DWORD>(ExitCancelled), ExitCode());
        EXPECT_EQ(nullptr, testsupport::WaitForProcessWindow(processId, L"ZylInstallComplete", nullptr, 0));
        ExpectNothingInstalled();
        DeleteFileW(started.c_str());
        DeleteFileW(signal.c_str());
    }
}

// The progress page is on the screen whole from the start: 100 ms after it
// opens no row of its picture is black (the page was once shown before it
// was painted while the work had begun). Cancelled afterwards.
TEST_F(InstallProgram, ProgressPageIsPaintedBeforeTheWorkStarts)
{
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        HWND progressPage = nullptr;
        StartInstalling({true, false}, progressPage);
        ASSERT_TRUE(progressPage);
        Sleep(100);
        RECT picture = {};
        GetWindowRect(Control(progressPage, L"LabelInstallText"), &picture);
        MapWindowPoints(nullptr, progressPage, reinterpret_cast<POINT*>(&picture), 2);
        EXPECT_EQ(std::vector<int>{}, testsupport::BlackRows(progressPage, picture.top));

        ASSERT_TRUE(testsupport::WaitUntil([&] { return Exists(started); }, 20000));
        testsupport::Click(Control(progressPage, L"ButtonClose"));
        HWND box = WaitForPage(L"ZylInstallMessageBox");
        ASSERT_TRUE(box);
        testsupport::Click(Control(box, L"ButtonOk"));
        Signal();
        EXPECT_EQ(static_cast<DWORD>(ExitCancelled), ExitCode());
        DeleteFileW(started.c_str());
        DeleteFileW(signal.c_str());
    }
}

// The percent line and the bar show one figure: read together (the bar
// before and after the line, unchanged between) at every point of an
// installation that the page shows.
TEST_F(InstallProgram, PercentLineAndBarShowTheSameValue)
{
    HWND progressPage = nullptr;
    StartInstalling({}, progressPage);
    ASSERT_TRUE(progressPage);
    HWND bar = Control(progressPage, L"Progress");
    HWND percentLine = Control(progressPage, L"LabelInstallPercent");
    auto barValue = [&] {
        DWORD_PTR value = 0;
        SendMessageTimeoutW(bar, PBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, 5000, &value);
        return static_cast<int>(value);
    };
    std::map<int, std::wstring> seen;
    while (WaitForSingleObject(process.Get(), 0) == WAIT_TIMEOUT && IsWindowVisible(progressPage)) {
        const int before = barValue();
        const std::wstring line = testsupport::WindowText(percentLine);
        if (before != barValue() || line.empty() || !IsWindowVisible(progressPage))
            continue;
        seen[before] = line;
    }
    ASSERT_FALSE(seen.empty());
    for (const auto& point : seen) {
        const std::wstring figure = std::to_wstring(point.first) + L"%";
        EXPECT_TRUE(point.second == FormatSkinText(SkinText(33), figure) ||
                    point.second == FormatSkinText(SkinText(35), figure))
            << point.first << " " << testing::PrintToString(point.second);
    }
    HWND finish = WaitForPage(L"ZylInstallComplete");
    ASSERT_TRUE(finish);
    testsupport::Click(Control(finish, L"ButtonFinishInstall"));
    EXPECT_EQ(0u, ExitCode());
    RemoveWithUninstaller();
}

// Enter on the finish page while the reboot question is up does not run
// the finishing steps a second time.
TEST_F(InstallProgram, FinishStepsRunOnce)
{
    WriteProduct({false, true});
    Start();
    HWND welcome = WaitForPage(L"ZylInstallWelcome");
    ASSERT_TRUE(welcome);
    AcceptLicence(welcome);
    testsupport::PressKey(welcome, VK_RETURN);
    HWND finish = WaitForPage(L"ZylInstallComplete");
    ASSERT_TRUE(finish);

    testsupport::PressKey(finish, VK_ESCAPE);
    HWND box = WaitForPage(L"ZylInstallMessageBox");
    ASSERT_TRUE(box);
    testsupport::PressKey(finish, VK_RETURN);
    testsupport::CloseFromSystemMenu(finish);
    Sleep(500);
    EXPECT_EQ(1u, testsupport::ProcessWindows(processId, L"ZylInstallMessageBox").size());
    // No reboot.
    testsupport::Click(Control(box, L"ButtonCancel"));
    EXPECT_EQ(0u, ExitCode());
    // The program after installing ran once.
    const std::string runs = ReadBytes(afterRuns);
    EXPECT_EQ(1, std::count(runs.begin(), runs.end(), '\n')) << runs;
    ExpectInstalled(true, true);
}

// No input, no window, every step of the wizard; the deployed uninstaller
// takes it all away again.
TEST_F(InstallProgram, SilentRunShowsNothing)
{
    WriteProduct({true, false});
    Start(L"/silent");
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Exists(started); }, 20000));
    std::wstring shown;
    auto lookForWindows = [&] {
        for (const wchar_t* windowClass : {L"ZylInstallLoading", L"ZylInstallWelcome", L"ZylInstallProcess",
                                           L"ZylInstallComplete", L"ZylInstallMessageBox", L"#32770"})
            if (!testsupport::ProcessWindows(processId, windowClass).empty())
                shown += windowClass;
    };
    lookForWindows();
    Signal();
    while (WaitForSingleObject(process.Get(), 20) == WAIT_TIMEOUT)
        lookForWindows();
    EXPECT_EQ(L"", shown);
    EXPECT_EQ(0u, ExitCode());
    ExpectInstalled(true, true);
    RemoveWithUninstaller();
}

// Installers are started from folders anyone may write to. Whatever lies
// beside Install.exe, or beside the deployed uninstaller, under a system
// program's or library's name is never run or loaded: the installation runs
// its "msi" and "cmd" executes with the system's programs, and the product
// installs and goes as usual.
TEST_F(InstallProgram, ProgramsAndLibrariesBesideTheProgramsAreNeverRun)
{
    // A name of its own, so that other tests' installers load as before.
    installerName = L"Setup-" + suffix + L".exe";
    ProductOptions options;
    options.systemExecutes = true;
    WriteProduct(options);
    Plant(product.Path());
    LibrariesFromTheProgramsFolder asOnWindows({installerName, guid + L".exe"});
    Start(L"/silent");
    EXPECT_EQ(0u, ExitCode(60000));
    ExpectInstalled(true, true);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return Exists(cmdRan); }, 20000)) << "the system's cmd did not run";
    const std::vector<std::wstring> logs = FilesIn(GetTempPath(), L"Install*.log");
    ASSERT_FALSE(logs.empty());
    EXPECT_NE(std::string::npos, ReadBytes(GetTempPath() + logs.back()).find("setup.msi"));

    Plant(info);
    RemoveWithUninstaller();
    // The uninstaller's shell has removed it.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !Exists(info + L"\\" + guid + L".exe"); }, 30000));
    EXPECT_EQ(std::vector<std::wstring>{}, Marks(product.Path()));
    EXPECT_EQ(std::vector<std::wstring>{}, Marks(info));
    testsupport::RemoveTree(info);
}

// Without its skin the installer has no pages: a silent run ends with 3
// instead of waiting for windows that never come.
TEST_F(InstallProgram, SilentRunWithoutItsSkinFails)
{
    WriteProduct();
    DeleteFileW((product / L"ZylInstallRes.zip").c_str());
    Start(L"/silent");
    EXPECT_EQ(static_cast<DWORD>(ExitConfigFailed), ExitCode());
    EXPECT_EQ(L"<none>", RegText(View32, HKEY_LOCAL_MACHINE, GetUninstallEntryPath(guid), L"DisplayName"));
}

// Over an installed product every "install again?" question declined: the
// finish page says that nothing was installed.
TEST_F(InstallProgram, FinishPageAfterDecliningEveryComponentSaysNothingWasInstalled)
{
    HWND welcome = nullptr;
    StartOverInstalledProduct(welcome);
    ASSERT_TRUE(welcome);
    // The tools (installed again without a question) left out.
    HWND tree = Control(welcome, L"TreeComponent");
    const std::vector<testsupport::TreeItem> items = testsupport::TreeItems(tree);
    ASSERT_EQ(4u, items.size());
    testsupport::ClickTreeBox(tree, items[3].item);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return testsupport::TreeItems(tree)[3].stateImage != items[3].stateImage; }));
    testsupport::Click(AcceptLicence(welcome));
    int declined = 0;
    HWND finish = nullptr;
    while (!finish) {
        finish = testsupport::WaitForProcessWindow(processId, L"ZylInstallComplete", nullptr, 0);
        HWND box = testsupport::WaitForProcessWindow(processId, L"ZylInstallMessageBox", nullptr, 0);
        if (box) {
            testsupport::Click(Control(box, L"ButtonCancel"));
            ASSERT_TRUE(testsupport::WaitForWindowGone(box));
            ++declined;
        }
        ASSERT_LT(declined, 10);
        ASSERT_EQ(WAIT_TIMEOUT, WaitForSingleObject(process.Get(), 20));
    }
    EXPECT_GT(declined, 0);
    EXPECT_EQ(SkinText(224), testsupport::WindowText(Control(finish, L"LabelDone")));
    EXPECT_EQ(SkinText(225), testsupport::WindowText(Control(finish, L"TextDone")));
    testsupport::Click(Control(finish, L"ButtonFinishInstall"));
    EXPECT_EQ(0u, ExitCode());
}

// Over an installed product the wizard keeps its folder: the path cannot
// be changed, and the page says why.
TEST_F(InstallProgram, SecondRunKeepsTheInstalledFolder)
{
    HWND welcome = nullptr;
    StartOverInstalledProduct(welcome);
    ASSERT_TRUE(welcome);
    HWND path = Control(welcome, L"EditSavePath");
    EXPECT_EQ(AddBackslash(installPath), testsupport::WindowText(path));
    EXPECT_FALSE(IsWindowEnabled(path));
    EXPECT_FALSE(IsWindowEnabled(Control(welcome, L"ButtonChoosePath")));
    // Closing asks; the answer "OK" ends the run with 0.
    testsupport::CloseFromSystemMenu(welcome);
    HWND box = WaitForPage(L"ZylInstallMessageBox");
    ASSERT_TRUE(box);
    testsupport::Click(Control(box, L"ButtonOk"));
    EXPECT_EQ(0u, ExitCode());
}

// Damaged skins and descriptions, and closes the run cannot confirm.
class InstallProgramInput : public InstallProgram {
protected:
    void SetUp() override
    {
        InstallProgram::SetUp();
        skin = skintest::ReadSkin(Tool(L"ZylInstallRes.zip"));
        ASSERT_FALSE(skin.empty());
    }

    void UseSkin(const std::string& bytes) { WriteBytes(product / L"ZylInstallRes.zip", bytes); }

    // The day's log of the installer, as far as it is written.
    std::string Log()
    {
        std::string all;
        for (const std::wstring& name : FilesIn(GetTempPath(), L"Install*.log"))
            all += ReadBytes(GetTempPath() + name);
        return all;
    }

    std::vector<HWND> AllWindows(const wchar_t* windowClass)
    {
        return testsupport::AllProcessWindows(processId, windowClass);
    }

    // Removed, and the uninstaller's own removal done, so that the next
    // installation of the product does not meet it.
    void RemoveAndWait()
    {
        RemoveWithUninstaller();
        EXPECT_TRUE(testsupport::WaitUntil([&] { return !Exists(info); }, 20000));
    }

    // A product whose uninstaller reads the built skin, removed by it.
    void RemoveWithGoodSkin()
    {
        CopyFileW(Tool(L"ZylInstallRes.zip").c_str(), (info + L"\\ZylInstallRes.zip").c_str(), FALSE);
        RemoveAndWait();
    }

    skintest::SkinEntries skin;
};

// An entry declaring 4 GiB made the skin reader throw, which ended the run
// with 3 by the runtime's abort; now the skin is refused as unreadable.
TEST_F(InstallProgramInput, ASkinEntryDeclaringAHugeSizeEndsASilentRunWith3)
{
    WriteProduct();
    UseSkin(skintest::BuildSkinWithHugeEntry(skin, "Language_EN.xml", 0xFFFFFFF0));
    Start(L"/silent");
    EXPECT_EQ(static_cast<DWORD>(ExitConfigFailed), ExitCode());
    ExpectNothingInstalled();
    EXPECT_NE(std::string::npos, Log().find("cannot be read")) << Log();
}

// A text whose width asks for 300 million characters is shown as it stands;
// both programs' progress pages format such texts as they open.
TEST_F(InstallProgramInput, HugeWidthsInSkinTextsAreShownAsText)
{
    WriteProduct();
    for (const char* table : {"Language_EN.xml", "Language_CHS.xml"})
        for (int id : {32, 33, 34, 35, 49, 50})
            skin[table] = skintest::WithText(skin[table], id, L"Done: %1$300000000s");
    UseSkin(skintest::BuildSkin(skin));
    Start(L"/silent");
    EXPECT_EQ(0u, ExitCode());
    ExpectInstalled(true, true);
    RemoveWithUninstaller();
}

// The welcome page without its tree kept pointers to the items it deleted;
// the select-all box then wrote to freed memory. Now the page works
// without the tree, by hand and silently.
TEST_F(InstallProgramInput, AWelcomePageWithoutItsTreeWorks)
{
    WriteProduct();
    skin["ZylInstallWelcome.xml"] = skintest::WithoutControl(skin["ZylInstallWelcome.xml"], L"TreeComponent");
    UseSkin(skintest::BuildSkin(skin));
    Start();
    HWND welcome = WaitForPage(L"ZylInstallWelcome");
    ASSERT_TRUE(welcome);
    EXPECT_EQ(nullptr, testsupport::FindControl(welcome, L"TreeComponent"));
    HWND all = Control(welcome, L"chkSelAll");
    for (int i = 0; i < 4; ++i) {
        testsupport::Click(all);
        Sleep(100);
    }
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(process.Get(), 300));
    testsupport::Click(AcceptLicence(welcome));
    HWND finish = WaitForPage(L"ZylInstallComplete");
    ASSERT_TRUE(finish);
    testsupport::Click(Control(finish, L"ButtonFinishInstall"));
    EXPECT_EQ(0u, ExitCode());
    RemoveAndWait();

    Start(L"/silent");
    EXPECT_EQ(0u, ExitCode());
    EXPECT_EQ("probe readme", ReadBytes(installPath + L"\\Core\\readme.txt"));
    RemoveWithUninstaller();
}

// A description that does not parse or lacks "Variables" was dropped, and
// the run failed later as a failed check (9) with nothing said. Now it is
// a description that cannot be read: the log names the package and what
// is wrong, an interactive run says so in a box, and both end with 1.
TEST_F(InstallProgramInput, APackageDescriptionThatCannotBeUsedEndsWith1)
{
    struct Case {
        const char* description;
        const char* logged;
    };
    const Case cases[] = {
        {"<ALL><ProductInfo><AppName>Tools</AppName></ProductInfo><Components/></ALL>", "lacks the element \"Variables\""},
        {"<ALL><Variables><A>1</A></Variables><ProductInfo>", "cannot be read or does not parse"},
        {"<Other><Variables/></Other>", "has no root element \"ALL\""},
    };
    WriteProduct();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        WriteBytes(product / L"tools.zip",
                   ziptest::BuildZip({ziptest::File("tools.xml", c.description), ziptest::File("T1/tool.exe", "x")}));
        for (const std::wstring& name : FilesIn(GetTempPath(), L"Install*.log"))
            DeleteFileW((GetTempPath() + name).c_str());
        Start(L"/silent");
        EXPECT_EQ(static_cast<DWORD>(ExitPrepareFailed), ExitCode());
        const std::string log = Log();
        EXPECT_NE(std::string::npos, log.find(std::string("tools.zip cannot be used: it ") + c.logged)) << log;
        ExpectNothingInstalled();
    }
    Start();
    HWND box = WaitForPage(L"ZylInstallMessageBox");
    ASSERT_TRUE(box);
    testsupport::Click(Control(box, L"ButtonOk"));
    EXPECT_EQ(static_cast<DWORD>(ExitPrepareFailed), ExitCode());
}

// A silent run cannot ask whether to cancel: a close of its progress page
// and the question of the session's end are refused, and the run finishes.
// When the session ends all the same, the run stops after its running step
// with 31, and the next run installs the product.
TEST_F(InstallProgramInput, ASilentRunRefusesACloseAndEndsWith31WhenTheSessionEnds)
{
    WriteProduct({true, false});
    Start(L"/silent");
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Exists(started); }, 20000));
    std::vector<HWND> pages = AllWindows(L"ZylInstallProcess");
    ASSERT_EQ(1u, pages.size());
    PostMessageW(pages[0], WM_CLOSE, 0, 0);
    PostMessageW(pages[0], WM_SYSCOMMAND, SC_CLOSE, 0);
    DWORD_PTR answer = 1;
    EXPECT_TRUE(SendMessageTimeoutW(pages[0], WM_QUERYENDSESSION, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer));
    EXPECT_EQ(0u, answer);
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(process.Get(), 500));
    Signal();
    EXPECT_EQ(0u, ExitCode());
    ExpectInstalled(true, true);
    RemoveAndWait();

    DeleteFileW(started.c_str());
    DeleteFileW(signal.c_str());
    Start(L"/silent");
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Exists(started); }, 20000));
    pages = AllWindows(L"ZylInstallProcess");
    ASSERT_EQ(1u, pages.size());
    PostMessageW(pages[0], WM_ENDSESSION, TRUE, 0);
    // It waits for the running step, the program before the component.
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(process.Get(), 500));
    Signal();
    EXPECT_EQ(static_cast<DWORD>(ExitInterrupted), ExitCode());

    DeleteFileW(signal.c_str());
    WriteProduct();
    Start(L"/silent");
    EXPECT_EQ(0u, ExitCode());
    ExpectInstalled(true, true);
    RemoveWithUninstaller();
}

// Damaged skins given to the real program: each silent run installs, or
// ends with 3 (the skin lacks a page); never a crash or another code.
TEST_F(InstallProgramInput, SilentRunsOnDamagedSkinsInstallOrEndWith3)
{
    WriteProduct();
    skintest::SkinMutator mutator(0x1257A11);
    int installed = 0;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        UseSkin(mutator.Mutate(skin));
        Start(L"/silent");
        const DWORD code = ExitCode();
        EXPECT_TRUE(code == 0 || code == static_cast<DWORD>(ExitConfigFailed)) << code;
        if (code == 0) {
            ++installed;
            RemoveWithGoodSkin();
        } else {
            ExpectNothingInstalled();
        }
    }
    EXPECT_GT(installed, 0);
}

// A product whose logs are both gone: the uninstaller says so, and quietly
// takes its registration away at once, so that it leaves Windows' list of
// programs; what the logs named stays, for nothing tells it is the product's.
TEST_F(InstallProgram, AProductWithoutItsLogsLeavesTheListOfPrograms)
{
    WriteProduct();
    Start(L"/silent");
    ASSERT_EQ(0u, ExitCode());
    const std::wstring entry = GetUninstallEntryPath(guid);
    const std::wstring link = RegText(View32, HKEY_LOCAL_MACHINE, entry, L"LinkFile");
    ASSERT_TRUE(Exists(link));
    const std::wstring log = info + L"\\" + guid + L".isu";
    ASSERT_TRUE(Exists(log));
    DeleteFileW(log.c_str());
    DeleteFileW((info + L"\\" + guid + L".bak").c_str());

    const std::wstring uninstaller = info + L"\\" + guid + L".exe";
    EXPECT_EQ(18u, testsupport::WaitForExitCode(testsupport::StartProgram(uninstaller, L"/quiet"), 60000));
    EXPECT_EQ(L"<none>", RegText(View32, HKEY_LOCAL_MACHINE, entry, L"DisplayName"));
    EXPECT_FALSE(Exists(link));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !Exists(info); }, 20000)) << "the information folder stayed";
    const std::wstring listed = CodePageToWide(OutputOf(L"uninstaller.exe --list"), GetOEMCP());
    EXPECT_EQ(std::wstring::npos, listed.find(guid)) << testing::PrintToString(listed);
    EXPECT_EQ("probe readme", ReadBytes(installPath + L"\\Core\\readme.txt"));
}

} // namespace
