// A whole silent installation, without windows, of a product folder made
// here as a maker ships it (configuration, a zip and a 7z package, the
// uninstaller and the skin), then its removal through the uninstall proxy;
// a second run over the installed product, cancelled runs and a damaged
// package.
#include "common/GuidHelpers.h"
#include "common/Handles.h"
#include "common/PathHelpers.h"
#include "common/StringHelpers.h"
#include "common/SystemHelpers.h"
#include "common/TextConversion.h"
#include "common/ZylRegKey.h"
#include "config/InstalledProduct.h"
#include "config/ZylUninstallIniLog.h"
#include "engine/InstallExitCode.h"
#include "tests/config/UnixTools.h"
#include "tests/config/ZipTestWriter.h"
#include "tests/engine/UndoTestSupport.h"
#include "tests/support/MarkedUsageRecords.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <boost/algorithm/string/replace.hpp>

#include <algorithm>
#include <map>

namespace {

using testsupport::Exists;
using testsupport::FilesIn;
using testsupport::ReadBytes;
using testsupport::ScratchDir;
using testsupport::WriteBytes;
using undotest::DumpTree;
using undotest::View32;
using undotest::View64;


std::wstring Tool(const wchar_t* name)
{
    return testsupport::ProgramDir() + L"\\" + name;
}

std::string Utf8(const std::wstring& text)
{
    return WideToUtf8(text);
}

std::wstring Replace(std::wstring text, const std::map<std::wstring, std::wstring>& values)
{
    for (const auto& [name, value] : values)
        boost::algorithm::replace_all(text, name, value);
    return text;
}

// Every file and folder below the folder, one line each, with the files'
// bytes; "<none>" when it does not exist.
std::wstring DumpFolder(const std::wstring& folder)
{
    if (!IsDirectory(folder))
        return L"<none>\n";
    std::wstring text;
    for (const std::wstring& name : FilesIn(folder)) {
        const std::wstring path = folder + L"\\" + name;
        if (IsDirectory(path))
            text += name + L"\\\n" + DumpFolder(path);
        else
            text += name + L"=" + Utf8ToWide(ReadBytes(path)) + L"\n";
    }
    return text;
}

std::wstring RegValue(REGSAM view, const std::wstring& key, const std::wstring& name, DWORD* type = nullptr)
{
    ZylRegKey reg(HKEY_LOCAL_MACHINE, KEY_READ | view);
    if (!reg.OpenForRead(key) || !reg.ValueExists(name))
        return L"<none>";
    const RegValueKind kind = reg.GetValueKind(name);
    if (type)
        *type = kind == RegValueDword ? REG_DWORD : kind == RegValueString ? REG_SZ : REG_NONE;
    return kind == RegValueDword ? std::to_wstring(reg.GetDword(name)) : reg.GetString(name);
}

// The lines "key=value" of an entry of a log as the file holds it now.
std::vector<std::wstring> EntryLines(const std::wstring& logPath, const std::wstring& entry)
{
    ZylUninstallIniLog log(logPath, false);
    return log.GetEntryLines(entry);
}

std::vector<std::wstring> Entries(const std::wstring& logPath)
{
    ZylUninstallIniLog log(logPath, false);
    return log.GetEntries();
}

// The arguments a RecordArgs run wrote, from the third on.
std::vector<std::wstring> RecordedArguments(const std::wstring& record)
{
    std::vector<std::wstring> args;
    const std::wstring text = Utf8ToWide(ReadBytes(record));
    for (int i = 2;; ++i) {
        const std::wstring key = L"arg" + std::to_wstring(i) + L"=";
        const std::size_t at = text.find(L"\n" + key);
        if (at == std::wstring::npos)
            break;
        const std::size_t start = at + 1 + key.size();
        args.push_back(text.substr(start, text.find(L'\n', start) - start));
    }
    return args;
}

// Starts the program with the variables set for it (they are inherited),
// then sets them back.
UniqueHandle StartWithEnvironment(const std::wstring& program, const std::wstring& arguments,
                                  const std::vector<std::pair<std::wstring, std::wstring>>& variables)
{
    std::vector<std::pair<std::wstring, std::wstring>> saved;
    for (const auto& [name, value] : variables) {
        wchar_t old[MAX_PATH * 4] = {};
        const DWORD length = GetEnvironmentVariableW(name.c_str(), old, MAX_PATH * 4);
        saved.emplace_back(name, length > 0 && length < MAX_PATH * 4 ? std::wstring(old, length) : std::wstring());
        SetEnvironmentVariableW(name.c_str(), value.c_str());
    }
    UniqueHandle process = testsupport::StartProgram(program, arguments);
    for (const auto& [name, value] : saved)
        SetEnvironmentVariableW(name.c_str(), value.empty() ? nullptr : value.c_str());
    return process;
}

// ---- The product folder ------------------------------------------------------

// {S} suffix of the machine names, {V} version, {CG}/{TG} component GUIDs.
const wchar_t kCoreXml[] = LR"(<?xml version="1.0" encoding="utf-8"?>
<ALL>
  <Variables><SUITE>Probe Suite</SUITE></Variables>
  <ProductInfo>
    <Version>{V}</Version><AppName>Probe Core {S}</AppName><GUID>{CG}</GUID><AppPath>Core</AppPath>
    <OldVerKey>Software\ZylTest-{S}\Core</OldVerKey>
  </ProductInfo>
  <Components>
    <Component Caption="SUITE">
      <Component Caption="Core">
        <Description>The core files</Description>
        <ModuleName>core</ModuleName><ModuleVersion>{V}</ModuleVersion>
        <IncludeFileGroup>G1</IncludeFileGroup>
        <IncludeRegistry>R1</IncludeRegistry>
        <IncludeShortCut>S1</IncludeShortCut><IncludeShortCut>S2</IncludeShortCut>
        <IncludeSystemEnvironment>V1</IncludeSystemEnvironment>
        <IncludeWriteINI>I1</IncludeWriteINI>
      </Component>
    </Component>
  </Components>
  <FileGroups><FileGroup ID="G1"><TargetDir>%APPPATH%</TargetDir></FileGroup></FileGroups>
  <Registries><Registry ID="R1"><RootKey Name="HKEY_LOCAL_MACHINE"><Key Name="Software"><Key Name="ZylTest-{S}">
    <Key Name="Core"><Value>Version***string***{V}</Value><Value>Path***string***%APPPATH%</Value></Key>
  </Key></Key></RootKey></Registry></Registries>
  <ShortCuts>
    <ShortCut ID="S1"><TargetFile>%APPPATH%\readme.txt</TargetFile><Caption>Probe Readme</Caption>
      <LinkPath>%STARTMENUPROGRAMS%\%PROJECTGROUP%</LinkPath></ShortCut>
    <ShortCut ID="S2"><TargetFile>%APPPATH%\readme.txt</TargetFile><Caption>ZylTest-{S}</Caption>
      <LinkPath>%DESKTOP%</LinkPath></ShortCut>
  </ShortCuts>
  <SystemEnvironments><SystemEnvironment ID="V1"><SysEnvVarName>ZYLTEST_{S}</SysEnvVarName>
    <SysEnvVarValue>%APPPATH%\bin</SysEnvVarValue></SystemEnvironment></SystemEnvironments>
  <WriteINIs><WriteINI ID="I1"><IniFileName>%APPPATH%\core.ini</IniFileName><Section>Main</Section>
    <Ident>Home</Ident><Value>%APPPATH%</Value><WritePeriod>1</WritePeriod><DeleteWhenUninstall>1</DeleteWhenUninstall>
  </WriteINI></WriteINIs>
</ALL>)";

const wchar_t kToolsXml[] = LR"(<?xml version="1.0" encoding="utf-8"?>
<ALL>
  <Variables/>
  <ProductInfo>
    <Version>{V}</Version><AppName>Probe Tools {S}</AppName><GUID>{TG}</GUID><AppPath>Tools</AppPath>
    <IsX64>1</IsX64><WriteSingleReg>1</WriteSingleReg><OldVerKey>Software\ZylTest-{S}\Tools</OldVerKey>
  </ProductInfo>
  <Components>
    <Component Caption="Probe Suite">
      <Component Caption="Tools">
        <Description>The tools</Description>
        <IncludeFileGroup>T1</IncludeFileGroup><IncludeRegistry>R2</IncludeRegistry>
      </Component>
      <Component Caption="Runtime">
        <Description>Shared by the maker's products</Description><SharedComponent>1</SharedComponent>
        <IncludeFileGroup>T2</IncludeFileGroup>
      </Component>
    </Component>
  </Components>
  <FileGroups>
    <FileGroup ID="T1"><TargetDir>%APPPATH%</TargetDir></FileGroup>
    <FileGroup ID="T2"><TargetDir>%INSTALLPATH%\Shared</TargetDir><Shared>1</Shared></FileGroup>
  </FileGroups>
  <Registries><Registry ID="R2"><RootKey Name="HKEY_LOCAL_MACHINE"><Key Name="Software"><Key Name="ZylTest-{S}">
    <Key Name="Tools"><Value>Version***string***{V}</Value><Value>Count***DWORD***7</Value></Key>
  </Key></Key></RootKey></Registry></Registries>
</ALL>)";

class InstallRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        suffix = testsupport::UniqueSuffix();
        std::replace(suffix.begin(), suffix.end(), L'-', L'_');
        usageRecords = std::make_unique<testsupport::MarkedUsageRecords>(suffix);
        guid = NewGuidString();
        coreGuid = NewGuidString();
        toolsGuid = NewGuidString();
        group = L"ZylTest-" + suffix;
        installPath = install / L"Probe";
        info = GetProgramFilesX86Path() + L"Velmsoft Installation Information\\" + guid;
        sharedLog = GetProgramFilesX86Path() + L"Velmsoft Installation Information\\SharedComponents.isu";
        startMenu = GetShellFolderPath(CSIDL_COMMON_PROGRAMS, false) + L"\\" + group;
        desktopLink = AddBackslash(GetDesktopPath()) + L"ZylTest-" + suffix + L".lnk";
        // Emptied folders are removed up to the first that holds something.
        WriteBytes(install / L"keep.txt", "the user's");
        WriteProduct(L"1.0.0.0", "version 1.0");
        before = Snapshot();
    }

    void TearDown() override
    {
        // What the uninstaller (not the proxy) removes, and whatever a
        // failed test left.
        undotest::InstalledTraces{suffix, guid, {coreGuid, toolsGuid}, info, startMenu, desktopLink}.Remove();
        ZylRegKey dlls(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS | View32);
        if (dlls.Open(undotest::SharedDllsKey)) {
            for (const std::wstring& name : dlls.GetValueNames())
                if (name.compare(0, install.Path().size(), install.Path()) == 0)
                    RegDeleteValueW(dlls.key, name.c_str());
        }
        RemoveOwnSharedEntries();
        usageRecords.reset();
    }

    // The product folder of one version: the configuration with programs
    // before and after installing that record their arguments, the two
    // packages, the uninstaller and the skin archive.
    void WriteProduct(const std::wstring& version, const std::string& readme, bool damaged = false)
    {
        const std::map<std::wstring, std::wstring> values = {
            {L"{S}", suffix}, {L"{V}", version}, {L"{CG}", coreGuid}, {L"{TG}", toolsGuid}};
        const std::wstring record = Tool(L"RecordArgs.exe");
        const std::string ini = Utf8(L"[Install]\r\nProjectGUID=" + guid +
                                     L"\r\nProjectName=Probe Suite\r\nProjectGroup=" + group +
                                     L"\r\nUninsCaption=Uninstall Probe Suite\r\nDefaultPath=%PROGRAMFILES%\\" + group +
                                     L"\r\nDisplayVersion=" + version + L"\r\nDebug=1\r\nSecondInstallAllChecked=0\r\n"
                                     L"[RunBeforeInstall]\r\nFileName=" + record + L"\r\nParams=" +
                                     (product / L"before.txt") + L" 0\r\nWait=1\r\n"
                                     L"[RunAfterInstall]\r\nFileName=" + record + L"\r\nParams=" +
                                     (product / L"after.txt") + L" 0\r\nWait=1\r\n");
        WriteBytes(product / L"Install.ini", "\xEF\xBB\xBF" + ini);
        WriteBytes(product / L"Files.ini", "[Files]\r\n1=core.zip\r\n2=tools.7z\r\n");
        CopyFileW(Tool(L"7z.dll").c_str(), (product / L"7z.dll").c_str(), FALSE);
        CopyFileW(Tool(L"HandOverProbe.exe").c_str(), (product / L"Uninstall.dat").c_str(), FALSE);
        WriteBytes(product / L"ZylInstallRes.zip", ziptest::BuildZip({ziptest::File("skin.xml", "<Window/>")}));

        ziptest::Entry unicode = ziptest::File(Utf8(L"G1/donn\u00e9es.txt"), "unicode name");
        unicode.flags = 0x800;
        ziptest::Entry readmeEntry = ziptest::File("G1/readme.txt", readme);
        readmeEntry.wrongCrc = damaged;
        WriteBytes(product / L"core.zip",
                   ziptest::BuildZip({ziptest::File("core.xml", Utf8(Replace(kCoreXml, values))), readmeEntry,
                                      ziptest::File("G1/a=b.txt", "equals"), unicode,
                                      ziptest::File("G1/bin/core.dll", std::string(20000, 'c'))}));

        ScratchDir staging;
        CreateDirectoryW((staging / L"T1").c_str(), nullptr);
        CreateDirectoryW((staging / L"T2").c_str(), nullptr);
        WriteBytes(staging / L"tools.xml", Utf8(Replace(kToolsXml, values)));
        WriteBytes(staging / L"T1\\tool.exe", "tool " + readme);
        WriteBytes(staging / L"T2\\runtime.dll", "runtime");
        DeleteFileW((product / L"tools.7z").c_str());
        ASSERT_EQ(0, unixtools::RunShell(staging, "/usr/bin/7zz a -bd -t7z " + unixtools::Quoted(product / L"tools.7z") +
                                                      " tools.xml T1 T2"));
    }

    // Runs the installer's whole sequence in a process of its own; the
    // report's lines come back.
    std::vector<std::wstring> RunInstaller(const std::wstring& forcePath, DWORD& code,
                                           const wchar_t* cancel = nullptr)
    {
        const std::wstring report = temp / L"report.txt";
        DeleteFileW(report.c_str());
        // The run's temporary folder is one of the test's own.
        std::vector<std::pair<std::wstring, std::wstring>> variables = {
            {L"ZYL_PROBE_REPORT", report}, {L"TMP", temp.Path()}, {L"TEMP", temp.Path()}};
        if (cancel)
            variables.emplace_back(L"ZYL_PROBE_CANCEL", cancel);
        const std::wstring arguments = L"/silent -extractPath \"" + product.Path() + L"\\\\\" -forcePath \"" +
                                       forcePath + L"\\\"";
        code = testsupport::WaitForExitCode(StartWithEnvironment(Tool(L"SilentInstallProbe.exe"), arguments, variables),
                                            120000);
        std::vector<std::wstring> lines;
        const std::wstring text = Utf8ToWide(ReadBytes(report));
        std::size_t start = 0;
        for (std::size_t end; (end = text.find(L'\n', start)) != std::wstring::npos; start = end + 1)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }

    // Removes a component through the proxy as a later run would.
    void Remove(const std::wstring& logPath, const std::wstring& treePath, bool shared)
    {
        const std::wstring ident = MakeRealIdent(treePath, true, shared, false);
        EXPECT_EQ(0u, testsupport::RunProgramForExitCode(Tool(L"ProxyRemovalProbe.exe"),
                                                         L"\"" + logPath + L"\" " + guid + L" \"" + ident + L"\""));
    }

    void RemoveAll()
    {
        Remove(ProductLog(), L"Probe Suite>Core>", false);
        Remove(ProductLog(), L"Probe Suite>Tools>", false);
        Remove(sharedLog, L"Probe Suite>Runtime>", true);
    }

    // The run's own temporary folders are removed by a shell that outlives
    // the run: they are gone once it is done.
    bool TemporaryFoldersGone()
    {
        for (DWORD waited = 0; waited < 20000; waited += 100) {
            if (FilesIn(temp.Path(), L"{*}").empty())
                return true;
            Sleep(100);
        }
        for (const std::wstring& name : FilesIn(temp.Path(), L"{*}"))
            ADD_FAILURE() << "left in the temporary folder: " << testing::PrintToString(name) << "\n"
                          << testing::PrintToString(DumpFolder(temp / name));
        return false;
    }

    // A run that ended early: no Uninstall entry, no temporary folders and
    // nothing of the components.
    void ExpectNothingLeft()
    {
        EXPECT_EQ(L"<none>", RegValue(View32, GetUninstallEntryPath(guid), L"DisplayName"));
        EXPECT_TRUE(TemporaryFoldersGone());
        // The checks before installing made the install folder; it is left
        // empty.
        EXPECT_TRUE(RemoveDirectoryW(installPath.c_str()) || !Exists(installPath));
        EXPECT_EQ(before, Snapshot());
    }

    std::wstring ProductLog() const { return info + L"\\" + guid + L".isu"; }

    std::wstring SharedEntry() const { return MakeRealIdent(L"Probe Suite>Runtime>", true, true, false); }

    void RemoveOwnSharedEntries()
    {
        if (!Exists(sharedLog))
            return;
        ZylUninstallIniLog log(sharedLog, false);
        log.RemoveEntry(SharedEntry());
        if (log.IsEmpty()) {
            DeleteFileW(sharedLog.c_str());
            DeleteFileW(ReplaceExtension(sharedLog, L".bak").c_str());
        } else {
            log.Save();
            log.SyncBackup();
        }
    }

    std::vector<std::wstring> NewUsageRecords() const
    {
        std::vector<std::wstring> added;
        for (const auto& record : usageRecords->Read())
            added.push_back(Utf8ToWide(record.second));
        return added;
    }

    // What the installation touches and a removal must give back.
    std::wstring Snapshot() const
    {
        std::wstring text;
        const std::wstring key = L"Software\\ZylTest-" + suffix;
        text += L"[HKLM32]\n" + DumpTree(HKEY_LOCAL_MACHINE, View32, key);
        text += L"[HKLM64]\n" + DumpTree(HKEY_LOCAL_MACHINE, View64, key);
        int kind = 0;
        text += L"[environment]\n" + GetSystemEnvironmentValue(L"ZYLTEST_" + suffix, kind) + L"|" +
                std::to_wstring(kind) + L"\n";
        text += L"[InstallGUID]\n" + RegValue(View32, SharedConstants::InstallGuidKeyPath, coreGuid) + L"|" +
                RegValue(View32, SharedConstants::InstallGuidKeyPath, toolsGuid) + L"\n";
        text += L"[SharedDLLs]\n";
        ZylRegKey dlls(HKEY_LOCAL_MACHINE, KEY_READ | View32);
        if (dlls.OpenForRead(undotest::SharedDllsKey)) {
            for (const std::wstring& name : dlls.GetValueNames())
                if (name.compare(0, install.Path().size(), install.Path()) == 0)
                    text += name + L"\n";
        }
        text += L"[install]\n" + DumpFolder(install.Path());
        text += L"[start menu]\n" + DumpFolder(startMenu);
        text += L"[desktop]\n" + std::to_wstring(Exists(desktopLink)) + L"\n";
        text += L"[shared log]\n";
        if (Exists(sharedLog)) {
            for (const std::wstring& entry : Entries(sharedLog))
                if (entry == SharedEntry())
                    text += entry + L"\n";
        }
        return text;
    }

    ScratchDir product;
    ScratchDir install;
    ScratchDir temp;
    std::wstring suffix;
    std::wstring guid;
    // Records of this run's components, found by the suffix in their names.
    std::unique_ptr<testsupport::MarkedUsageRecords> usageRecords;
    std::wstring coreGuid;
    std::wstring toolsGuid;
    std::wstring group;
    std::wstring installPath;
    std::wstring info;
    std::wstring sharedLog;
    std::wstring startMenu;
    std::wstring desktopLink;
    std::wstring before;
};

const std::wstring kCore = MakeRealIdent(L"Probe Suite>Core>", true, false, false);
const std::wstring kTools = MakeRealIdent(L"Probe Suite>Tools>", true, false, false);

TEST_F(InstallRun, SilentInstallationThenRemovalThroughTheProxy)
{
    DWORD code = 0;
    EXPECT_EQ(std::vector<std::wstring>{L"end completed"}, RunInstaller(installPath, code));
    EXPECT_EQ(0u, code);

    // Files, byte for byte, where each package's product puts them.
    const std::wstring core = installPath + L"\\Core";
    EXPECT_EQ("version 1.0", ReadBytes(core + L"\\readme.txt"));
    EXPECT_EQ("equals", ReadBytes(core + L"\\a=b.txt"));
    EXPECT_EQ("unicode name", ReadBytes(core + L"\\donn\u00e9es.txt"));
    EXPECT_EQ(std::string(20000, 'c'), ReadBytes(core + L"\\bin\\core.dll"));
    EXPECT_EQ("tool version 1.0", ReadBytes(installPath + L"\\Tools\\tool.exe"));
    EXPECT_EQ("runtime", ReadBytes(installPath + L"\\Shared\\runtime.dll"));
    EXPECT_EQ(WideToUtf8(L"[Main]\r\nHome=" + core + L"\\\r\n"), ReadBytes(core + L"\\core.ini"));

    // The information folder: the uninstaller under the product's key, the
    // skin and the logs.
    EXPECT_EQ(ReadBytes(product / L"Uninstall.dat"), ReadBytes(info + L"\\" + guid + L".exe"));
    EXPECT_EQ(ReadBytes(product / L"ZylInstallRes.zip"), ReadBytes(info + L"\\ZylInstallRes.zip"));
    EXPECT_EQ((std::vector<std::wstring>{kCore, kTools}), Entries(ProductLog()));
    EXPECT_EQ(ReadBytes(ProductLog()), ReadBytes(info + L"\\" + guid + L".bak"));
    const std::vector<std::wstring> shared = Entries(sharedLog);
    EXPECT_NE(shared.end(), std::find(shared.begin(), shared.end(), SharedEntry()));

    // The entry in the 32-bit view, with its kinds.
    const std::wstring entry = GetUninstallEntryPath(guid);
    DWORD type = 0;
    EXPECT_EQ(L"Probe Suite", RegValue(View32, entry, L"DisplayName", &type));
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
    EXPECT_EQ(L"\"" + info + L"\\" + guid + L".exe\"", RegValue(View32, entry, L"UninstallString"));
    EXPECT_EQ(installPath + L"\\", RegValue(View32, entry, L"InstallPath"));
    EXPECT_EQ(L"1.0.0.0", RegValue(View32, entry, L"DisplayVersion"));
    EXPECT_EQ(L"ZylInstallRes.zip", RegValue(View32, entry, L"Res"));
    EXPECT_EQ(startMenu + L"\\Uninstall Probe Suite.lnk", RegValue(View32, entry, L"LinkFile"));
    EXPECT_EQ(L"0", RegValue(View32, entry, L"IsInter", &type));
    EXPECT_EQ(static_cast<DWORD>(REG_DWORD), type);
    EXPECT_EQ(L"[" + SharedEntry() + L"]", RegValue(View32, entry, L"SharedComponent"));
    EXPECT_EQ(L"<none>", RegValue(View64, entry, L"DisplayName"));

    // Registry items in their views: the 32-bit product's in the 32-bit
    // view, the 64-bit product's (single view) in the 64-bit one.
    const std::wstring keys = L"Software\\ZylTest-" + suffix;
    EXPECT_EQ(L"1.0.0.0", RegValue(View32, keys + L"\\Core", L"Version"));
    EXPECT_EQ(L"<none>", RegValue(View64, keys + L"\\Core", L"Version"));
    EXPECT_EQ(L"7", RegValue(View64, keys + L"\\Tools", L"Count"));
    EXPECT_EQ(L"<none>", RegValue(View32, keys + L"\\Tools", L"Count"));

    // Shortcuts, the deferred desktop one included, and the environment.
    EXPECT_TRUE(Exists(startMenu + L"\\Probe Readme.lnk"));
    EXPECT_TRUE(Exists(startMenu + L"\\Uninstall Probe Suite.lnk"));
    EXPECT_TRUE(Exists(desktopLink));
    int kind = 0;
    EXPECT_EQ(core + L"\\bin\\;", GetSystemEnvironmentValue(L"ZYLTEST_" + suffix, kind));

    // The log's records, "=" escaped in the data.
    const std::vector<std::wstring> lines = EntryLines(ProductLog(), kCore);
    auto has = [&](const std::wstring& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    EXPECT_TRUE(has(core + L"\\a\x02" L"b.txt=FileCopy2"));
    EXPECT_TRUE(has(core + L"\\donn\u00e9es.txt=FileCopy2"));
    EXPECT_TRUE(has(startMenu + L"\\Probe Readme.lnk=LNK"));
    EXPECT_TRUE(has(desktopLink + L"=LNK"));
    EXPECT_TRUE(has(L"HKEY_LOCAL_MACHINE\x7f" + keys + L"\\Core\x7fVersion\x7fstring\x7f" L"1.0.0.0\x7fREG32=REG"));
    EXPECT_TRUE(has(L"ZYLTEST_" + suffix + L"\x01" + core + L"\\bin\\\x01" L"1=SystemEnvironment"));
    const std::vector<std::wstring> toolLines = EntryLines(ProductLog(), kTools);
    EXPECT_NE(toolLines.end(), std::find(toolLines.begin(), toolLines.end(),
                                         L"HKEY_LOCAL_MACHINE\x7f" + keys + L"\\Tools\x7f" L"Count\x7f" L"DWORD\x7f" L"7\x7fREG64=REG"));

    // The programs before and after installing were told the run is silent.
    EXPECT_EQ((std::vector<std::wstring>{L"0", L"/silent"}), RecordedArguments(product / L"before.txt"));
    EXPECT_EQ((std::vector<std::wstring>{L"0", L"/silent"}), RecordedArguments(product / L"after.txt"));
    EXPECT_TRUE(TemporaryFoldersGone());
    // One usage record per installed component.
    const std::vector<std::wstring> usage = NewUsageRecords();
    EXPECT_EQ(3u, usage.size());
    for (const std::wstring& record : usage)
        EXPECT_NE(std::wstring::npos, record.find(L"\"install_flag\": \"install\""));

    RemoveAll();
    // The uninstaller removes the entry and the information folder; the
    // proxy leaves the rest as it was.
    EXPECT_FALSE(Exists(ProductLog()));
    EXPECT_EQ(std::wstring::npos, RegValue(View32, entry, L"SharedComponent").find(SharedEntry()));
    EXPECT_EQ(before, Snapshot());
}

TEST_F(InstallRun, SecondRunReplacesTheOlderVersionOnTheFixedPath)
{
    DWORD code = 0;
    RunInstaller(installPath, code);
    ASSERT_EQ(0u, code);
    const std::vector<std::wstring> firstCore = EntryLines(ProductLog(), kCore);
    const std::vector<std::wstring> firstTools = EntryLines(ProductLog(), kTools);
    const std::vector<std::wstring> firstShared = EntryLines(sharedLog, SharedEntry());
    const std::size_t usageAfterFirst = NewUsageRecords().size();

    WriteProduct(L"1.1.0.0", "version 1.1");
    const std::wstring elsewhere = install / L"Elsewhere";
    EXPECT_EQ(std::vector<std::wstring>{L"end completed"}, RunInstaller(elsewhere, code));
    EXPECT_EQ(0u, code);

    // The installed path stays; the forced one is not used.
    EXPECT_FALSE(Exists(elsewhere));
    EXPECT_EQ("version 1.1", ReadBytes(installPath + L"\\Core\\readme.txt"));
    EXPECT_EQ("tool version 1.1", ReadBytes(installPath + L"\\Tools\\tool.exe"));
    const std::wstring keys = L"Software\\ZylTest-" + suffix;
    EXPECT_EQ(L"1.1.0.0", RegValue(View32, keys + L"\\Core", L"Version"));
    EXPECT_EQ(L"1.1.0.0", RegValue(View64, keys + L"\\Tools", L"Version"));
    EXPECT_EQ(L"<none>", RegValue(View32, keys + L"\\Tools", L"Version"));
    EXPECT_EQ(L"1.1.0.0", RegValue(View32, GetUninstallEntryPath(guid), L"DisplayVersion"));
    EXPECT_EQ(L"[" + SharedEntry() + L"]", RegValue(View32, GetUninstallEntryPath(guid), L"SharedComponent"));

    // The old version's records went with it: each record is there once.
    auto versioned = [](std::vector<std::wstring> lines) {
        for (std::wstring& line : lines)
            boost::algorithm::replace_all(line, L"1.0.0.0", L"1.1.0.0");
        return lines;
    };
    EXPECT_EQ((std::vector<std::wstring>{kCore, kTools}), Entries(ProductLog()));
    EXPECT_EQ(versioned(firstCore), EntryLines(ProductLog(), kCore));
    EXPECT_EQ(versioned(firstTools), EntryLines(ProductLog(), kTools));
    // The shared component is not in the product's log, so the re-check
    // leaves it out of this run; it stays as the first run installed it.
    EXPECT_EQ(firstShared, EntryLines(sharedLog, SharedEntry()));
    EXPECT_EQ("runtime", ReadBytes(installPath + L"\\Shared\\runtime.dll"));
    // Each replaced version leaves an "uninstall" record, each new one an
    // "install" record.
    const std::vector<std::wstring> usage = NewUsageRecords();
    EXPECT_EQ(usageAfterFirst + 4, usage.size());
    EXPECT_EQ(2, std::count_if(usage.begin(), usage.end(), [](const std::wstring& record) {
                  return record.find(L"\"install_flag\": \"uninstall\"") != std::wstring::npos;
              }));

    RemoveAll();
    EXPECT_EQ(before, Snapshot());
}

// Cancelled while a component is installed: the components of this run go
// again, the run ends with 2 and leaves no Uninstall entry.
TEST_F(InstallRun, CancelWhileInstallingRollsBack)
{
    DWORD code = 0;
    EXPECT_EQ(std::vector<std::wstring>{L"end 2"}, RunInstaller(installPath, code, L"installing"));
    EXPECT_EQ(static_cast<DWORD>(ExitCancelled), code);
    EXPECT_TRUE(Exists(product / L"before.txt"));
    EXPECT_FALSE(Exists(product / L"after.txt"));
    ExpectNothingLeft();
}

// Cancelled while the packages are extracted: nothing is run or installed.
TEST_F(InstallRun, CancelWhileExtractingStopsBeforeTheProgramBeforeInstalling)
{
    DWORD code = 0;
    EXPECT_EQ(std::vector<std::wstring>{L"end 2"}, RunInstaller(installPath, code, L"extracting"));
    EXPECT_EQ(static_cast<DWORD>(ExitCancelled), code);
    EXPECT_FALSE(Exists(product / L"before.txt"));
    ExpectNothingLeft();
}

// A package whose data is damaged cannot be extracted: the run ends with 7
// before anything is installed, and its temporary folder goes.
TEST_F(InstallRun, DamagedPackageEndsWith7)
{
    WriteProduct(L"1.0.0.0", "version 1.0", true);
    DWORD code = 0;
    EXPECT_EQ(std::vector<std::wstring>{L"end 7"}, RunInstaller(installPath, code));
    EXPECT_EQ(static_cast<DWORD>(ExitExtractFailed), code);
    EXPECT_FALSE(Exists(product / L"before.txt"));
    ExpectNothingLeft();
}

// A run killed before its clean-up leaves its temporary folder with its
// mark, which no process holds any more: the next run has it removed. The
// folder of a run that lives (its mark held) and a folder without the mark
// stay.
TEST_F(InstallRun, TheFolderOfAnEndedRunGoesWithTheNextRun)
{
    const std::wstring ended = temp / L"{6A1F0C3E-2B4D-4c5e-8F90-1A2B3C4D5E60}";
    const std::wstring living = temp / L"{6A1F0C3E-2B4D-4c5e-8F90-1A2B3C4D5E61}";
    const std::wstring foreign = temp / L"{6A1F0C3E-2B4D-4c5e-8F90-1A2B3C4D5E62}";
    CreateDirectoryTree(ended + L"\\core\\G1");
    WriteBytes(ended + L"\\ZylInstallRun.mark", "");
    WriteBytes(ended + L"\\core\\G1\\a.txt", "extracted");
    CreateDirectoryTree(living);
    WriteBytes(living + L"\\ZylInstallRun.mark", "");
    UniqueHandle held(CreateFileW((living + L"\\ZylInstallRun.mark").c_str(), GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    CreateDirectoryTree(foreign);
    WriteBytes(foreign + L"\\notes.txt", "someone's");

    WriteProduct(L"1.0.0.0", "version 1.0", true);
    DWORD code = 0;
    RunInstaller(installPath, code);
    EXPECT_EQ(static_cast<DWORD>(ExitExtractFailed), code);
    // Removed by a shell that outlives the run.
    for (DWORD waited = 0; waited < 20000 && Exists(ended); waited += 100)
        Sleep(100);
    EXPECT_FALSE(Exists(ended));
    EXPECT_TRUE(Exists(living + L"\\ZylInstallRun.mark"));
    EXPECT_EQ("someone's", ReadBytes(foreign + L"\\notes.txt"));
    held.Reset();
    testsupport::RemoveTree(living);
    testsupport::RemoveTree(foreign);
    ExpectNothingLeft();
}

} // namespace
