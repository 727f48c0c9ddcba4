// DoInstall as a whole: the uninstall-log entry of a package with one item
// of each kind, in both log forms, and the entries of alias components.
#include "tests/engine/ComponentInstallerFixture.h"

#include "common/FileHelpers.h"
#include "common/PathHelpers.h"
#include "common/SystemHelpers.h"
#include "config/ZylUninstallXmlLog.h"
#include "tests/config/SevenZipTestWriter.h"

#include <boost/algorithm/string/replace.hpp>

using namespace componenttest;
using testsupport::Exists;
using testsupport::Fixture;
using testsupport::ReadBytes;

namespace {

// One item of every kind; {S} is the scratch folder, {U} the machine
// scratch's suffix.
const wchar_t kGoldenItems[] = LR"(
<DBEngines><DBEngine ID="D1"><EngineName>ZylEngine</EngineName></DBEngine></DBEngines>
<Executes>
  <Execute ID="E1"><FileName>%APPPATH%\tools.exe</FileName><Params>/remove=all</Params><Wait>1</Wait>
    <ExecuteWhenUninstall>1</ExecuteWhenUninstall></Execute>
  <Execute ID="E2"><FileName>Probe.exe</FileName><Params>/after %OLDVERVALUE%</Params><Wait>1</Wait></Execute>
</Executes>
<FileGroups>
  <FileGroup ID="G1"><TargetDir>%APPPATH%</TargetDir><Shared>1</Shared></FileGroup>
  <FileGroup ID="G2"><TargetDir>%APPPATH%\packed</TargetDir><SelfUnZip>1</SelfUnZip></FileGroup>
</FileGroups>
<Registries><Registry ID="R1"><RootKey Name="HKEY_LOCAL_MACHINE"><Key Name="Software"><Key Name="ZylTest-{U}">
  <Key Name="Tools"><Value>Path***string***%APPPATH%\</Value><Value>Count***DWORD***7</Value></Key>
</Key></Key></RootKey></Registry></Registries>
<Associations><Assocication ID="A1"><ExtName>.zyl{U}</ExtName><DefIcon>%APPPATH%\tools.exe,0</DefIcon>
  <DefShellName>open</DefShellName><NewShellName>open</NewShellName><NewShellDesc>Open with Tools</NewShellDesc>
  <NewShellCommand>"%APPPATH%\tools.exe" "%1"</NewShellCommand><Uninstall>1</Uninstall></Assocication></Associations>
<ShortCuts>
  <ShortCut ID="S1"><TargetFile>%APPPATH%\tools.exe</TargetFile><Caption>Tools</Caption>
    <LinkPath>{S}\Menu\Maker</LinkPath><Params>-start</Params></ShortCut>
  <ShortCut ID="S2"><TargetFile>%APPPATH%\tools.exe</TargetFile><Caption>Tools</Caption>
    <LinkPath>{S}\Desktop</LinkPath></ShortCut>
</ShortCuts>
<WriteINIs><WriteINI ID="I1"><IniFileName>%APPPATH%\cfg\tools.ini</IniFileName><Section>Main</Section>
  <Ident>Home</Ident><Value>%APPPATH%</Value><WritePeriod>1</WritePeriod><DeleteWhenUninstall>1</DeleteWhenUninstall>
</WriteINI></WriteINIs>
<SystemEnvironments><SystemEnvironment ID="V1"><SysEnvVarName>{V}</SysEnvVarName>
  <SysEnvVarValue>%APPPATH%\bin</SysEnvVarValue></SystemEnvironment></SystemEnvironments>
)";

// Both tests of this fixture install the same package and differ only in the log extension passed
// to Prepare. The order is Prepare, Install, comparison of the log, then ExpectMachineState, which
// reads what the installation left in files, registry and environment. Package text and golden
// text go through the same Substitute, so the paths and names expected in the log are the ones the
// package was given.
class GoldenInstall : public ComponentInstallerTest {
protected:
    // Used for the package XML as well as the golden file. The bracketed codes such as <7F> let
    // control characters stand as readable text in the golden file. The passes run one after
    // another over the same string, so text put in by an early pass is searched again by the later
    // ones.
    std::wstring Substitute(std::wstring text) const
    {
        boost::algorithm::replace_all(text, L"{S}", dir.Path());
        boost::algorithm::replace_all(text, L"{U}", machine.suffix);
        boost::algorithm::replace_all(text, L"{V}", machine.Variable());
        boost::algorithm::replace_all(text, L"{G}", machine.ComponentGuid());
        boost::algorithm::replace_all(text, L"<7F>", L"\x7f");
        boost::algorithm::replace_all(text, L"<01>", L"\x01");
        boost::algorithm::replace_all(text, L"<02>", L"\x02");
        return text;
    }

    // The golden entry with its placeholders filled in, CR LF line ends.
    std::wstring GoldenText() const
    {
        std::wstring text = Substitute(Utf8ToWide(ReadBytes(Fixture(L"engine\\fixtures\\component-golden.isu"))));
        // Expects bare LF in the golden file: a line that already ended in CR LF would come out as
        // CR CR LF and the byte-exact comparison would fail.
        boost::algorithm::replace_all(text, L"\n", L"\r\n");
        return text;
    }

    // The golden entry's lines below its name, without the alias line, as
    // the XML form gives them back: its "MainApp" and "GUID" elements give
    // their text first.
    std::vector<std::wstring> GoldenXmlLines() const
    {
        std::vector<std::wstring> lines;
        std::wstring text = GoldenText();
        // Two steps over CR LF skip the entry's name and its alias line. Both lines have to be
        // there, because a failed find gives npos, and npos + 2 wraps round to 1.
        std::size_t at = text.find(L"\r\n") + 2;
        at = text.find(L"\r\n", at) + 2;
        // Relies on the last line ending in CR LF too. Without it, end would be npos and the next
        // start would wrap to 1 instead of passing the end of the text, so the loop would begin
        // again.
        while (at < text.size()) {
            const std::size_t end = text.find(L"\r\n", at);
            std::wstring line = text.substr(at, end - at);
            for (const std::wstring name : {UninstallLogValue::MainApp, UninstallLogValue::Guid}) {
                // The equals sign is part of the comparison, so a longer name that merely starts
                // the same is left alone. A line "MainApp=C:\App\tools.exe" turns into
                // "C:\App\tools.exe=MainApp", and lines of other names pass unchanged.
                if (line.compare(0, name.size() + 1, name + L"=") == 0) {
                    line = line.substr(name.size() + 1) + L"=" + name;
                }
            }
            lines.push_back(line);
            at = end + 2;
        }
        return lines;
    }

    // Fills the record, loads the items and lays out the source files the items need. The Include
    // lists hold the IDs used in kGoldenItems, so a new item there also needs its ID here and its
    // lines in the golden file.
    ComponentRecord Prepare(const std::wstring& logExtension)
    {
        ComponentRecord record = MakeRecord(logExtension);
        record.IsX64 = true;
        record.MainApp = L"%APPPATH%\\tools.exe";
        record.GUID = machine.ComponentGuid();
        record.AppName = L"Maker Tools";
        record.Version = L"2.0.1";
        record.SubProduct = L"Pro";
        record.ModuleName = L"Tools";
        record.ModuleVersion = L"2.0.1.5";
        // Key, value name and data are joined by "***". ExpectMachineState looks for the value
        // "Ver" below "Old" with %APPPATH% expanded.
        record.OldVerRegForUninstall = machine.KeyPath() + L"\\Old***Ver***%APPPATH%";
        record.OldVerKey = machine.KeyPath() + L"\\Old";
        record.UninstallNodeIndex = 3;
        record.IncludeDBEngine = {L"D1"};
        record.IncludeExecute = {L"E1", L"E2"};
        record.IncludeFileGroup = {L"G1", L"G2"};
        record.IncludeRegistry = {L"R1"};
        record.IncludeAssociation = {L"A1"};
        record.IncludeShortCut = {L"S1", L"S2"};
        record.IncludeWriteINI = {L"I1"};
        record.IncludeSystemEnvironment = {L"V1"};
        LoadPackage(record, Substitute(kGoldenItems));

        // One probe program plays two parts under two names: item E2 runs it as Probe.exe and the
        // database engine as ZylEngine.exe. ExpectMachineState tells the runs apart by the text
        // file found beside each copy, named after that copy.
        const std::wstring probe = ProgramDir() + L"\\CommandProbe.exe";
        CreateDirectoryTree(dir / L"pkg\\G1\\sub");
        CreateDirectoryTree(dir / L"pkg\\G2");
        CreateDirectoryTree(dir / L"driver");
        // The equals sign in the file name is deliberate input: log lines use the same character
        // between a name and its kind, so the name has to survive in the log and in the shared
        // count.
        WriteBytes(dir / L"pkg\\G1\\a=b.txt", "shared a");
        WriteBytes(dir / L"pkg\\G1\\sub\\c.txt", "shared c");
        // Folder and archive both carry the group's ID. The path stored inside the archive,
        // docs/readme.txt, is kept below the group's target, which gives
        // App\packed\docs\readme.txt.
        WriteBytes(dir / L"pkg\\G2\\G2.zyl7z", sevenziptest::BuildSingleFile7z("packed", L"docs/readme.txt"));
        CopyFileW(probe.c_str(), (dir / L"pkg\\Probe.exe").c_str(), FALSE);
        CopyFileW(probe.c_str(), (dir / L"driver\\ZylEngine.exe").c_str(), FALSE);
        return record;
    }

    // Holds for both log forms, since the log extension must not change what is installed. A
    // failing ASSERT in here leaves this helper alone and not the calling test, which is why the
    // callers run it last.
    void ExpectMachineState()
    {
        const std::wstring app = dir / L"App";
        // Files, with their shared counts.
        EXPECT_EQ(ReadBytes(app + L"\\a=b.txt"), "shared a");
        EXPECT_EQ(ReadBytes(app + L"\\sub\\c.txt"), "shared c");
        EXPECT_EQ(ReadBytes(app + L"\\packed\\docs\\readme.txt"), "packed");
        // One installation of the shared group G1 gives a count of 1. The count is read in the
        // 32-bit view although the record is marked as 64-bit.
        EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, SharedDllsKey, app + L"\\a=b.txt"), L"dword:1");
        // Registry items in both views, the string without its backslash.
        for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
            EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, view, machine.KeyPath() + L"\\Tools", L"Path"), app);
            EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, view, machine.KeyPath() + L"\\Tools", L"Count"), L"dword:7");
        }
        // An expanded path that names an existing folder ends with a backslash.
        EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, machine.KeyPath() + L"\\Old", L"Ver"), app + L"\\");
        EXPECT_EQ(RegText(HKEY_CLASSES_ROOT, 0, machine.Extension(), L""), machine.ProgId());
        // %APPPATH% is expanded while "%1" stays as it is, because the shell fills that in when a
        // file is opened.
        EXPECT_EQ(RegText(HKEY_CLASSES_ROOT, 0, machine.ProgId() + L"\\shell\\open\\Command", L""),
                  L"\"" + app + L"\\tools.exe\" \"%1\"");
        // The engine ran once and is recorded for the product.
        EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, 0, machine.UninstallEntry(), L"DBEngine"), L"[ZylEngine]");
        EXPECT_TRUE(Exists(dir / L"driver\\ZylEngine.exe.txt"));
        // The program run after installing got the old version.
        EXPECT_NE(Utf8ToWide(ReadBytes(dir / L"pkg\\Probe.exe.txt")).find(L"/after 1.9"), std::wstring::npos);
        // The start-menu shortcut exists, the desktop one waits.
        EXPECT_TRUE(Exists(dir / L"Menu\\Maker\\Tools.lnk"));
        EXPECT_FALSE(Exists(dir / L"Desktop\\Tools.lnk"));
        // Fatal, because the next two lines index the list. S1 and S2 share target and caption, so
        // the link path is what shows that the waiting one is S2.
        ASSERT_EQ(shortcuts.size(), 1u);
        EXPECT_EQ(shortcuts[0].linkPath, dir / L"Desktop\\Tools.lnk");
        EXPECT_EQ(shortcuts[0].target, app + L"\\tools.exe");
        // The package gives %APPPATH% without a backslash, but the folder exists by then, so the
        // written value ends with one.
        EXPECT_EQ(ReadBytes(app + L"\\cfg\\tools.ini"), WideToUtf8(L"[Main]\r\nHome=" + app + L"\\\r\n"));
        int kind = 0;
        // The package's value is %APPPATH%\bin; the semicolon is added when the variable is
        // written. The call needs somewhere to put the kind, which is not checked.
        EXPECT_EQ(GetSystemEnvironmentValue(machine.Variable(), kind), app + L"\\bin;");
        EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, SharedConstants::InstallGuidKeyPath,
                          machine.ComponentGuid()),
                  machine.ProjectGuid());
    }
};

} // namespace

TEST_F(GoldenInstall, WritesTheExpectedIniEntry)
{
    const ComponentRecord record = Prepare(L".isu");
    // The second argument is the old version; it comes out again in E2's parameters, where
    // %OLDVERVALUE% turns into 1.9.
    ASSERT_TRUE(Install(record, L"1.9"));
    EXPECT_TRUE(controller.boxes.empty());
    // Compares the whole file, so an extra entry, a changed order of lines or another line end
    // fails as well.
    EXPECT_EQ(Utf8ToWide(ReadBytes(record.LogPath)), GoldenText());
    // The twin holds the same once the component is done.
    EXPECT_EQ(ReadBytes(ReplaceExtension(record.LogPath, L".bak")), ReadBytes(record.LogPath));
    ExpectMachineState();
}

TEST_F(GoldenInstall, WritesTheSameRecordsInTheXmlForm)
{
    const ComponentRecord record = Prepare(L".xml");
    ASSERT_TRUE(Install(record, L"1.9"));
    const std::wstring entry = MakeAliasPath(record, std::wstring());
    EXPECT_EQ(Log(record).GetEntryLines(entry), GoldenXmlLines());
    // A second log object built from the path shows that the lines can be read back from the file,
    // apart from the log that Log hands out.
    ZylUninstallXmlLog reread(record.LogPath);
    EXPECT_EQ(reread.GetEntryLines(entry), GoldenXmlLines());
    ExpectMachineState();
}

TEST_F(ComponentInstallerTest, AnAliasEntryTakesTheRecordsOfItsComponent)
{
    for (bool x64 : {false, true}) {
        SCOPED_TRACE(x64 ? "64-bit" : "32-bit");
        ComponentRecord record = MakeRecord();
        // A log of its own for each pass, alias0.isu and alias1.isu, keeps the first pass's entry
        // out of the second pass's list.
        record.LogPath = dir / (L"info\\alias" + std::to_wstring(x64) + L".isu");
        record.TreePath = L"Suite>Tools2>";
        record.CompAlias = L"Tools";
        record.IsX64 = x64;
        record.IncludeShortCut = {L"S1"};
        LoadPackage(record, LR"(<ShortCuts><ShortCut ID="S1"><TargetFile>C:\t.exe</TargetFile><Caption>T</Caption>
            <LinkPath>)" + dir.Path() + LR"(\Desktop</LinkPath></ShortCut></ShortCuts>)");
        ASSERT_TRUE(Install(record));
        ZylUninstallLog& log = Log(record);
        // The component's own entry gets no line, so it is never written.
        EXPECT_EQ(log.GetEntries(), (std::vector<std::wstring>{L"Tools>\x7f" L"0"}));
        // The literal is split because a hex escape takes every hex digit that follows: "\x7f0"
        // would be one character. The alias line drops the closing ">" of the tree path, so
        // "Suite>Tools2>" is recorded as "Suite>Tools2", and the 64-bit marker follows it in the
        // second pass.
        EXPECT_EQ(log.GetEntryLines(L"Tools>\x7f" L"0"),
                  (std::vector<std::wstring>{L"Tools=Suite>Tools2" + (x64 ? GetX64Marker() : std::wstring()),
                                             dir / L"Desktop\\T.lnk=LNK"}));
    }
}

TEST_F(ComponentInstallerTest, AnXmlLogGetsNoAliasLines)
{
    ComponentRecord record = MakeRecord(L".xml");
    record.CompAlias = L"Tools";
    record.IncludeShortCut = {L"S1"};
    LoadPackage(record, LR"(<ShortCuts><ShortCut ID="S1"><TargetFile>C:\t.exe</TargetFile><Caption>T</Caption>
        <LinkPath>)" + dir.Path() + LR"(\Desktop</LinkPath></ShortCut></ShortCuts>)");
    ASSERT_TRUE(Install(record));
    // The alias is set just as in the test above, yet the shortcut is the one record left.
    EXPECT_EQ(Lines(record), (std::vector<std::wstring>{dir / L"Desktop\\T.lnk=LNK"}));
}

TEST_F(ComponentInstallerTest, TheNodeIndexIsWrittenWithoutExecutes)
{
    ComponentRecord record = MakeRecord();
    record.UninstallNodeIndex = 3;
    LoadPackage(record, L"");
    ASSERT_TRUE(Install(record));
    // The empty default makes a missing value differ from the expected "3". The package has no
    // items at all, so nothing but the record itself can bring the value into the log.
    EXPECT_EQ(Log(record).GetValue(MakeAliasPath(record, L""), UninstallLogValue::UninstallNodeIndex, L""), L"3");
}
