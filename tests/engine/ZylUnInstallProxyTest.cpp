/*
 * Drives the uninstall proxy against a real scratch registry, scratch files and hand-written
 * uninstall logs, then checks what is left behind. A typical test writes entries into a log,
 * builds an UninstallParam that names one of them, runs Uninstall and compares files, registry
 * views and the daily log text with the expected state. Two tables call single decision methods of
 * the proxy directly instead, with the data they need prepared by hand. A proxy subclass records
 * the calls made to the overridable steps, while the fixture supplies the scratch directory, the
 * product's registry entry and a scripted message box. The fixture installs that message box
 * before a test and takes it away again afterwards, so proxies must be used inside the test body.
 */
#include "engine/ZylUnInstallProxy.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/ConfigKeys.h"
#include "common/FileHelpers.h"
#include "common/PathHelpers.h"
#include "common/SharedConstants.h"
#include "common/StringHelpers.h"
#include "common/SystemHelpers.h"
#include "common/TextConversion.h"
#include "common/ZylRegKey.h"
#include "common/ZylUIMessageProxy.h"
#include "config/ZylUninstallLog.h"
#include "engine/UndoSteps.h"
#include "engine/UninstallRecords.h"
#include "tests/engine/UndoTestSupport.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FakeUIController.h"
#include "tests/support/MarkedUsageRecords.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace undotest;
using testsupport::Exists;
using testsupport::ReadBytes;
using testsupport::ScratchDir;
using testsupport::UniqueSuffix;
using testsupport::WriteBytes;
using Lines = std::vector<std::pair<std::wstring, std::wstring>>;

// Separates the fields of registry records and of left-over key lines where the tests spell them
// out by hand.
const std::wstring kX = L"\x7f";

// Builds the full entry name under which a component of this product is stored in the log. Tests
// often write with this name but uninstall with the bare tree path, such as "Tools>", so the
// proxy's lookup is exercised too. Tests of shared components call MakeRealIdent themselves with
// the third argument true.
std::wstring Entry(const std::wstring& treePath)
{
    return MakeRealIdent(treePath, true, false, false);
}

// The helper program appends one line per run to the file named by its first argument and joins
// the other arguments with "|". The arguments "second 2.9" therefore leave the line "second|2.9",
// which makes both the order and the splitting of parameters visible.
std::wstring AppendArgsProgram()
{
    return testsupport::ProgramDir() + L"\\AppendArgs.exe";
}

// The product's Uninstall entry (32-bit view), removed from both views.
class ProductEntry {
public:
    // The unique suffix gives each object a key of its own, so an entry left by another run cannot
    // influence the result.
    ProductEntry() : key_(L"{ZylTest-" + UniqueSuffix() + L"}") {}
    ~ProductEntry()
    {
        DeleteTree(HKEY_LOCAL_MACHINE, View32, Path());
        DeleteTree(HKEY_LOCAL_MACHINE, View64, Path());
    }
    // A copy would hold the same key name, and its destructor would delete the entry while the
    // first object still uses it.
    ProductEntry(const ProductEntry&) = delete;
    ProductEntry& operator=(const ProductEntry&) = delete;
    const std::wstring& Key() const { return key_; }
    std::wstring Path() const { return SharedConstants::UninstallKeyPath + key_; }
    void Set(const std::wstring& name, const std::wstring& value) const
    {
        SetString(HKEY_LOCAL_MACHINE, View32, Path(), name, value);
    }
    std::wstring Get(const std::wstring& name) const { return GetString(HKEY_LOCAL_MACHINE, View32, Path(), name); }

private:
    std::wstring key_;
};

// A proxy whose uninstaller-side steps record what they were asked; the
// installer's defaults run underneath unless a test says otherwise.
class RecordingProxy : public ZylUnInstallProxy {
public:
    using ZylUnInstallProxy::ZylUnInstallProxy;

    // Counts calls of OnRecordHandled, including those for records that turn out to be damaged.
    int recordsHandled = 0;
    // One string per waited program, in start order, as "program|parameters|show command".
    std::vector<std::wstring> started;
    // Set to false to record a start without launching anything, as the test with the installer
    // package needs.
    bool runPrograms = true;
    // Copy of the lines handed over before the first undo, so later changes to the proxy's own
    // list do not show here.
    std::vector<std::wstring> linesBeforeUndo;

    // Needed when DeleteEmptyRegKey is called directly, because the list otherwise comes in
    // through the argument of Uninstall. The proxy keeps the bare pointer, so the vector must
    // outlive its use.
    void UseLeftOverList(std::vector<std::wstring>* list) { leftOverKeys = list; }

protected:
    void BeforeUndo(const std::wstring& entry, std::vector<std::wstring>& lines) override
    {
        linesBeforeUndo = lines;
    }
    void OnRecordHandled() override { ++recordsHandled; }
    void RunWaitedProgram(const std::wstring& program, const std::wstring& parameters, int show) override
    {
        // Recorded before the program runs, so the call is noted even when the start itself is
        // suppressed or fails.
        started.push_back(program + L"|" + parameters + L"|" + std::to_wstring(show));
        if (runPrograms) {
            ZylUnInstallProxy::RunWaitedProgram(program, parameters, show);
        }
    }
};

// Member order matters: the daily log is created inside the scratch directory, so the directory
// has to be constructed before it and is destroyed after it. The log path is set in SetUp because
// it needs both the directory and the product key.
class UnInstallProxyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZylUIMessageProxy::Instance()->SetController(&ui);
        // The log file carries the product key as its name, which ties it to the product's
        // Uninstall entry.
        logPath = dir / (product.Key() + L".isu");
    }
    // The controller is a member of the fixture, so the global proxy must drop its pointer before
    // the fixture is destroyed.
    void TearDown() override { ZylUIMessageProxy::Instance()->SetController(nullptr); }

    // Fills in just what an uninstall needs to find its log and product. Silent mode, the alias,
    // the other components and the old version keep their defaults until a test sets them.
    UninstallParam Param(const std::wstring& ident) const
    {
        UninstallParam param;
        param.ident = ident;
        param.logPath = logPath;
        param.productKey = product.Key();
        return param;
    }
    // Asks the factory by path, so tests look at the entries through the same access point that
    // they use for other log files; the caller does not delete the result.
    ZylUninstallLog* Log() { return ZylUninstallLogFactory::Instance().GetLog(logPath, false); }

    ScratchDir dir;
    ScratchRegistry reg;
    ProductEntry product;
    FakeUIController ui;
    CapturedLog daily{dir / L"daily.log"};
    std::wstring logPath;
};

// ---- DeleteEmptyRegKey

TEST_F(UnInstallProxyTest, DeleteEmptyRegKeyTable)
{
    struct Row {
        const wchar_t* title;
        bool create;
        const wchar_t* valueName; // nullptr: no value
        const wchar_t* valueText;
        bool subKey;
        bool x64;
        // Whether the call removes the key. This stays false for the missing key, where there is
        // nothing to remove.
        bool deleted;
        // Whether the path must turn up in the left-over list, which is the case for a key that
        // exists but still has content.
        bool reported;
    };
    // An empty default value does not count as content, but a default value with text does, and so
    // does a named value even if its text is empty. The missing key is neither deleted nor
    // reported.
    const Row rows[] = {
        {L"empty key", true, nullptr, nullptr, false, false, true, false},
        {L"only an empty default value", true, L"", L"", false, false, true, false},
        {L"a default value with text", true, L"", L"x", false, false, false, true},
        {L"a named value", true, L"v", L"", false, false, false, true},
        {L"a subkey", true, nullptr, nullptr, true, true, false, true},
        {L"missing key", false, nullptr, nullptr, false, false, false, false},
    };
    std::vector<std::wstring> leftOver;
    RecordingProxy proxy(Param(L"x"));
    proxy.UseLeftOverList(&leftOver);
    int index = 0;
    for (const Row& row : rows) {
        // Each row gets its own key (k0, k1 and so on), so content left by one row cannot make the
        // next one look occupied.
        const std::wstring path = reg / (L"k" + std::to_wstring(index++));
        const REGSAM view = row.x64 ? View64 : View32;
        if (row.create) {
            CreateKey(HKEY_LOCAL_MACHINE, view, path);
        }
        if (row.valueName) {
            SetString(HKEY_LOCAL_MACHINE, view, path, row.valueName, row.valueText);
        }
        if (row.subKey) {
            CreateKey(HKEY_LOCAL_MACHINE, view, path + L"\\child");
        }
        // The list is shared by the rows and the proxy only appends to it, so it is emptied before
        // each call.
        leftOver.clear();
        // The view flag has to match the view in which the row's key was created, otherwise the
        // call would look at a different key.
        ZylRegKey key(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS | view);
        proxy.DeleteEmptyRegKey(L"HKEY_LOCAL_MACHINE", key, path, row.x64);
        // The key survives only if it was created and the row does not expect its deletion; for
        // the missing key this gives false as well.
        EXPECT_EQ(row.create && !row.deleted, KeyExists(HKEY_LOCAL_MACHINE, view, path)) << row.title;
        std::vector<std::wstring> expected;
        if (row.reported) {
            // A left-over line holds root and path, plus a third field for the 64-bit view. The
            // subkey row expects HKEY_LOCAL_MACHINE, its path and REG64, while the 32-bit rows end
            // after the path.
            expected.push_back(L"HKEY_LOCAL_MACHINE" + kX + path + (row.x64 ? kX + L"REG64" : L""));
        }
        EXPECT_EQ(expected, leftOver) << row.title;
    }
}

TEST_F(UnInstallProxyTest, DeleteEmptyRegKeyWithoutAListKeepsQuiet)
{
    const std::wstring path = reg / L"full";
    SetString(HKEY_LOCAL_MACHINE, View32, path, L"v", L"1");
    // No list is attached to this proxy, so an occupied key has nowhere to be reported and must
    // simply stay.
    ZylUnInstallProxy proxy(Param(L"x"));
    ZylRegKey key(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS);
    proxy.DeleteEmptyRegKey(L"HKEY_LOCAL_MACHINE", key, path, false);
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, View32, path));
}

// ---- DecideSharedFile

TEST_F(UnInstallProxyTest, DecideSharedFileTable)
{
    struct Row {
        const wchar_t* title;
        int countBefore; // -1: no count
        bool confirm;
        bool silent;
        // What the fake message box returns: 1 stands for OK and 2 for Cancel. In rows that expect
        // no box the value must have no effect.
        int answer;
        // Whether the file must be added to the list of files to delete.
        bool collected;
        // The reference count after the call; -1 means that the count value no longer exists.
        int countAfter;
        bool asked;
    };
    // A count decides on its own: 2 drops to 1 and the file stays, 1 is removed and the file is
    // collected without a question, even with Cancel prepared as the answer. Without a count the
    // file is kept unless the caller wants a confirmation, the run is not silent and the user
    // agrees.
    const Row rows[] = {
        {L"count 2 stays", 2, false, false, 1, false, 1, false},
        {L"count 1 goes", 1, false, false, 1, true, -1, false},
        {L"count 1 goes, confirm not asked", 1, true, false, 2, true, -1, false},
        {L"no count, no confirm", -1, false, false, 1, false, -1, false},
        {L"no count, confirmed", -1, true, false, 1, true, -1, true},
        {L"no count, cancelled", -1, true, false, 2, false, -1, true},
        {L"no count, silent", -1, true, true, 1, false, -1, false},
    };
    SharedDllCounts counts;
    int index = 0;
    for (const Row& row : rows) {
        const std::wstring file = dir / (L"shared" + std::to_wstring(index++) + L".dll");
        WriteBytes(file, "dll");
        counts.Track(file);
        // Rows with -1 leave the file without a count, which is a different case from a count of
        // zero.
        if (row.countBefore >= 0) {
            counts.Set(file, static_cast<DWORD>(row.countBefore));
        }
        UninstallParam param = Param(L"x");
        param.silent = row.silent;
        ZylUnInstallProxy proxy(param);
        // The controller belongs to the fixture and lives through the whole loop, so boxes of
        // earlier rows would be counted again.
        ui.boxes.clear();
        ui.answer = row.answer;
        std::vector<std::wstring> files;
        ZylRegKey sharedDlls(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS);
        OpenSharedDlls(sharedDlls);
        SharedDllCountReader reader;
        proxy.DecideSharedFile(sharedDlls, reader, file, files, row.confirm);
        EXPECT_EQ(row.collected ? std::vector<std::wstring>{file} : std::vector<std::wstring>{}, files) << row.title;
        EXPECT_EQ(row.countAfter, SharedDllCounts::Get(file)) << row.title;
        // This has to be an ASSERT, because the first box is read right below and would not exist
        // if the count were wrong.
        ASSERT_EQ(row.asked ? 1u : 0u, ui.boxes.size()) << row.title;
        if (row.asked) {
            EXPECT_EQ(22, ui.boxes[0].id);
            EXPECT_EQ(std::vector<std::wstring>{file}, ui.boxes[0].args);
        }
        EXPECT_TRUE(FileExists(file)) << "deciding deletes nothing: " << row.title;
    }
}

// ---- one component's entry

TEST_F(UnInstallProxyTest, RecordsOfAKindAreUndoneFromTheLastAndProgramsSeeTheirArguments)
{
    const std::wstring trace = dir / L"trace.txt";
    const std::wstring program = AppendArgsProgram();
    const std::wstring entry = Entry(L"Tools>");
    WriteEntry(logPath, entry,
               {{MakeExecuteRecordData(program, L"\"" + trace + L"\" first a=b", true, false), L"Execute"},
                {MakeExecuteRecordData(program, L"\"" + trace + L"\" second %oldvervalue%", true, true),
                 L"Execute"},
                {UninstallLogValue::Version, L"3.1"}});

    UninstallParam param = Param(L"Tools>");
    // Replaces %oldvervalue% in the second record's parameters, so "second %oldvervalue%" is
    // started as "second 2.9".
    param.oldVersionValue = L"2.9";
    param.silent = true;
    RecordingProxy proxy(param);
    proxy.Uninstall(nullptr);

    // The record written second ran first. Both are waited for, so the trace is complete and in a
    // fixed order as soon as Uninstall returns.
    EXPECT_EQ("second|2.9\nfirst|a=b\n", ReadBytes(trace));
    ASSERT_EQ(2u, proxy.started.size());
    EXPECT_EQ(program + L"|\"" + trace + L"\" second 2.9|0", proxy.started[0]) << "silent: hidden";
    // The version line is information about the entry and not something to undo, so two of the
    // three lines are counted.
    EXPECT_EQ(2, proxy.recordsHandled);
    EXPECT_FALSE(Exists(logPath)) << "the last entry took the log with it";
}

TEST_F(UnInstallProxyTest, AProgramNotWaitedForIsStartedToo)
{
    const std::wstring trace = dir / L"trace.txt";
    WriteEntry(logPath, Entry(L"Tools>"),
               {{MakeExecuteRecordData(AppendArgsProgram(), L"\"" + trace + L"\" started", false, false),
                 L"Execute"}});
    RecordingProxy proxy(Param(L"Tools>"));
    proxy.Uninstall(nullptr);
    // A program that is not waited for bypasses RunWaitedProgram, so the recorder sees nothing and
    // the trace file is the only evidence of the start.
    EXPECT_TRUE(proxy.started.empty());
    // The program runs on its own after Uninstall has returned, so the test polls for up to 500
    // times 20 ms, about ten seconds. The check for an empty file covers the moment between
    // creating the file and writing to it.
    for (int i = 0; i < 500 && (!Exists(trace) || ReadBytes(trace).empty()); ++i) {
        Sleep(20);
    }
    EXPECT_EQ("started\n", ReadBytes(trace));
}

TEST_F(UnInstallProxyTest, AWindowsInstallerPackageIsRemovedWithItsInstaller)
{
    // The upper-case extension checks that the package is recognised regardless of case, and the
    // space in the name checks that the path is quoted.
    const std::wstring package = dir / L"Tool Setup.MSI";
    WriteEntry(logPath, Entry(L"Tools>"), {{MakeExecuteRecordData(package, L"ignored", true, true), L"Execute"}});
    RecordingProxy proxy(Param(L"Tools>"));
    // Keeps msiexec from really being launched on a package that does not exist.
    proxy.runPrograms = false;
    proxy.Uninstall(nullptr);
    ASSERT_EQ(1u, proxy.started.size());
    // The recorded parameters "ignored" are dropped in favour of the installer's own removal
    // switches. The run is not silent, so the window is shown (5) instead of hidden (0).
    EXPECT_EQ(GetSystemPath() + L"msiexec.exe|/x \"" + package + L"\" /qb|5", proxy.started[0]);
}

TEST_F(UnInstallProxyTest, AShortcutGoesWithItsEmptiedFolderAndItsTargetNeverRuns)
{
    const std::wstring trace = dir / L"trace.txt";
    // The equals signs in the folder and link names must survive the log's key=value lines,
    // otherwise the undo would look for a different path.
    const std::wstring folder = dir / L"Menu\\Velm=Tools";
    const std::wstring link = folder + L"\\Run=me.lnk";
    ASSERT_TRUE(CreateLink(AppendArgsProgram(), link, L"", L"\"" + trace + L"\" started", L"", L""));
    ASSERT_TRUE(Exists(link));
    // Keeps the parent folder occupied, so removing emptied folders has to stop at "Velm=Tools".
    WriteBytes(dir / L"Menu\\kept.txt", "x");
    WriteEntry(logPath, Entry(L"Tools>"), {{MakePathRecordData(link), L"LNK"}});
    RecordingProxy proxy(Param(L"Tools>"));
    proxy.Uninstall(nullptr);
    EXPECT_FALSE(Exists(link));
    EXPECT_FALSE(Exists(folder));
    EXPECT_TRUE(Exists(dir / L"Menu\\kept.txt"));
    EXPECT_EQ(1, proxy.recordsHandled);
    // A wrongly started target would run on its own, so it gets a second to write its trace before
    // the check.
    Sleep(1000);
    EXPECT_FALSE(Exists(trace)) << "unpinning from the taskbar must not open the shortcut";
}

TEST_F(UnInstallProxyTest, ADamagedRecordIsSkippedAndTheRestUndone)
{
    const std::wstring path = reg / L"k";
    SetString(HKEY_LOCAL_MACHINE, View32, path, L"v", L"1");
    SetString(HKEY_LOCAL_MACHINE, View32, path, L"w", L"1");
    // The first five records are damaged in different ways: no value name, an empty key path, a
    // key path of a lone backslash, too few fields for a program and a single field for an
    // environment variable. The last one is sound and must still be undone.
    WriteEntry(logPath, Entry(L"Tools>"),
               {{L"HKEY_LOCAL_MACHINE" + kX + path, L"REG"},
                {L"HKEY_LOCAL_MACHINE" + kX + L"" + kX + L"w", L"REG"},
                {L"HKEY_LOCAL_MACHINE" + kX + L"\\", L"CreateKey"},
                {L"a" + std::wstring(1, RecordFieldSeparator) + L"b", L"Execute"},
                {L"PATH", L"SystemEnvironment"},
                {MakeRegLineRecordData(L"HKEY_LOCAL_MACHINE" + kX + path + kX + L"v" + kX + L"string" + kX + L"1",
                                       RecordView::Reg32),
                 L"REG"}});
    RecordingProxy proxy(Param(L"Tools>"));
    proxy.Uninstall(nullptr);

    EXPECT_FALSE(ValueExists(HKEY_LOCAL_MACHINE, View32, path, L"v"));
    // The damaged record names the value w but no key, so nothing may be deleted on the strength
    // of the value name alone.
    EXPECT_TRUE(ValueExists(HKEY_LOCAL_MACHINE, View32, path, L"w"));
    // A key record whose path is just a backslash must not be taken as an order to clear the root.
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, View32, L"Software"));
    // Damaged records count as handled too: three REG, one CreateKey, one Execute and one
    // SystemEnvironment make six.
    EXPECT_EQ(6, proxy.recordsHandled);
    const std::wstring text = daily.Text();
    EXPECT_NE(std::wstring::npos, text.find(L"Damaged uninstall record skipped: REG"));
    EXPECT_NE(std::wstring::npos, text.find(L"Damaged uninstall record skipped: CreateKey"));
    EXPECT_NE(std::wstring::npos, text.find(L"Damaged uninstall record skipped: SystemEnvironment"));
    EXPECT_NE(std::wstring::npos, text.find(L"Uninstall Execute Param Error"));
    EXPECT_FALSE(Exists(logPath));
}

TEST_F(UnInstallProxyTest, TheOtherComponentsGoFirstInTheirOrder)
{
    for (const wchar_t* name : {L"A>", L"B>", L"C>", L"Tools>"}) {
        // Each entry gets a line of its own, since the INI form does not keep an empty section.
        WriteEntry(logPath, Entry(name), {{UninstallLogValue::MainApp, name}});
    }
    UninstallParam param = Param(Entry(L"Tools>"));
    // Semicolons separate the components, and the empty item between the two of them must be
    // skipped. The list names B before A although the log holds A first, so the expected order can
    // only come from the list.
    param.otherUninstall = Entry(L"B>") + L";;" + Entry(L"A>");
    ZylUnInstallProxy proxy(param);
    proxy.Uninstall(nullptr);

    // C was neither named in the list nor the component itself, so it remains as the single entry.
    EXPECT_EQ(std::vector<std::wstring>{Entry(L"C>")}, Log()->GetEntries());
    const std::wstring text = daily.Text();
    const std::size_t b = text.find(L"DoUninstallComponent begin:" + Entry(L"B>"));
    const std::size_t a = text.find(L"DoUninstallComponent begin:" + Entry(L"A>"));
    const std::size_t own = text.find(L"DoUninstallComponent begin:" + Entry(L"Tools>"));
    // A text that is not found gives the largest possible position. Once the component's own
    // position is known to be real, the two comparisons below also prove that the other two texts
    // were found.
    ASSERT_NE(std::wstring::npos, own);
    EXPECT_LT(b, a);
    EXPECT_LT(a, own);
}

TEST_F(UnInstallProxyTest, TheTemplateTextNamesNoOtherComponent)
{
    for (const wchar_t* name : {L"A>", L"Tools>"}) {
        WriteEntry(logPath, Entry(name), {{UninstallLogValue::MainApp, name}});
    }
    UninstallParam param = Param(Entry(L"Tools>"));
    // This fixed text stands for "nothing configured", so it must not be treated as a list and A
    // must stay.
    param.otherUninstall = ConfigKeys::TemplateOtherUnInstall;
    ZylUnInstallProxy proxy(param);
    proxy.Uninstall(nullptr);
    EXPECT_EQ(std::vector<std::wstring>{Entry(L"A>")}, Log()->GetEntries());
}

TEST_F(UnInstallProxyTest, OtherComponentsAreLookedUpWithoutTheAlias)
{
    // The entry that the alias leads to: its alias line names "Suite".
    WriteEntry(logPath, Entry(L"Alias>"), {{L"Alias", L"Suite"}});
    // No entry has this name, so the component can only be found through the alias "Suite", which
    // leads to the entry written above.
    UninstallParam param = Param(L"Missing>");
    param.otherUninstall = L"Other>";
    param.compAlias = L"Suite";
    ZylUnInstallProxy proxy(param);
    proxy.Uninstall(nullptr);

    EXPECT_TRUE(Log()->IsEmpty());
    // Were the alias used for the other component as well, "Other>" would lead to the same entry
    // and this failure would not be logged.
    EXPECT_NE(std::wstring::npos, daily.Text().find(L"Query Uninstall Log Failed, sRealIdent = Other>"));
}

TEST_F(UnInstallProxyTest, AnUnknownIdentLeavesTheLogAlone)
{
    WriteEntry(logPath, Entry(L"Tools>"), {{UninstallLogValue::MainApp, L"x"}});
    // The raw bytes are compared later, so even a rewrite of the log with the same entries but
    // another layout would be noticed.
    const std::string before = ReadBytes(logPath);
    ZylUnInstallProxy proxy(Param(L"Nothing>"));
    proxy.Uninstall(nullptr);
    EXPECT_EQ(before, ReadBytes(logPath));
    const std::wstring text = daily.Text();
    EXPECT_NE(std::wstring::npos, text.find(L"Query Uninstall Log Failed, sRealIdent = Nothing>"));
    // An ident that is not found must end the run before the lines of any entry are read.
    EXPECT_EQ(std::wstring::npos, text.find(L"readSectionKeyValue Finished"));

    // An empty ident is refused earlier than an unknown one and has a message of its own. The
    // daily log is read again below because the earlier copy was taken before this run.
    ZylUnInstallProxy empty(Param(L""));
    empty.Uninstall(nullptr);
    EXPECT_NE(std::wstring::npos, daily.Text().find(L"GetRealIdent is Empty"));
    EXPECT_EQ(before, ReadBytes(logPath));
}

TEST_F(UnInstallProxyTest, AnEntryWithoutLinesIsStillRemoved)
{
    // The XML form keeps an "Entry" without children (the INI form drops an
    // empty section when it reads the file).
    const std::wstring xmlPath = dir / (product.Key() + L".xml");
    WriteEntry(xmlPath, Entry(L"Tools>"), {});
    // A second entry keeps the log from becoming empty; otherwise the whole file would be deleted
    // and the saved content could not be checked.
    WriteEntry(xmlPath, Entry(L"Other>"), {{UninstallLogValue::MainApp, L"x"}});
    UninstallParam param = Param(Entry(L"Tools>"));
    param.logPath = xmlPath;
    ZylUnInstallProxy proxy(param);
    proxy.Uninstall(nullptr);
    ZylUninstallLog* log = ZylUninstallLogFactory::Instance().GetLog(xmlPath, false);
    EXPECT_EQ(std::vector<std::wstring>{Entry(L"Other>")}, log->GetEntries());
    EXPECT_EQ(std::string::npos, ReadBytes(xmlPath).find("Tools")) << "the log was saved";
}

TEST_F(UnInstallProxyTest, TheLastEntryTakesTheLogItsTwinAndTheProductShortcut)
{
    const std::wstring links = dir / L"Start Menu\\Velm";
    const std::wstring link = links + L"\\Uninstall Velm.lnk";
    ASSERT_TRUE(CreateDirectoryTree(links));
    WriteBytes(link, "lnk");
    // The proxy learns the shortcut's path from this value of the product's Uninstall entry, not
    // from a record in the log.
    product.Set(SharedConstants::ValueLinkFile, link);
    WriteEntry(logPath, Entry(L"A>"), {{UninstallLogValue::MainApp, L"a"}});
    WriteEntry(logPath, Entry(L"B>"), {{UninstallLogValue::MainApp, L"b"}});
    // Creates the ".bak" twin beside the log. The check after it makes sure that the later absence
    // of the twin really is the result of the uninstall.
    Log()->SyncBackup();
    ASSERT_TRUE(Exists(ReplaceExtension(logPath, L".bak")));

    ZylUnInstallProxy first(Param(Entry(L"A>")));
    first.Uninstall(nullptr);
    EXPECT_TRUE(Exists(logPath));
    EXPECT_TRUE(Exists(link)) << "the product still has a component";

    ZylUnInstallProxy last(Param(Entry(L"B>")));
    last.Uninstall(nullptr);
    EXPECT_FALSE(Exists(logPath));
    EXPECT_FALSE(Exists(ReplaceExtension(logPath, L".bak")));
    EXPECT_FALSE(Exists(link));
    EXPECT_FALSE(Exists(links)) << "its emptied folder goes too";
}

TEST_F(UnInstallProxyTest, AnEmptiedSharedComponentsLogKeepsTheProductShortcut)
{
    const std::wstring link = dir / L"Uninstall Velm.lnk";
    WriteBytes(link, "lnk");
    product.Set(SharedConstants::ValueLinkFile, link);
    const std::wstring sharedLog = dir / L"SharedComponents.isu";
    WriteEntry(sharedLog, MakeRealIdent(L"Common>", true, true, false), {{UninstallLogValue::MainApp, L"c"}});
    UninstallParam param = Param(MakeRealIdent(L"Common>", true, true, false));
    // The log is now the one for shared components, while the product key still leads to an entry
    // with a link. Emptying this log says nothing about the product itself, so its shortcut must
    // stay.
    param.logPath = sharedLog;
    ZylUnInstallProxy proxy(param);
    proxy.Uninstall(nullptr);
    EXPECT_FALSE(Exists(sharedLog));
    EXPECT_TRUE(Exists(link));
}

TEST_F(UnInstallProxyTest, ALinkFileThatIsNoShortcutIsLeftAlone)
{
    const std::wstring file = dir / L"notes.txt";
    WriteBytes(file, "user's");
    // The value points at an ordinary text file. Uninstalling the last entry would normally delete
    // what the value names, but a file without the shortcut extension must be kept.
    product.Set(SharedConstants::ValueLinkFile, file);
    WriteEntry(logPath, Entry(L"A>"), {{UninstallLogValue::MainApp, L"a"}});
    ZylUnInstallProxy proxy(Param(Entry(L"A>")));
    proxy.Uninstall(nullptr);
    EXPECT_FALSE(Exists(logPath));
    EXPECT_EQ("user's", ReadBytes(file));
}

TEST_F(UnInstallProxyTest, OnlyTheEntrysTokenLeavesSharedComponent)
{
    const std::wstring a = MakeRealIdent(L"A>", true, true, false);
    const std::wstring b = MakeRealIdent(L"B>", true, true, false);
    const std::wstring c = MakeRealIdent(L"C>", true, true, false);
    // The value is a row of bracketed entry names without separators. Taking B out of the middle
    // of [A][B][C] must give [A][C] with both neighbours intact.
    product.Set(L"SharedComponent", L"[" + a + L"][" + b + L"][" + c + L"]");
    for (const std::wstring& name : {a, b, c}) {
        WriteEntry(logPath, name, {{UninstallLogValue::MainApp, L"m"}});
    }
    ZylUnInstallProxy removeB(Param(b));
    removeB.Uninstall(nullptr);
    EXPECT_EQ(L"[" + a + L"][" + c + L"]", product.Get(L"SharedComponent"));

    // D is stored in the non-shared form and has no token in the value, so removing it must leave
    // the text unchanged.
    WriteEntry(logPath, Entry(L"D>"), {{UninstallLogValue::MainApp, L"m"}});
    ZylUnInstallProxy removeD(Param(Entry(L"D>")));
    removeD.Uninstall(nullptr);
    EXPECT_EQ(L"[" + a + L"][" + c + L"]", product.Get(L"SharedComponent"));
}

TEST_F(UnInstallProxyTest, TheInstallGuidValueGoesTheKeyStays)
{
    const std::wstring guid = L"{ZylTest-" + UniqueSuffix() + L"}";
    SetString(HKEY_LOCAL_MACHINE, View32, SharedConstants::InstallGuidKeyPath, guid, L"1");
    // This name begins with the GUID that is removed, so it would be lost if values were matched
    // by prefix.
    SetString(HKEY_LOCAL_MACHINE, View32, SharedConstants::InstallGuidKeyPath, guid + L"-other", L"1");
    WriteEntry(logPath, Entry(L"A>"), {{UninstallLogValue::Guid, guid}});
    // An empty GUID names no value, so undoing this entry must not touch the key or the values of
    // others.
    WriteEntry(logPath, Entry(L"B>"), {{UninstallLogValue::Guid, L""}});
    ZylUnInstallProxy a(Param(Entry(L"A>")));
    a.Uninstall(nullptr);
    ZylUnInstallProxy b(Param(Entry(L"B>")));
    b.Uninstall(nullptr);
    EXPECT_FALSE(ValueExists(HKEY_LOCAL_MACHINE, View32, SharedConstants::InstallGuidKeyPath, guid));
    EXPECT_TRUE(ValueExists(HKEY_LOCAL_MACHINE, View32, SharedConstants::InstallGuidKeyPath, guid + L"-other"));
    // The surviving value lies in a key shared with other products, so the test removes just this
    // value and leaves the key. The handle has to use the 32-bit view, where the value was
    // written.
    ZylRegKey key(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS | KEY_WOW64_32KEY);
    ASSERT_TRUE(key.Open(SharedConstants::InstallGuidKeyPath, false));
    RegDeleteValueW(key.key, (guid + L"-other").c_str());
}

TEST_F(UnInstallProxyTest, AUsageRecordForEachRemovedEntryWithNameAndVersion)
{
    testsupport::MarkedUsageRecords records;
    // Written into both entries as the sub-product, so the records of this test can be told from
    // others on the machine.
    const std::wstring& marker = records.Marker();
    // The 64-bit form of the component: its alias line carries the marker.
    WriteEntry(logPath, Entry(L"Alias>"),
               {{L"Alias", L"Tools" + GetX64Marker()},
                {UninstallLogValue::AppName, L"Velm"},
                {UninstallLogValue::Version, L"3.1"},
                {UninstallLogValue::SubProduct, marker},
                {UninstallLogValue::ModuleVersion, L"3.1.4"}});
    // Has a name but no version, so its removal must not produce a usage record.
    WriteEntry(logPath, Entry(L"Other>"), {{UninstallLogValue::AppName, L"Velm"}, {UninstallLogValue::SubProduct, marker}});
    // The plain ident matches the alias line with the 64-bit marker, which is what turns the proxy
    // to 64-bit.
    UninstallParam param = Param(L"Tools>");
    param.otherUninstall = Entry(L"Other>");
    param.silent = true;
    ZylUnInstallProxy proxy(param);
    proxy.Uninstall(nullptr);
    EXPECT_TRUE(proxy.IsX64());

    std::vector<std::string> mine;
    for (const auto& record : records.Read()) {
        mine.push_back(record.second);
    }
    // Two entries are removed, but only the one with both name and version is expected here.
    ASSERT_EQ(1u, mine.size()) << "the entry without a version writes none";
    EXPECT_NE(std::string::npos, mine[0].find("\"install_flag\": \"uninstall\""));
    EXPECT_NE(std::string::npos, mine[0].find("\"product_bits\": \"64\""));
    EXPECT_NE(std::string::npos, mine[0].find("\"silent\": \"1\""));
    EXPECT_NE(std::string::npos, mine[0].find("\"module_version\": \"3.1.4\""));
}

TEST_F(UnInstallProxyTest, RegistryRecordsOfThe64BitFormReachBothViews)
{
    const std::wstring path = reg / L"k";
    for (REGSAM view : {View32, View64}) {
        SetString(HKEY_LOCAL_MACHINE, view, path, L"v", L"1");
    }
    const wchar_t s = RegistryFieldSeparator;
    // Neither record names a view, so the 64-bit form of the entry alone decides that both views
    // are covered. The same two records in a 32-bit entry would reach just the default view.
    WriteEntry(logPath, Entry(L"Alias>"),
               {{L"Alias", L"Tools" + GetX64Marker()},
                {MakeRegKeyRecordData(L"HKEY_LOCAL_MACHINE", path, RecordView::Unspecified), L"CreateKey"},
                {EscapeRecordData(L"HKEY_LOCAL_MACHINE" + std::wstring(1, s) + path + s + L"v" + s + L"string" + s +
                                  L"1"),
                 L"REG"}});
    ZylUnInstallProxy proxy(Param(L"Tools>"));
    proxy.Uninstall(nullptr);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, View32, path));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, View64, path));
}

TEST_F(UnInstallProxyTest, EachRegistryRecordReachesTheViewsItNames)
{
    struct Row {
        const wchar_t* title;
        RecordView view;
        // Whether the value is still there in the 32-bit view after the undo; the next field says
        // the same for the 64-bit view.
        bool valueLeft32;
        bool valueLeft64;
    };
    const Row rows[] = {
        {L"REG64 only in the 64-bit view", RecordView::Reg64, true, false},
        {L"REG32 only in the default view", RecordView::Reg32, false, true},
        {L"no view, a 32-bit entry: the default view", RecordView::Unspecified, false, true},
    };
    for (const Row& row : rows) {
        const std::wstring path = reg / L"values";
        for (REGSAM view : {View32, View64}) {
            // The equals sign in the value name checks that the name survives being stored in the
            // log and read back.
            SetString(HKEY_LOCAL_MACHINE, view, path, L"v=1", L"x");
            // Keeps the key occupied, so the rows test the removal of one value and not of the key
            // around it.
            SetString(HKEY_LOCAL_MACHINE, view, path, L"keep", L"x");
        }
        WriteEntry(logPath, Entry(L"Tools>"),
                   {{MakeRegValueRecordData({L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE, path, L"v=1", L"string", L"x",
                                             row.view}),
                     L"REG"}});
        ZylUnInstallProxy proxy(Param(L"Tools>"));
        proxy.Uninstall(nullptr);
        EXPECT_EQ(row.valueLeft32, ValueExists(HKEY_LOCAL_MACHINE, View32, path, L"v=1")) << row.title;
        EXPECT_EQ(row.valueLeft64, ValueExists(HKEY_LOCAL_MACHINE, View64, path, L"v=1")) << row.title;
    }

    // A 64-bit key record takes an empty key of its path in the 32-bit view too.
    const std::wstring key = reg / L"key";
    // The 32-bit key is empty from the start, while the 64-bit one becomes empty only when its
    // child is gone.
    CreateKey(HKEY_LOCAL_MACHINE, View32, key);
    CreateKey(HKEY_LOCAL_MACHINE, View64, key);
    CreateKey(HKEY_LOCAL_MACHINE, View64, key + L"\\child");
    // The parent is recorded before its child, as an installation creates them. Undoing from the
    // last record removes the child first; in the other order the parent would still be occupied
    // and be reported as left over.
    WriteEntry(logPath, Entry(L"Tools>"),
               {{MakeRegKeyRecordData(L"HKEY_LOCAL_MACHINE", key, RecordView::Reg64), L"CreateKey"},
                {MakeRegKeyRecordData(L"HKEY_LOCAL_MACHINE", key + L"\\child", RecordView::Reg64), L"CreateKey"}});
    std::vector<std::wstring> leftOver;
    ZylUnInstallProxy proxy(Param(L"Tools>"));
    proxy.Uninstall(&leftOver);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, View32, key));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, View64, key)) << "the child, recorded last, went first";
    EXPECT_TRUE(leftOver.empty());
}

TEST_F(UnInstallProxyTest, TheUninstallerStepsSeeEveryRecord)
{
    const wchar_t s = RecordFieldSeparator;
    // Most of these records name things that do not exist and one is damaged, so the test is about
    // which records are passed on and counted, not about their effect.
    WriteEntry(logPath, Entry(L"Tools>"),
               {{L"ZylTestNoVar" + std::wstring(1, s) + L"x" + s + L"0", L"SystemEnvironment"},
                {MakeWriteIniRecordData(WriteIniItem()), L"WriteINIs"},
                {L"bad", L"Execute"},
                {dir / L"none.lnk", L"LNK"},
                {MakeRegKeyRecordData(L"HKEY_CURRENT_USER", reg / L"x", RecordView::Reg32), L"CreateKey"},
                {MakeRegKeyRecordData(L"HKEY_CURRENT_USER", reg / L"y", RecordView::Unspecified), L"OldVerCreateKey"},
                {MakeRegValueRecordData({L"HKEY_CURRENT_USER", HKEY_CURRENT_USER, reg / L"x", L"v", L"string", L"1",
                                         RecordView::Reg32}),
                 L"REG"},
                {MakePathRecordData(dir / L"none.txt"), L"FileCopy2"},
                {MakePathRecordData(dir / L"none"), L"CreateFolder"},
                {UninstallLogValue::Version, L"1.0"}});
    RecordingProxy proxy(Param(L"Tools>"));
    proxy.Uninstall(nullptr);
    // All ten lines arrive before the undo, including the version line and the file and folder
    // records.
    EXPECT_EQ(10u, proxy.linesBeforeUndo.size());
    // Ten lines minus FileCopy2, CreateFolder and Version leaves seven, with the damaged Execute
    // record among them.
    EXPECT_EQ(7, proxy.recordsHandled) << "files and folders are counted by the uninstaller's workers";
}

// ---- INI writes

TEST_F(UnInstallProxyTest, AnIniFileWrittenEarlierInTheRunGetsTheValueItself)
{
    // The installer wrote the file through its log object in this process,
    // as a rollback finds it; an ".isu" file alternates with its twin.
    const std::wstring file = dir / L"app.isu";
    ZylUninstallLog* ini = ZylUninstallLogFactory::Instance().GetLog(file, false);
    ini->BeginEntry(L"s", false);
    ini->SetValue(L"installed", L"1");
    ini->Save();
    WriteIniItem item;
    item.IniFileName = file;
    item.Section = L"s";
    item.Ident = L"k";
    item.Value = L"v";
    // Period 0 means that the value is written during the uninstall, whereas period 1 stands for a
    // write made at installation.
    item.WritePeriod = L"0";
    WriteEntry(logPath, Entry(L"Tools>"), {{MakeWriteIniRecordData(item), L"WriteINIs"}});
    ZylUnInstallProxy proxy(Param(L"Tools>"));
    proxy.Uninstall(nullptr);
    // The new key joins the section saved before, in this very file; had the write gone to the
    // twin, k=v would be missing here.
    EXPECT_EQ("[s]\r\ninstalled=1\r\nk=v\r\n", ReadBytes(file));
}

TEST_F(UnInstallProxyTest, IniWritesTable)
{
    struct Row {
        const wchar_t* title;
        const wchar_t* file;
        // The file's content before the uninstall, which already includes the installation's write
        // in the rows with period 1.
        const char* before; // nullptr: no file
        const wchar_t* period;
        // Asks for the write to be taken back at uninstall, but how much goes depends on what the
        // write had made.
        bool deleteFlag;
        const char* after;  // nullptr: no file
        // What the installation's write made; -1: a record of an older
        // installer, which does not say.
        int made = static_cast<int>(IniValueMade::File);
    };
    const int section = static_cast<int>(IniValueMade::Section);
    const int key = static_cast<int>(IniValueMade::Key);
    const int nothing = static_cast<int>(IniValueMade::Nothing);
    // With File, the default, the whole file goes, provided it has the INI extension. With Section
    // or Key just that part goes: in g.ini [s] disappears and the user's [u] stays, in h.ini k
    // disappears and "mine" stays. With Nothing the value was there before and is kept. The
    // content of j.ini has bare line feeds and odd spacing, so writing and taking back must
    // restore it byte for byte.
    const Row rows[] = {
        {L"period 1 stays", L"a.ini", "[s]\r\nk=installed\r\n", L"1", false, "[s]\r\nk=installed\r\n"},
        {L"period 1 deleted", L"b.ini", "[s]\r\nk=installed\r\n", L"1", true, nullptr},
        {L"period 0 written", L"c.ini", nullptr, L"0", false, "[s]\r\nk=v\r\n"},
        {L"period 0 written then deleted", L"d.ini", nullptr, L"0", true, nullptr},
        {L"another extension is never deleted", L"e.cfg", "user's", L"0", true, "user's"},
        {L"nor when written at installation", L"f.txt", "user's", L"1", true, "user's"},
        {L"a section made in the user's file goes, the rest stays", L"g.ini",
         "; the user's\r\n[u]\r\nName=Bob\r\n[s]\r\nk=v\r\n", L"1", true, "; the user's\r\n[u]\r\nName=Bob\r\n",
         section},
        {L"a key made in the user's section goes, the section stays", L"h.ini", "[s]\r\nmine=1\r\nk=v\r\n\r\n[t]\r\n",
         L"1", true, "[s]\r\nmine=1\r\n\r\n[t]\r\n", key},
        {L"a key that was there stays", L"i.ini", "[s]\r\nk=v\r\n", L"1", true, "[s]\r\nk=v\r\n", nothing},
        {L"period 0 in the user's file: written, then taken back", L"j.ini", "[u]\n Name = Bob\n", L"0", true,
         "[u]\n Name = Bob\n", section},
        {L"older record: its value goes, the user's rest stays", L"l.ini", "[u]\r\nName=Bob\r\n[s]\r\nk=v\r\n", L"1",
         true, "[u]\r\nName=Bob\r\n", -1},
        {L"older record: a file left empty goes", L"m.ini", "[s]\r\nk=v\r\n", L"1", true, nullptr, -1},
    };
    for (const Row& row : rows) {
        const std::wstring file = dir / row.file;
        if (row.before) {
            WriteBytes(file, row.before);
        }
        WriteIniItem item;
        item.IniFileName = file;
        item.Section = L"s";
        item.Ident = L"k";
        item.Value = L"v";
        item.WritePeriod = row.period;
        item.DeleteWhenUninstall = row.deleteFlag;
        // Rows for an older record pass 0 just to get a valid record, since the field is cut off
        // again below.
        std::wstring data = MakeWriteIniRecordData(item, static_cast<IniValueMade>(row.made < 0 ? 0 : row.made));
        if (row.made < 0) {
            // Removes everything from the last separator on, so the record ends one field earlier,
            // as in the older format that lacks this information.
            data.erase(data.rfind(RecordFieldSeparator));
        }
        WriteEntry(logPath, Entry(L"Tools>"), {{data, L"WriteINIs"}});
        ZylUnInstallProxy proxy(Param(L"Tools>"));
        proxy.Uninstall(nullptr);
        // A null "after" means that the file must be gone, so the content is compared only when
        // one is expected.
        EXPECT_EQ(row.after != nullptr, Exists(file)) << row.title;
        if (row.after) {
            EXPECT_EQ(row.after, ReadBytes(file)) << row.title;
        }
        // Writing and undoing must not leave a backup twin beside the user's file.
        EXPECT_FALSE(Exists(ReplaceExtension(file, L".bak"))) << row.title;
    }
    EXPECT_NE(std::wstring::npos, daily.Text().find(L"INI write not undone, not an INI file: " + (dir / L"e.cfg")));
}

} // namespace
