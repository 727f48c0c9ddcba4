// The whole round trip as a maker's customer lives it: a product made here
// is installed silently by the real Install.exe, the uninstaller it
// deployed removes it quietly and then itself, and the machine is compared
// with a snapshot taken before (tests/install/MachineSnapshot.h). Nothing
// may differ but the lines the allow-list below names, each with the
// reason it may stay.
//
// The product: files with "=" and non-ASCII names, registry values in both
// views, an association, start-menu and desktop shortcuts, an entry added
// to a machine variable that held two, an INI value in a folder made for
// it, a program run at removal that records its arguments, a hidden child
// component, and a shared component whose shared file another
// installation had counted once already.
#include "common/GuidHelpers.h"
#include "common/PathHelpers.h"
#include "common/StringHelpers.h"
#include "common/SharedConstants.h"
#include "common/SystemHelpers.h"
#include "common/TextConversion.h"
#include "common/ZylRegKey.h"
#include "config/ZylUninstallIniLog.h"
#include "config/ZylUninstallXmlLog.h"
#include "engine/UninstallRecords.h"
#include "install/ZylInstallProcessWnd.h"
#include "tests/config/ZipTestWriter.h"
#include "tests/engine/UndoTestSupport.h"
#include "tests/install/MachineSnapshot.h"
#include "tests/install/RoundTripAllowList.h"
#include "tests/install/ToolsPackage.h"
#include "tests/support/MarkedUsageRecords.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowDriver.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <map>
#include <memory>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

namespace {

using roundtriptest::Lines;
using testsupport::Exists;
using testsupport::ReadBytes;
using testsupport::WriteBytes;
using undotest::View32;
using undotest::View64;

const bool kOwnTemp = (testsupport::UseOwnTemporaryFolder(), true);

// {ROOT} root caption, {S} the product's suffix, {CG} the package GUID,
// {SHARED} the shared folder's name, {P} the program run at removal, {T}
// its trace file, {D} the non-ASCII file name.
const wchar_t kCoreXml[] = LR"(<?xml version="1.0" encoding="utf-8"?>
<ALL>
  <Variables><SUITE>{ROOT}</SUITE></Variables>
  <ProductInfo>
    <Version>1.0.0.0</Version><AppName>Round Core {S}</AppName><GUID>{CG}</GUID><AppPath>Core</AppPath>
    <OldVerKey>Software\ZylTest-{S}\Core</OldVerKey>
  </ProductInfo>
  <Components>
    <Component Caption="SUITE">
      <Component Caption="Program">
        <Description>The program</Description><Needed>1</Needed>
        <MainApp>%APPPATH%\core.exe</MainApp>
        <IncludeFileGroup>G1</IncludeFileGroup>
        <IncludeRegistry>R1</IncludeRegistry>
        <IncludeShortCut>S1</IncludeShortCut><IncludeShortCut>S2</IncludeShortCut>
        <IncludeSystemEnvironment>V1</IncludeSystemEnvironment>
        <IncludeAssociation>A1</IncludeAssociation>
        <IncludeWriteINI>I1</IncludeWriteINI>
        <IncludeExecute>E1</IncludeExecute>
        <Component Caption="Helper">
          <Description>A helper the user never sees</Description><Visible>0</Visible>
          <IncludeFileGroup>H1</IncludeFileGroup>
        </Component>
      </Component>
      <Component Caption="Runtime">
        <Description>The runtime of every product of the suite</Description><SharedComponent>1</SharedComponent>
        <IncludeFileGroup>SH</IncludeFileGroup>
      </Component>
    </Component>
  </Components>
  <FileGroups>
    <FileGroup ID="G1"><TargetDir>%APPPATH%</TargetDir></FileGroup>
    <FileGroup ID="H1"><TargetDir>%APPPATH%\helper</TargetDir></FileGroup>
    <FileGroup ID="SH"><TargetDir>%COMMONFILES%\{SHARED}</TargetDir><Shared>1</Shared></FileGroup>
  </FileGroups>
  <Registries><Registry ID="R1"><RootKey Name="HKEY_LOCAL_MACHINE"><Key Name="Software"><Key Name="ZylTest-{S}">
    <Key Name="Core"><Value>Version***string***1.0.0.0</Value><Value>Home=Path***string***%APPPATH%</Value>
      <Value>Runs***DWORD***3</Value></Key>
  </Key></Key></RootKey></Registry></Registries>
  <Associations><Assocication ID="A1"><ExtName>.zyl{S}</ExtName><ExtDesc>Round document</ExtDesc>
    <DefIcon>%APPPATH%\core.exe,0</DefIcon><DefShellName>open</DefShellName><NewShellName>open</NewShellName>
    <NewShellDesc>Open</NewShellDesc><NewShellCommand>"%APPPATH%\core.exe" "%1"</NewShellCommand>
    <Uninstall>1</Uninstall></Assocication></Associations>
  <ShortCuts>
    <ShortCut ID="S1"><TargetFile>%APPPATH%\core.exe</TargetFile><Caption>Round Core</Caption>
      <StartIn>%APPPATH%</StartIn><LinkPath>%STARTMENUPROGRAMS%\%PROJECTGROUP%</LinkPath></ShortCut>
    <ShortCut ID="S2"><TargetFile>%APPPATH%\core.exe</TargetFile><Caption>ZylTest-{S}</Caption>
      <LinkPath>%DESKTOP%</LinkPath></ShortCut>
  </ShortCuts>
  <SystemEnvironments><SystemEnvironment ID="V1"><SysEnvVarName>ZYLTEST_{S}</SysEnvVarName>
    <SysEnvVarValue>%APPPATH%\bin</SysEnvVarValue></SystemEnvironment></SystemEnvironments>
  <WriteINIs><WriteINI ID="I1"><IniFileName>%APPPATH%\conf\settings.ini</IniFileName><Section>Main</Section>
    <Ident>Home</Ident><Value>%APPPATH%\{D}</Value><WritePeriod>1</WritePeriod>
    <DeleteWhenUninstall>1</DeleteWhenUninstall></WriteINI></WriteINIs>
  <Executes><Execute ID="E1"><FileName>{P}</FileName><Params>"{T}" removed a=b</Params><Wait>1</Wait>
    <ExecuteWhenUninstall>1</ExecuteWhenUninstall></Execute></Executes>
</ALL>)";

struct Variant {
    const char* name;
    // The international edition: XML logs, "Quarrin Installation Information".
    bool international = false;
    // "IniUTF8": logs and INI values in UTF-8.
    bool utf8 = false;
    // The install path, given on the command line, holds a blank, "%" and
    // a non-ASCII letter.
    bool oddPath = false;
    // A second product with the same shared component is installed first
    // and removed last.
    bool partner = false;
    // The uninstaller runs as "unins000.exe" and is told the key by "/-g".
    bool unins000 = false;
};

void PrintTo(const Variant& variant, std::ostream* os)
{
    *os << variant.name;
}

// The suite's shared component: its tree's root caption, and its file as
// another, older installation left it, counted once in SharedDLLs. The
// file, its count and the component's entry in the shared-components logs
// go when the object goes.
class SharedRuntime {
public:
    SharedRuntime()
        : root_(L"ZylTest Suite " + testsupport::UniqueSuffix()),
          folderName_(L"ZylTest-runtime-" + testsupport::UniqueSuffix()),
          folder_(AddBackslash(GetCommonFilesPath()) + folderName_), file_(folder_ + L"\\runtime=1.dll")
    {
        CreateDirectoryTree(folder_);
        WriteBytes(file_, Bytes());
        counts_.Set(file_, 1);
    }
    ~SharedRuntime()
    {
        DeleteFileW(file_.c_str());
        RemoveDirectoryW(folder_.c_str());
        for (const bool international : {false, true}) {
            const std::wstring path = LogPath(international);
            if (!Exists(path))
                continue;
            std::unique_ptr<ZylUninstallLog> log = OpenLog(international);
            log->RemoveEntry(Entry());
            if (log->IsEmpty()) {
                DeleteFileW(path.c_str());
                DeleteFileW(ReplaceExtension(path, L".bak").c_str());
                RemoveDirectoryW(GetDirectoryPart(path).c_str());
            } else {
                log->Save();
                log->SyncBackup();
            }
        }
    }

    static std::string Bytes() { return "the suite's runtime"; }
    const std::wstring& Root() const { return root_; }
    const std::wstring& FolderName() const { return folderName_; }
    const std::wstring& File() const { return file_; }

    // Whether the shared-components log of the edition still holds the
    // component's entry with the record of its file.
    bool Logged(bool international) const
    {
        if (!Exists(LogPath(international)))
            return false;
        return !OpenLog(international)->GetValue(Entry(), MakePathRecordData(file_), std::wstring()).empty();
    }

private:
    std::wstring Entry() const { return MakeRealIdent(root_ + L">Runtime>", true, true, false); }
    static std::wstring LogPath(bool international)
    {
        return GetProgramFilesX86Path() + (international ? L"Quarrin Installation Information\\SharedComponents.xml"
                                                         : L"Velmsoft Installation Information\\SharedComponents.isu");
    }
    static std::unique_ptr<ZylUninstallLog> OpenLog(bool international)
    {
        if (international)
            return std::make_unique<ZylUninstallXmlLog>(LogPath(true));
        return std::make_unique<ZylUninstallIniLog>(LogPath(false), false);
    }

    std::wstring root_;
    std::wstring folderName_;
    std::wstring folder_;
    std::wstring file_;
    undotest::SharedDllCounts counts_;
};

// One product: its folder with the installer, the skin, the uninstaller,
// the settings and two packages (a 32-bit one with the program, its hidden
// helper and the shared runtime, a 64-bit one with the tools); installed
// and removed by the real programs. Whatever a failed run left of it goes
// with the object.
class RoundTripProduct {
public:
    RoundTripProduct(const Variant& variant, const SharedRuntime& runtime)
        : variant_(variant), suffix_(Suffix()), key_(NewGuidString()), coreGuid_(NewGuidString()),
          toolsGuid_(NewGuidString()), records_(suffix_)
    {
        const bool wide = variant.utf8 || variant.international;
        name_ = (wide ? L"Zyl 往返 " : L"Zyl Round ") + suffix_;
        group_ = L"ZylTest-" + suffix_ + (wide ? L" 程序" : L"");
        nonAscii_ = wide ? L"数据 é.txt" : L"données é.txt";
        installPath_ = GetProgramFilesX86Path() + (variant.oddPath ? L"Zyl Round 100% é " : L"ZylTest-") + suffix_;
        info_ = GetProgramFilesX86Path() +
                (variant.international ? L"Quarrin Installation Information\\" : L"Velmsoft Installation Information\\") +
                key_;
        startMenu_ = GetShellFolderPath(CSIDL_COMMON_PROGRAMS, false) + L"\\" + group_;
        desktopLink_ = AddBackslash(GetDesktopPath()) + L"ZylTest-" + suffix_ + L".lnk";
        values_ = {{L"{ROOT}", runtime.Root()},
                   {L"{TOOLS}", L"Tools"},
                   {L"{X}", L""},
                   {L"{S}", suffix_},
                   {L"{CG}", coreGuid_},
                   {L"{TG}", toolsGuid_},
                   {L"{SHARED}", runtime.FolderName()},
                   {L"{P}", testsupport::ProgramDir() + L"\\AppendArgs.exe"},
                   {L"{T}", Trace()},
                   {L"{D}", nonAscii_}};
        Write();
    }
    ~RoundTripProduct()
    {
        undotest::InstalledTraces{suffix_, key_, {coreGuid_, toolsGuid_}, info_, startMenu_, desktopLink_}.Remove();
        componenttest::DeleteTree(HKEY_CLASSES_ROOT, 0, L".zyl" + suffix_);
        componenttest::DeleteValue(HKEY_CURRENT_USER, 0, kInstallProgressKey, key_);
        componenttest::DeleteValue(HKEY_CLASSES_ROOT, 0, L"VelmInstallLanguage", key_);
        testsupport::RemoveTree(installPath_);
    }
    RoundTripProduct(const RoundTripProduct&) = delete;
    RoundTripProduct& operator=(const RoundTripProduct&) = delete;

    // The machine as the product finds it: its variable holds two entries.
    void Prepare() const
    {
        ZylRegKey environment(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS);
        ASSERT_TRUE(environment.Open(SharedConstants::EnvironmentKeyPath));
        environment.SetExpandString(Variable(), L"%SystemRoot%\\zylone;C:\\zyltwo");
    }

    void Install() const
    {
        std::wstring arguments = L"/silent";
        if (variant_.oddPath)
            arguments += L" /forcePath \"" + installPath_ + L"\"";
        EXPECT_EQ(0u, testsupport::WaitForExitCode(testsupport::StartProgram(product_ / L"Install.exe", arguments),
                                                   60000));
    }

    // What the installation must have made: the round trip proves nothing
    // of what was never installed.
    void ExpectInstalled(const SharedRuntime& runtime, int sharedCount) const
    {
        const std::wstring core = installPath_ + L"\\Core\\";
        for (const std::wstring& file : {core + L"core.exe", core + L"a=b.txt", core + nonAscii_,
                                         core + L"data\\x=y.dat", core + L"helper\\helper.txt",
                                         core + L"conf\\settings.ini", installPath_ + L"\\Tools\\tool.exe"})
            EXPECT_TRUE(Exists(file)) << WideToUtf8(file);
        const std::wstring keys = L"Software\\ZylTest-" + suffix_;
        EXPECT_EQ(L"1.0.0.0", undotest::GetString(HKEY_LOCAL_MACHINE, View32, keys + L"\\Core", L"Version"));
        EXPECT_TRUE(undotest::ValueExists(HKEY_LOCAL_MACHINE, View64, keys + L"\\Tools", L"Count"));
        EXPECT_FALSE(undotest::ValueExists(HKEY_LOCAL_MACHINE, View32, keys + L"\\Tools", L"Count"));
        EXPECT_TRUE(undotest::KeyExists(HKEY_CLASSES_ROOT, 0, L".zyl" + suffix_));
        EXPECT_TRUE(Exists(startMenu_ + L"\\Round Core.lnk"));
        EXPECT_TRUE(Exists(desktopLink_));
        int kind = 0;
        EXPECT_EQ(core + L"bin;%SystemRoot%\\zylone;C:\\zyltwo",
                  GetSystemEnvironmentValue(Variable(), kind));
        EXPECT_EQ(sharedCount, undotest::SharedDllCounts::Get(runtime.File()));
        EXPECT_TRUE(Exists(Uninstaller()));
    }

    // The deployed uninstaller, started quietly; it ends with 0 and then
    // removes itself and its folder.
    void Remove() const
    {
        std::wstring program = Uninstaller();
        std::wstring arguments = L"/quiet";
        if (variant_.unins000) {
            program = info_ + L"\\unins000.exe";
            ASSERT_TRUE(CopyFileW(Uninstaller().c_str(), program.c_str(), FALSE));
            arguments += L" /-g " + key_;
        }
        EXPECT_EQ(0u, testsupport::WaitForExitCode(testsupport::StartProgram(program, arguments), 60000));
        EXPECT_TRUE(testsupport::WaitUntil([&] { return !Exists(info_); }, 20000)) << "the uninstaller stayed";
        EXPECT_EQ("removed|a=b\n", Exists(Trace()) ? ReadBytes(Trace()) : std::string("<not run>"));
        DeleteFileW(Trace().c_str());
    }

    // The variable the product adds to, removed at the end.
    std::wstring Variable() const { return L"ZYLTEST_" + suffix_; }

private:
    static std::wstring Suffix()
    {
        std::wstring suffix = testsupport::UniqueSuffix();
        std::replace(suffix.begin(), suffix.end(), L'-', L'_');
        return suffix;
    }

    std::wstring Uninstaller() const { return info_ + L"\\" + key_ + L".exe"; }
    std::wstring Trace() const { return work_ / L"removal.txt"; }

    void Write() const
    {
        const std::wstring bin = testsupport::ProgramDir() + L"\\";
        for (const wchar_t* file : {L"Install.exe", L"ZylInstallRes.zip", L"Uninstall.dat"})
            CopyFileW((bin + file).c_str(), (product_ / file).c_str(), FALSE);
        std::wstring ini = L"[Install]\r\nProjectGUID=" + key_ + L"\r\nProjectName=" + name_ + L"\r\nProjectGroup=" +
                           group_ + L"\r\nUninsCaption=Uninstall " + name_ +
                           L"\r\nDisplayVersion=1.0.0\r\nDebug=1\r\nDefaultApply=1\r\n";
        // The odd path comes from the command line only.
        if (!variant_.oddPath)
            ini += L"DefaultPath=" + installPath_ + L"\r\n";
        if (variant_.international)
            ini += L"IsInter=1\r\nLanguage=EN\r\n";
        if (variant_.utf8)
            ini += L"IniUTF8=1\r\n";
        WriteBytes(product_ / L"Install.ini", "\xEF\xBB\xBF" + WideToUtf8(ini));
        WriteBytes(product_ / L"Files.ini", "[Files]\r\n1=core.zip\r\n2=tools.zip\r\n");
        WriteBytes(product_ / L"License.rtf", "{\\rtf1\\ansi Use it.\\par}");

        ziptest::Entry nonAscii = ziptest::File(WideToUtf8(L"G1/" + nonAscii_), "non-ASCII");
        nonAscii.flags = 0x0800;
        WriteBytes(product_ / L"core.zip",
                   ziptest::BuildZip({ziptest::File("core.xml", WideToUtf8(installtest::FillTemplate(kCoreXml, values_))),
                                      ziptest::File("G1/core.exe", "the program"), ziptest::File("G1/a=b.txt", "a=b"),
                                      nonAscii, ziptest::File("G1/data/x=y.dat", "data"),
                                      ziptest::File("H1/helper.txt", "helper"),
                                      ziptest::File("SH/runtime=1.dll", SharedRuntime::Bytes())}));
        WriteBytes(product_ / L"tools.zip",
                   ziptest::BuildZip({ziptest::File("tools.xml", WideToUtf8(installtest::FillTemplate(installtest::kToolsXml, values_))),
                                      ziptest::File("T1/tool.exe", "the tool")}));
    }

    Variant variant_;
    std::wstring suffix_;
    std::wstring key_;
    std::wstring coreGuid_;
    std::wstring toolsGuid_;
    testsupport::MarkedUsageRecords records_;
    testsupport::ScratchDir product_;
    testsupport::ScratchDir work_;
    std::wstring name_;
    std::wstring group_;
    std::wstring nonAscii_;
    std::wstring installPath_;
    std::wstring info_;
    std::wstring startMenu_;
    std::wstring desktopLink_;
    std::map<std::wstring, std::wstring> values_;
};

class MachineRoundTrip : public ::testing::TestWithParam<Variant> {
protected:
    // The differences between the snapshots that the allow-list does not
    // explain, one per line.
    static std::string Unexplained(const Lines& before, const Lines& after, bool partner)
    {
        std::string text;
        for (const std::wstring& line : roundtriptest::Unexplained(roundtriptest::Differences(before, after), partner))
            text += WideToUtf8(line) + "\n";
        return text;
    }
};

TEST_P(MachineRoundTrip, LeavesTheMachineAsItWas)
{
    const Variant& variant = GetParam();
    SharedRuntime runtime;
    std::unique_ptr<RoundTripProduct> partner;
    if (variant.partner)
        partner = std::make_unique<RoundTripProduct>(variant, runtime);
    RoundTripProduct product(variant, runtime);
    product.Prepare();
    if (partner)
        partner->Prepare();
    ASSERT_FALSE(HasFailure());

    const Lines before = roundtriptest::TakeSnapshot();
    Lines withPartner = before;
    if (partner) {
        partner->Install();
        partner->ExpectInstalled(runtime, 2);
        withPartner = roundtriptest::TakeSnapshot();
    }
    product.Install();
    product.ExpectInstalled(runtime, 2);
    ASSERT_FALSE(HasFailure());
    product.Remove();
    EXPECT_EQ("", Unexplained(withPartner, roundtriptest::TakeSnapshot(), partner != nullptr));
    if (partner) {
        // The partner's component still works: its file is there, counted
        // for it, and recorded for its removal.
        EXPECT_EQ(SharedRuntime::Bytes(), ReadBytes(runtime.File()));
        EXPECT_EQ(2, undotest::SharedDllCounts::Get(runtime.File()));
        EXPECT_TRUE(runtime.Logged(variant.international));
        partner->Remove();
        EXPECT_EQ("", Unexplained(before, roundtriptest::TakeSnapshot(), false));
    }
    EXPECT_EQ(1, undotest::SharedDllCounts::Get(runtime.File()));
    EXPECT_FALSE(runtime.Logged(variant.international));
}

INSTANTIATE_TEST_SUITE_P(Variants, MachineRoundTrip,
                         ::testing::Values(Variant{"Plain"}, Variant{"International", true},
                                           Variant{"IniUtf8", false, true},
                                           Variant{"PathWithBlankPercentAndNonAscii", false, false, true},
                                           Variant{"TwoProductsShareAComponent", false, false, false, true},
                                           Variant{"Unins000WithTheKeyOption", false, false, false, false, true}),
                         [](const ::testing::TestParamInfo<Variant>& info) { return std::string(info.param.name); });

} // namespace
