// The uninstaller's side of the shared uninstall proxy: one progress step
// per record handled, the old-version value, its workers, its INI entry
// look-up, question 22 answered with Enter, and a shared component kept
// for another product.
#include "uninstall/ZylUninstallerProxy.h"

#include "common/StringHelpers.h"
#include "common/TextConversion.h"
#include "common/ZylUIMessageProxy.h"
#include "engine/UninstallRecords.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FakeUIController.h"
#include "tests/uninstall/UninstallTestSupport.h"
#include "uninstall/ZylUninstallCmdParse.h"
#include "uninstall/ZylUninstallProgress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace undotest;
using testsupport::Exists;
using testsupport::ReadBytes;
using testsupport::ScratchDir;
using testsupport::WriteBytes;
using uninstalltest::EntryName;
using uninstalltest::Lines;
using uninstalltest::ScratchProduct;

// The suffix that marks a component as 64-bit. The hex escape takes in "7f" and ends at the "x",
// which is no hex digit, so this is one separator character followed by "x64".
const std::wstring X64 = L"\x7fx64";

// Each test writes an entry to a log, builds a proxy for it with Param and runs it. The
// controller, the parser and the progress object are shared by the process, so the constructor
// sets all three to a known state.
class UninstallerProxyTest : public ::testing::Test {
protected:
    UninstallerProxyTest()
    {
        ZylUIMessageProxy::Instance()->SetController(&ui);
        ZylUninstallCmdParse::Instance()->Parse(L"");
        // The total is far above the steps taken here, so the position isn't held back by the end
        // of the range and can be read as a plain count of steps.
        progress->SetTotal(1000, 1);
        progress->SetPosition(0);
    }
    ~UninstallerProxyTest() override { ZylUIMessageProxy::Instance()->SetController(nullptr); }

    UninstallParam Param(const std::wstring& ident) const
    {
        UninstallParam param;
        param.ident = ident;
        param.logPath = logPath;
        param.productKey = product.Key();
        return param;
    }
    // Asks the factory anew on each call, so a check after the removal sees the log as it is then.
    ZylUninstallLog* Log() { return ZylUninstallLogFactory::Instance().GetLog(logPath, false); }

    // The arguments a recorded program received, as AppendArgs wrote them.
    std::string Trace() { return Exists(trace) ? ReadBytes(trace) : std::string(); }
    std::wstring ExecuteRecord(const std::wstring& parameters)
    {
        // The parameters follow the quoted trace path as they are, so a placeholder in them is
        // still unreplaced in the record and has to be filled in when it is undone.
        return MakeExecuteRecordData(testsupport::ProgramDir() + L"\\AppendArgs.exe",
                                     L"\"" + trace + L"\" " + parameters, true, false);
    }

    // Stays first among the members: the log and both paths below are initialized from it, and it
    // is destroyed after them.
    ScratchDir dir;
    ScratchRegistry reg;
    ScratchProduct product;
    FakeUIController ui;
    CapturedLog daily{dir / L"daily.log"};
    std::wstring logPath = dir / L"product.isu";
    std::wstring trace = dir / L"trace.txt";
    std::shared_ptr<ZylUninstallProgress> progress = ZylUninstallProgress::Instance();
};

TEST_F(UninstallerProxyTest, EveryRecordHandledIsOneProgressStep)
{
    const wchar_t s = RecordFieldSeparator;
    // A log line has the form "value=kind", so a file name with "=" in it checks that the line is
    // split at the right one.
    std::vector<std::wstring> files = {dir / L"a.txt", dir / L"b=c.txt"};
    for (const std::wstring& file : files)
        WriteBytes(file, "x");
    // The outer folder is recorded before the inner one. For both to go, the inner one has to be
    // removed first.
    CreateDirectoryW((dir / L"one").c_str(), nullptr);
    CreateDirectoryW((dir / L"one\\two").c_str(), nullptr);
    WriteBytes(dir / L"kept.txt", "not recorded");
    const std::wstring entry = EntryName(L"Tools");
    // Most of these records have nothing to undo: the shortcut, the variable and the registry
    // values don't exist, and the Execute record is short of fields. Each still counts as a step,
    // or the bar would stop short of a total made from the number of lines.
    uninstalltest::WriteEntry(
        logPath, entry,
        {{L"ZylTestNoVar" + std::wstring(1, s) + L"x" + s + L"0", L"SystemEnvironment"},
         {MakeWriteIniRecordData(WriteIniItem()), L"WriteINIs"},
         {L"only two" + std::wstring(1, s) + L"fields", L"Execute"},
         {dir / L"none.lnk", L"LNK"},
         {MakeRegValueRecordData({L"HKEY_CURRENT_USER", HKEY_CURRENT_USER, reg / L"x", L"v", L"string", L"1",
                                  RecordView::Reg32}),
          L"REG"},
         {MakeRegValueRecordData({L"HKEY_CURRENT_USER", HKEY_CURRENT_USER, reg / L"y", L"v", L"string", L"1",
                                  RecordView::Unspecified}),
          L"OldVerREG"},
         {MakeRegKeyRecordData(L"HKEY_CURRENT_USER", reg / L"x", RecordView::Reg32), L"CreateKey"},
         {MakeRegKeyRecordData(L"HKEY_CURRENT_USER", reg / L"y", RecordView::Unspecified), L"OldVerCreateKey"},
         {MakePathRecordData(files[0]), L"FileCopy2"},
         {MakePathRecordData(files[1]), L"FileCopy2"},
         {MakePathRecordData(dir / L"kept.txt"), L"FileCopy0"},
         {MakePathRecordData(dir / L"one"), L"CreateFolder"},
         {MakePathRecordData(dir / L"one\\two"), L"CreateFolder"},
         {L"C:\\main.exe", L"MainApp"},
         {L"Software\\none", L"OldVerKey"}});
    ZylUninstallerProxy proxy(Param(entry));
    proxy.Uninstall(nullptr);
    // Eight record steps, two files and two folders; the file that stays and
    // the named values take none.
    EXPECT_EQ(progress->GetPosition(), 12);
    EXPECT_FALSE(Exists(files[0]));
    EXPECT_FALSE(Exists(files[1]));
    EXPECT_TRUE(Exists(dir / L"kept.txt"));
    EXPECT_FALSE(Exists(dir / L"one"));
    // An undone entry is taken out of the log, and it was the only one.
    EXPECT_TRUE(Log()->IsEmpty());
}

TEST_F(UninstallerProxyTest, TheEntrysVersionStandsForTheOldVersionValue)
{
    const std::wstring entry = EntryName(L"Tools");
    // The version stands behind the program that uses it, so it has to be read before the first
    // record is undone. The recorded old-version key doesn't exist and can't supply the value.
    uninstalltest::WriteEntry(logPath, entry,
                              {{ExecuteRecord(L"v=%OLDVERVALUE%"), L"Execute"},
                               {L"Software\\none", L"OldVerKey"},
                               {UninstallLogValue::Version, L"3.2"}});
    ZylUninstallerProxy proxy(Param(entry));
    proxy.Uninstall(nullptr);
    EXPECT_EQ(Trace(), "v=3.2\n");
}

TEST_F(UninstallerProxyTest, WithoutAVersionTheOldVersionKeysAreRead)
{
    // Two keys, only the second with a "Version", in the 64-bit view.
    SetString(HKEY_LOCAL_MACHINE, View64, reg / L"B", L"Version", L"2.5.1");
    CreateKey(HKEY_LOCAL_MACHINE, View32, reg / L"A");
    const std::wstring entry = EntryName(L"Tools");
    // The keys are parted by ";" and tried in turn: A has no version, so B supplies 2.5.1. The
    // placeholder is in lower case here, as its case doesn't matter.
    uninstalltest::WriteEntry(logPath, entry,
                              {{ExecuteRecord(L"%oldvervalue%"), L"Execute"},
                               {reg / L"A;" + reg / L"B", L"OldVerKey"}});
    ZylUninstallerProxy proxy(Param(entry));
    proxy.Uninstall(nullptr);
    EXPECT_EQ(Trace(), "2.5.1\n");
}

TEST_F(UninstallerProxyTest, TheLastOldVersionRecordIsTakenOutOfTheLines)
{
    // The ident has no log entry. That is no obstacle, since the method works on the lines it is
    // handed.
    ZylUninstallerProxy proxy(Param(L"x"));
    SetString(HKEY_LOCAL_MACHINE, View32, reg / L"First", L"Version", L"1.0");
    SetString(HKEY_LOCAL_MACHINE, View32, reg / L"Last", L"Version", L"9.0");
    std::vector<std::wstring> lines = {reg / L"First=OldVerKey", L"C:\\a=FileCopy2", reg / L"Last=oldverkey",
                                       L"C:\\b=LNK"};
    // Of the two records the last one wins, and its kind is matched without regard to case. Its
    // line alone is taken out; the earlier record stays where it was.
    proxy.ReadOldVersionFromLog(lines);
    EXPECT_EQ(proxy.GetOldVersionValue(), L"9.0");
    EXPECT_EQ(lines, (std::vector<std::wstring>{reg / L"First=OldVerKey", L"C:\\a=FileCopy2", L"C:\\b=LNK"}));

    std::vector<std::wstring> none = {L"C:\\a=FileCopy2"};
    // Without such a record the lines stay as they are and the value found before is kept, not
    // cleared.
    proxy.ReadOldVersionFromLog(none);
    EXPECT_EQ(proxy.GetOldVersionValue(), L"9.0");
    EXPECT_EQ(none.size(), 1u);
}

// The INI log's look-up: the ident itself, and the 64-bit form from the
// alias line keyed by the whole tree path.
TEST_F(UninstallerProxyTest, TheIdentIsTheEntryAndItsTreePathGivesThe64BitForm)
{
    SetString(HKEY_LOCAL_MACHINE, View64, reg / L"Key", L"v", L"1");
    // The record names no view, so the component's own form decides: a 64-bit component deletes
    // the value in the 64-bit view.
    const std::wstring value = MakeRegValueRecordData(
        {L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE, reg / L"Key", L"v", L"string", L"1", RecordView::Unspecified});
    struct Row {
        std::wstring entry;
        std::wstring aliasKey;
        bool x64;
    };
    // The alias may be keyed by the full tree path with or without its closing ">". The path of
    // the parent, "Suite>", is not enough, and without an alias the component counts as 32-bit.
    const std::vector<Row> rows = {
        {EntryName(L"Suite>Tools"), L"Suite>Tools>", true},
        {EntryName(L"Suite>Docs"), L"Suite>Docs", true},
        {EntryName(L"Suite>Help"), L"Suite>", false},
        {EntryName(L"Suite>Plain"), L"", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.entry);
        Lines lines = {{value, L"REG"}};
        if (!row.aliasKey.empty())
            lines.push_back({row.aliasKey, row.entry + X64});
        uninstalltest::WriteEntry(logPath, row.entry, lines);
        // An earlier 64-bit row deletes the value, so each row puts it back before its own run.
        SetString(HKEY_LOCAL_MACHINE, View64, reg / L"Key", L"v", L"1");
        ZylUninstallerProxy proxy(Param(row.entry));
        proxy.Uninstall(nullptr);
        EXPECT_EQ(proxy.IsX64(), row.x64);
        // In the rows that aren't 64-bit the undo works on the other view, so the value placed
        // here survives.
        EXPECT_EQ(ValueExists(HKEY_LOCAL_MACHINE, View64, reg / L"Key", L"v"), !row.x64);
    }
}

// "Tools" is the beginning of "Tools2". A look-up that settled for a similar name would delete a
// file of a component nobody chose.
TEST_F(UninstallerProxyTest, AnIdentWithoutItsEntryUndoesNoOtherComponent)
{
    WriteBytes(dir / L"tools2.txt", "x");
    uninstalltest::WriteEntry(logPath, EntryName(L"Tools2"), {{MakePathRecordData(dir / L"tools2.txt"), L"FileCopy2"}});
    ZylUninstallerProxy proxy(Param(EntryName(L"Tools")));
    proxy.Uninstall(nullptr);
    EXPECT_TRUE(Exists(dir / L"tools2.txt"));
    EXPECT_EQ(Log()->GetEntries(), std::vector<std::wstring>{EntryName(L"Tools2")});
    // The failed look-up leaves a line in the log with the ident it was given, and the run ends
    // without a change.
    EXPECT_NE(daily.Text().find(L"Query Uninstall Log Failed, sRealIdent = " + EntryName(L"Tools")), std::wstring::npos);
}

// A shared file without a count marked DeleteConfirm: the uninstaller's
// boxes answer 6 to Enter, which keeps the file; only OK deletes it.
TEST_F(UninstallerProxyTest, Question22AnsweredWithEnterKeepsTheSharedFile)
{
    struct Row {
        int answer;
        bool deleted;
    };
    for (const Row& row : {Row{6, false}, Row{2, false}, Row{1, true}}) {
        SCOPED_TRACE(row.answer);
        const std::wstring file = dir / L"shared.dll";
        WriteBytes(file, "x");
        // Each answer has its own entry name, so an entry left by one row can't be taken for that
        // of the next.
        const std::wstring entry = EntryName(L"Shared" + std::to_wstring(row.answer));
        uninstalltest::WriteEntry(logPath, entry, {{MakePathRecordData(file), L"FileCopy11"}});
        ui.boxes.clear();
        ui.answer = row.answer;
        ZylUninstallerProxy proxy(Param(entry));
        proxy.Uninstall(nullptr);
        // The question is asked once per file. The test stops if it wasn't, because the next line
        // reads that box.
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].id, 22);
        EXPECT_EQ(Exists(file), !row.deleted);
    }
}

TEST_F(UninstallerProxyTest, ASharedComponentKeptForAnotherProductLosesOnlyThisProductsToken)
{
    WriteBytes(dir / L"runtime.dll", "x");
    const std::wstring entry = EntryName(L"Common>Runtime", 2);
    uninstalltest::WriteEntry(logPath, entry, {{MakePathRecordData(dir / L"runtime.dll"), L"FileCopy3"}});
    // The component stands between two others, so both the cut and the joining of the rest are
    // checked.
    product.SetString(L"SharedComponent", L"[a][" + entry + L"][b]");
    ZylUninstallerProxy proxy(Param(entry));
    // Called in place of Uninstall: it edits the product's list and undoes no record, so the file
    // and the log entry remain for the product that still uses them.
    proxy.ReleaseSharedComponent();
    EXPECT_EQ(product.GetString(L"SharedComponent"), L"[a][b]");
    EXPECT_TRUE(Exists(dir / L"runtime.dll"));
    EXPECT_EQ(Log()->GetEntries(), std::vector<std::wstring>{entry});
}

} // namespace
