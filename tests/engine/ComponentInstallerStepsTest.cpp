// Database engines, executes, the shared-component mark and the MUI cache.
#include "tests/engine/ComponentInstallerFixture.h"

#include "common/ConfigKeys.h"
#include "common/FileHelpers.h"
#include "common/PathHelpers.h"
#include "common/SystemHelpers.h"
#include "config/InstalledProduct.h"
#include "tests/support/CapturedLog.h"

using namespace componenttest;
using testsupport::Exists;
using testsupport::ReadBytes;

namespace {

// Joins the fields of one Execute record in the log. The removal program below is expected as its
// path, its parameters and two flags, with this character between them.
const wchar_t F = L'\x01';

// Puts copies of one probe program where the engines and executes are expected. A copy that runs
// leaves a text file beside itself, so the tests learn from files alone which programs ran and
// with what command line.
class Steps : public ComponentInstallerTest {
protected:
    // A copy of the probe program at the path; it leaves "<path>.txt".
    void Probe(const std::wstring& path)
    {
        // CopyFileW makes no folders, so the parent has to be there first.
        CreateDirectoryTree(GetDirectoryPart(path));
        ASSERT_TRUE(CopyFileW((ProgramDir() + L"\\CommandProbe.exe").c_str(), path.c_str(), FALSE));
    }
    // Tells only that the report exists, not when it was written. A test that runs or copies a
    // program twice has to delete the old report in between.
    bool Ran(const std::wstring& path) { return Exists(path + L".txt"); }
    std::wstring CommandLine(const std::wstring& path)
    {
        // Skips the first eight characters of the report and keeps the rest of its first line:
        // with the line feed at 30, characters 8 to 29 come back. The program must have run,
        // because substr throws on a text shorter than eight characters.
        const std::wstring text = Utf8ToWide(ReadBytes(path + L".txt"));
        return text.substr(8, text.find(L'\n') - 8);
    }
};

// The ID is what a component lists in IncludeDBEngine. The name gives both the program's file,
// such as EngB.exe, and the mark [EngB].
std::wstring Engine(const std::wstring& id, const std::wstring& name)
{
    return L"<DBEngine ID=\"" + id + L"\"><EngineName>" + name + L"</EngineName></DBEngine>";
}

} // namespace

TEST_F(Steps, DatabaseEnginesTable)
{
    // ran[i] belongs to programs[i], so both lists need the same length. recordedBefore is a bare
    // name, while recordedAfter is the whole stored value with its brackets.
    struct Row {
        std::vector<std::wstring> ids;
        std::wstring recordedBefore;
        std::vector<std::wstring> programs;
        std::vector<bool> ran;
        std::wstring recordedAfter;
        bool silent;
        std::vector<std::wstring> boxes;
    };
    // The second and third rows differ only in silent: the missing EngA.exe brings one box in the
    // first of them and none in the other, yet EngB runs and is recorded in both. In the fourth
    // row [Engine] is already stored when Eng has its turn, and a search for the bare name would
    // wrongly find it.
    const Row rows[] = {
        // One already recorded: the next one still runs.
        {{L"A", L"B"}, L"EngA", {L"EngA", L"EngB"}, {false, true}, L"[EngA][EngB]", false, {}},
        // One without its program: the next one still runs.
        {{L"A", L"B"}, L"", {L"EngB"}, {true}, L"[EngB]", false, {L"info 20"}},
        {{L"A", L"B"}, L"", {L"EngB"}, {true}, L"[EngB]", true, {}},
        // Whole names: "Eng" is not "Engine".
        {{L"Long", L"Short"}, L"", {L"Engine", L"Eng"}, {true, true}, L"[Engine][Eng]", false, {}},
        // Listed twice: run once.
        {{L"B", L"B"}, L"", {L"EngB"}, {true}, L"[EngB]", false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.ids[0] + L" " + row.recordedBefore);
        // The marks are kept in the Uninstall entry. Left in place, EngB from one row would count
        // as already recorded in the next and would not run.
        DeleteTree(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, machine.UninstallEntry());
        controller.boxes.clear();
        ZylInstallCmdParse::Instance()->silent = row.silent;
        if (!row.recordedBefore.empty()) {
            AddDBEngineRecord(row.recordedBefore, machine.ProjectGuid());
        }
        ComponentRecord record = MakeRecord();
        record.LogPath = dir / (L"info\\engines" + std::to_wstring(packages) + L".isu");
        record.IncludeDBEngine = row.ids;
        // Each row's package declares all four engines, so what runs depends on the IDs in the
        // record and not on the package.
        LoadPackage(record, L"<DBEngines>" + Engine(L"A", L"EngA") + Engine(L"B", L"EngB") +
                                Engine(L"Long", L"Engine") + Engine(L"Short", L"Eng") + L"</DBEngines>");
        for (const std::wstring& program : row.programs) {
            // Several rows use EngB. A report from an earlier row would make Ran true even if the
            // program did not start this time.
            DeleteFileW((record.DriverPath + program + L".exe.txt").c_str());
            Probe(record.DriverPath + program + L".exe");
        }
        // Has to succeed in the rows without EngA.exe too: a missing engine program does not fail
        // the installation.
        ASSERT_TRUE(Install(record));
        for (std::size_t i = 0; i < row.programs.size(); ++i) {
            EXPECT_EQ(Ran(record.DriverPath + row.programs[i] + L".exe"), row.ran[i]) << row.programs[i];
        }
        // Compares the whole value, so order and repeats count: B listed twice must give [EngB],
        // not [EngB][EngB].
        EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, 0, machine.UninstallEntry(), L"DBEngine"), row.recordedAfter);
        EXPECT_EQ(BoxKinds(), row.boxes);
        if (!row.boxes.empty()) {
            EXPECT_EQ(controller.boxes[0].args, std::vector<std::wstring>{record.DriverPath + L"EngA.exe"});
        }
        // The first row puts EngA.exe in place and the second needs it missing, so no program may
        // outlive its row.
        for (const std::wstring& program : row.programs) {
            DeleteFileW((record.DriverPath + program + L".exe").c_str());
        }
    }
}

TEST_F(Steps, ExecutesRunAtTheirTimeAndUninstallOnesAreRecorded)
{
    ComponentRecord record = MakeRecord();
    record.IncludeExecute = {L"Check", L"Before", L"After", L"Plain", L"Removal", L"Missing"};
    record.UninstallNodeIndex = 2;
    const std::wstring pkg = dir / L"pkg";
    // remove.exe and missing.exe are left out on purpose: the first is only recorded for the
    // removal, the second must be reported as not found.
    for (const wchar_t* name : {L"check.exe", L"before.exe", L"after.exe", L"plain.exe"}) {
        Probe(pkg + L"\\" + name);
    }
    // kinds is raw XML with the flags that set the time of running; empty means none is given. The
    // reports are read straight after the installation, hence Wait is 1 for each program.
    auto execute = [](const std::wstring& id, const std::wstring& file, const std::wstring& params,
                      const std::wstring& kinds) {
        return L"<Execute ID=\"" + id + L"\"><FileName>" + file + L"</FileName><Params>" + params +
               L"</Params><Wait>1</Wait>" + kinds + L"</Execute>";
    };
    LoadPackage(record,
                L"<Executes>" +
                    execute(L"Check", L"check.exe", L"", L"<ExecuteBeforeCheckVersion>1</ExecuteBeforeCheckVersion>") +
                    execute(L"Before", L"%APPPATH%\\before.exe", L"%OLDVERVALUE%", L"<ExecuteBeforeInstall>1</ExecuteBeforeInstall>") +
                    execute(L"After", L"after.exe", L"/v %oldvervalue% /p %PROJECTNAME%",
                            L"<ExecuteAfterInstall>1</ExecuteAfterInstall>") +
                    execute(L"Plain", L"plain.exe", ConfigKeys::TemplateParams, L"") +
                    execute(L"Removal", L"%APPPATH%\\remove.exe", L"/x=1 %OLDVERVALUE%",
                            L"<ExecuteWhenUninstall>1</ExecuteWhenUninstall><ShowWindow>1</ShowWindow>") +
                    execute(L"Missing", L"missing.exe", L"", L"") + L"</Executes>");

    CapturedLog captured(dir / L"log.txt");
    ZylComponentInstaller installer(record);
    installer.oldVersionValue = L"1.9";
    ASSERT_TRUE(installer.shellExecuteByXml(ExecuteKind::BeforeCheckVersion));
    EXPECT_TRUE(Ran(pkg + L"\\check.exe"));
    EXPECT_FALSE(Ran(pkg + L"\\before.exe"));
    // Without this the report of the first run would still be there, and the check after DoInstall
    // could not tell whether the program ran again.
    DeleteFileW((pkg + L"\\check.exe.txt").c_str());
    ASSERT_TRUE(installer.DoInstall(shortcuts));

    // Asked for before the version check only: not again after installing.
    EXPECT_FALSE(Ran(pkg + L"\\check.exe"));
    // Found in the package folder in place of "%APPPATH%\".
    EXPECT_EQ(CommandLine(pkg + L"\\before.exe"), L"\"" + pkg + L"\\before.exe\" 1.9");
    // The placeholder is written in small letters in this entry and is replaced all the same.
    EXPECT_EQ(CommandLine(pkg + L"\\after.exe"), L"\"" + pkg + L"\\after.exe\" /v 1.9 /p Maker Tools");
    // The template text counts as no parameters: only the quoted path and the blank after it
    // remain.
    EXPECT_EQ(CommandLine(pkg + L"\\plain.exe"), L"\"" + pkg + L"\\plain.exe\" ");
    EXPECT_NE(captured.Text().find(L"Execute File is not Exist:" + pkg + L"\\missing.exe"), std::wstring::npos);
    // Parameters of a removal program keep the placeholder for the removal.
    EXPECT_EQ(Records(record, L"Execute"),
              std::vector<std::wstring>{dir / L"App\\remove.exe" + F + L"/x=1 %OLDVERVALUE%" + F + L"1" + F + L"1"});
    EXPECT_EQ(Log(record).GetValue(MakeAliasPath(record, L""), UninstallLogValue::UninstallNodeIndex, L""), L"2");
}

TEST_F(Steps, TheSharedComponentMarkTestsTheWholeToken)
{
    struct Row {
        std::wstring before;
        std::wstring after;
    };
    // The literal is split after \x7f because a hex escape takes in every hex digit that follows:
    // unsplit, the 2 would become part of the character.
    const std::wstring entry = L"[A>\x7f" L"2]";
    // In the second row the stored mark ends like the new one but has "Suite>" after its bracket,
    // so the new mark is added. In the third the very same mark is there, and the value stays as
    // it was.
    const Row rows[] = {
        {L"", entry},
        {L"[Suite>A>\x7f" L"2]", L"[Suite>A>\x7f" L"2]" + entry},
        {L"[B>\x7f" L"0]" + entry, L"[B>\x7f" L"0]" + entry},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.before);
        ZylRegKey reg(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS);
        ASSERT_TRUE(reg.Open(machine.UninstallEntry(), true));
        // Written for the empty row as well, so that the value holds exactly what the row says
        // before the installation.
        reg.SetString(L"SharedComponent", row.before);
        ComponentRecord record = MakeRecord();
        record.LogPath = dir / (L"info\\shared" + std::to_wstring(packages) + L".isu");
        record.TreePath = L"A>";
        record.SharedComponent = true;
        LoadPackage(record, L"");
        ASSERT_TRUE(Install(record));
        EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, 0, machine.UninstallEntry(), L"SharedComponent"), row.after);
    }
}

TEST_F(Steps, TheMuiCacheForgetsTheMainProgram)
{
    OSVERSIONINFOEXW version = {};
    ASSERT_TRUE(GetOsVersion(version));
    ASSERT_GT(version.dwMajorVersion, 5u);
    const std::wstring cache = L"Software\\Classes\\Local Settings\\Software\\Microsoft\\Windows\\Shell\\MuiCache";
    // Value names in the cache begin with the program's full path, so the %APPPATH% in MainApp has
    // to be resolved before they can match.
    const std::wstring mainApp = dir / L"App\\tools.exe";
    ZylRegKey mui(HKEY_CURRENT_USER, KEY_ALL_ACCESS);
    ASSERT_TRUE(mui.Open(cache, true));
    mui.SetString(mainApp + L".FriendlyAppName", L"Tools");
    mui.SetString(mainApp + L".ApplicationCompany", L"Maker");
    mui.SetString(mainApp + L".Other", L"stays");
    ComponentRecord record = MakeRecord();
    record.MainApp = L"%APPPATH%\\tools.exe";
    LoadPackage(record, L"");
    ASSERT_TRUE(Install(record));
    EXPECT_FALSE(mui.ValueExists(mainApp + L".FriendlyAppName"));
    EXPECT_FALSE(mui.ValueExists(mainApp + L".ApplicationCompany"));
    EXPECT_TRUE(mui.ValueExists(mainApp + L".Other"));
    // The cache is the real one of the user running the tests, so the value that was meant to
    // survive is taken out by hand.
    RegDeleteValueW(mui.key, (mainApp + L".Other").c_str());
    EXPECT_EQ(Log(record).GetValue(MakeAliasPath(record, L""), UninstallLogValue::MainApp, L""), mainApp);
}
