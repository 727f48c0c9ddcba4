// The model's start-up (which product, its entry, its logs, the mutexes),
// the key rule, and the tree of installed components with its order.
#include "uninstall/ZylUninstallModel.h"

#include "common/ConfigKeys.h"
#include "common/Handles.h"
#include "common/PathHelpers.h"
#include "common/SharedConstants.h"
#include "common/StringHelpers.h"
#include "common/SystemHelpers.h"
#include "common/ZylUIMessageProxy.h"
#include "engine/UninstallEntryValues.h"
#include "engine/UninstallRegistryKey.h"
#include "tests/support/FakeUIController.h"
#include "tests/support/RunProgram.h"
#include "tests/uninstall/UninstallTestSupport.h"
#include "uninstall/UninstallExitCode.h"
#include "uninstall/ZylUninstallCmdParse.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <string>
#include <vector>

namespace {

using testsupport::ScratchDir;
using uninstalltest::EntryName;
using uninstalltest::Lines;
using uninstalltest::ScratchProduct;
using uninstalltest::WriteEntry;

// The hex escape ends at the "x", which is no hex digit, so this is U+007F followed by "x64": four
// characters. A suffix beginning with a digit or a letter from a to f would be swallowed by the
// escape and has to go into a literal of its own.
const std::wstring X64 = L"\x7fx64";

// Runs Init on a fresh model for a program of the name in a scratch
// folder; the exit code it ended with, or -1 when it returned.
class InitTest : public ::testing::Test {
protected:
    // The proxy is a process-wide singleton that is handed the address of a member of this
    // fixture.
    InitTest() { ZylUIMessageProxy::Instance()->SetController(&controller); }
    ~InitTest() override
    {
        // This body runs before the members are destroyed, so the proxy lets go of the controller
        // while it still exists. Without it the singleton would keep a dangling pointer into the
        // next test.
        ZylUIMessageProxy::Instance()->SetController(nullptr);
        // The parser is a singleton as well; an empty command line replaces the one this test left
        // there.
        ZylUninstallCmdParse::Instance()->Parse(L"");
    }

    // The command line has to be parsed before Init, which takes its options from the parser
    // singleton. A run that Init ends arrives here as an ExitCalled exception, so the test goes on
    // and can inspect the model, which belongs to the caller.
    int RunInit(ZylUninstallModel& model, const std::wstring& programName, const std::wstring& commandLine = L"")
    {
        ZylUninstallCmdParse::Instance()->Parse(commandLine);
        // No such program is created: the path alone matters. Its base name is the source of the
        // key, and its folder is where Init looks for the product's own log.
        model.programPath = folder / (programName + L".exe");
        try {
            model.Init();
        } catch (const ExitCalled& exit) {
            return exit.code;
        }
        return -1;
    }

    FakeUIController controller;
    ScratchDir folder;
};

// The command line names another key on purpose: for a program not called "unins000" the file name
// decides and "/-g" has no effect on the key.
TEST_F(InitTest, TheKeyIsTheProgramsBaseName)
{
    ScratchProduct product;
    product.Create();
    ZylUninstallModel model;
    ASSERT_EQ(RunInit(model, product.Key(), L"/quiet /-g {Other}"), -1);
    EXPECT_EQ(model.productKey, product.Key());
    EXPECT_TRUE(model.quiet);
    EXPECT_TRUE(model.entryFound);
    EXPECT_EQ(model.ownLogPath, folder / (product.Key() + L".isu"));
    // The shared log's path does not depend on the program's folder. It lies under the real
    // Program Files, so the test compares the path and writes nothing there.
    EXPECT_EQ(model.sharedLogPath,
              AddBackslash(GetProgramFilesX86Path()) + L"Velmsoft Installation Information\\SharedComponents.isu");
}

TEST_F(InitTest, TheInternationalEditionUsesXmlLogsInItsOwnFolder)
{
    ScratchProduct product;
    // Setting the value also creates the entry, so no Create is needed. It has to be a DWORD of 1:
    // the ReadUninstallKey tests below show that the string "1" and the DWORD 0xFFFFFFFF both
    // leave the flag off.
    product.SetDword(SharedConstants::ValueIsInter, 1);
    ZylUninstallModel model;
    ASSERT_EQ(RunInit(model, product.Key()), -1);
    EXPECT_TRUE(model.international);
    EXPECT_EQ(model.ownLogPath, folder / (product.Key() + L".xml"));
    EXPECT_EQ(model.sharedLogPath,
              AddBackslash(GetProgramFilesX86Path()) + L"Quarrin Installation Information\\SharedComponents.xml");
}

TEST_F(InitTest, Unins000TakesTheKeyFromTheCommandLine)
{
    ScratchProduct product;
    product.Create();
    for (const wchar_t* name : {L"unins000", L"UNINS000", L"Unins000"}) {
        SCOPED_TRACE(name);
        // A fresh model for each spelling, so that a key found in one round cannot make the next
        // one pass.
        ZylUninstallModel model;
        ASSERT_EQ(RunInit(model, name, L"/-g " + product.Key()), -1);
        EXPECT_EQ(model.productKey, product.Key());
        EXPECT_EQ(model.ownLogPath, folder / (product.Key() + L".isu"));
    }
    ZylUninstallModel model;
    // "unins000" is no key itself, so without "/-g" there is no product to look for, even though
    // one is registered.
    EXPECT_EQ(RunInit(model, L"unins000", L"/quiet"), UninstallExitUnknownProduct);
}

// The key rule, whichever source the key comes from: the uninstaller's
// name or, for "unins000", its command line.
TEST_F(InitTest, KeyRuleTable)
{
    struct Row {
        std::wstring key;
        bool valid;
    };
    // The rows of 128 and 129 characters mark the limit: 128 is the longest key accepted. U+007F
    // is refused along with tab and line break; in log entry names it stands before the type
    // digit.
    const std::vector<Row> rows = {
        {L"{7F8C83BE-79C4-802C-E49D-025CC312AE5B}", true},
        {L"Product 1.0", true},
        {L"产品", true},
        {std::wstring(128, L'k'), true},
        {std::wstring(129, L'k'), false},
        {L"", false},
        {L".", false},
        {L"..", false},
        {L"\\", false},
        {L"a\\b", false},
        {L"..\\..\\Run", false},
        {L"a/b", false},
        {L"C:", false},
        {L"a:b", false},
        {L"*", false},
        {L"a?b", false},
        {L"\"quoted\"", false},
        {L"a<b>c|d", false},
        {L"tab\there", false},
        {L"line\nbreak", false},
        {std::wstring(L"del\x7f"), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "key of " << row.key.size() << " characters, row valid=" << row.valid);
        EXPECT_EQ(IsValidProductKey(row.key), row.valid);
        // A valid key needs its product to pass Init; an invalid one ends
        // the run before any registry access.
        ScratchProduct product(row.valid ? row.key : L"{ZylUninsTest-unused-" + testsupport::UniqueSuffix() + L"}");
        // For an invalid row the scratch product carries a made-up key, not the row's. Its
        // destructor deletes the registry path built from its key, and with an empty key or
        // "..\..\Run" that path would not be one this test created.
        if (row.valid)
            product.Create();
        ZylUninstallModel model;
        // The quotes keep a key with a space, such as "Product 1.0", in one argument and let the
        // empty key be passed at all.
        const std::wstring quoted = L"\"" + row.key + L"\"";
        const int code = RunInit(model, L"unins000", L"/-g " + quoted);
        if (row.valid) {
            EXPECT_EQ(code, -1);
            EXPECT_EQ(model.productKey, row.key);
        } else if (row.key.find_first_of(L"\"") == std::wstring::npos) {
            // The row that contains quotes itself is checked through IsValidProductKey alone.
            // Wrapped in a second pair of quotes it would not reach the parser as the key of the
            // row, so its exit code says nothing about the rule.
            EXPECT_EQ(code, UninstallExitUnknownProduct);
        }
    }
    // Names that a file can carry take the same rule from the file name.
    for (const wchar_t* name : {L"a b.c", L"{KEY}"}) {
        // "a b.c" becomes "a b.c.exe", and taking the key must strip the last extension alone.
        // Cutting at the first dot would give "a b", which has no entry, and Init would end the
        // run.
        ScratchProduct product(name);
        product.Create();
        ZylUninstallModel model;
        EXPECT_EQ(RunInit(model, name), -1) << name;
    }
    ZylUninstallModel tooLong;
    // No product is registered for this name; the length alone has to end the run.
    EXPECT_EQ(RunInit(tooLong, std::wstring(129, L'k')), UninstallExitUnknownProduct);
}

TEST_F(InitTest, AProductWithNeitherEntryNorLogIsUnknown)
{
    ScratchProduct product;
    {
        ZylUninstallModel model;
        EXPECT_EQ(RunInit(model, product.Key(), L"/quiet"), UninstallExitUnknownProduct);
    }
    for (const wchar_t* extension : {L".isu", L".bak"}) {
        SCOPED_TRACE(extension);
        const std::wstring log = folder / (product.Key() + extension);
        // The log goes where Init expects it, beside the program. Either the log or its ".bak" is
        // enough to go on without a registry entry, and entryFound then stays false.
        testsupport::WriteBytes(log, "[x]\r\n");
        ZylUninstallModel model;
        EXPECT_EQ(RunInit(model, product.Key()), -1);
        EXPECT_FALSE(model.entryFound);
        // Without this the ".isu" file would still be there in the ".bak" round, which would then
        // pass without testing the backup.
        DeleteFileW(log.c_str());
    }
}

// A probe process holding a guard mutex while the test's Init runs.
class HeldMutex {
public:
    // The probe gets the mutex name and the names of two events, so both events must exist before
    // it starts. They are manual-reset and start unsignalled: a signal set before the other side
    // begins to wait is not lost.
    explicit HeldMutex(const std::wstring& name)
        : readyName_(L"zylready-" + testsupport::UniqueSuffix()),
          quitName_(L"zylquit-" + testsupport::UniqueSuffix()),
          ready_(CreateEventW(nullptr, TRUE, FALSE, readyName_.c_str())),
          quit_(CreateEventW(nullptr, TRUE, FALSE, quitName_.c_str()))
    {
        probe_ = testsupport::StartProgram(testsupport::ProgramDir() + L"\\GuardProbe.exe",
                                           L"\"" + name + L"\" " + readyName_ + L" " + quitName_);
        // Init must not run before the probe has reported ready, or it could find the mutex free.
        // The wait gives up after 30 seconds.
        WaitForSingleObject(ready_.Get(), 30000);
    }
    // Waiting for the probe to exit matters as much as the signal. Windows frees the mutex with
    // the process at the latest, so the next block starts without it instead of finding the
    // previous one still held.
    ~HeldMutex()
    {
        SetEvent(quit_.Get());
        testsupport::WaitForExitCode(probe_, 30000);
    }

private:
    // Members are initialised in the order declared here, not in that of the initialiser list. The
    // names must stay ahead of the events, which are created from them.
    std::wstring readyName_;
    std::wstring quitName_;
    UniqueHandle ready_;
    UniqueHandle quit_;
    UniqueHandle probe_;
};

TEST_F(InitTest, AHeldGuardOrProductMutexEndsTheRunWith13)
{
    ScratchProduct product;
    product.Create();
    {
        // The product mutex carries the bare product key as its name. The inner blocks end each
        // probe before the next case begins.
        HeldMutex held(product.Key());
        ZylUninstallModel model;
        EXPECT_EQ(RunInit(model, product.Key()), UninstallExitAlreadyRunning);
    }
    {
        HeldMutex held(SharedConstants::InstallerMutexName);
        ZylUninstallModel model;
        EXPECT_EQ(RunInit(model, product.Key()), UninstallExitAlreadyRunning);
    }
    // The counterpart to both cases: with the probes gone the same product passes Init, so the
    // refusals above came from the mutexes.
    ZylUninstallModel model;
    EXPECT_EQ(RunInit(model, product.Key()), -1);
}

// The case: "unins000 /quiet /-g <key in lower case>" removed the
// product while another uninstaller of it ran. Registry names ignore case,
// so must the product mutex.
TEST_F(InitTest, UninstallersWhoseKeysDifferOnlyInCaseKeepEachOtherOut)
{
    ScratchProduct product;
    product.Create();
    std::wstring lower = product.Key();
    for (wchar_t& c : lower)
        c = static_cast<wchar_t>(towlower(c));
    // Were the two spellings equal, both blocks below would pass without testing case at all. They
    // cover both directions: the running uninstaller may hold either spelling.
    ASSERT_NE(lower, product.Key());
    {
        HeldMutex held(product.Key());
        ZylUninstallModel model;
        EXPECT_EQ(RunInit(model, L"unins000", L"/quiet /-g " + lower), UninstallExitAlreadyRunning);
    }
    {
        HeldMutex held(lower);
        ZylUninstallModel model;
        EXPECT_EQ(RunInit(model, product.Key(), L"/quiet"), UninstallExitAlreadyRunning);
    }
}

// These tests set productKey and call ReadUninstallKey directly, so they need neither a program
// path nor a command line.
TEST(ReadUninstallKey, ValuesOfTheEntry)
{
    ScratchProduct product;
    // A string where a DWORD is expected does not count: "1" leaves international false, while the
    // DWORD 1 for the UTF-8 flag below is taken.
    product.SetString(SharedConstants::ValueIsInter, L"1");
    product.SetString(SharedConstants::ValueRes, L"Skin.zip");
    product.SetDword(SharedConstants::ValueIniUtf8, 1);
    product.SetString(SharedConstants::ValuePicture, L"a.png;;b.png");
    ZylUninstallModel model;
    model.productKey = product.Key();
    model.ReadUninstallKey();
    EXPECT_TRUE(model.entryFound);
    EXPECT_FALSE(model.international);
    EXPECT_TRUE(model.utf8Logs);
    EXPECT_EQ(model.GetResName(), L"Skin.zip");
    // Empty parts are kept, so a picture keeps its position in the list: "a.png;;b.png" gives
    // three names, the second one empty.
    EXPECT_EQ(model.GetPictures(), (std::vector<std::wstring>{L"a.png", L"", L"b.png"}));
}

// A name with a path separator, a drive, a wildcard or just ".." gives the default skin name, as
// does an empty one. This keeps a registry value from leading outside the folder; a space in the
// name is allowed.
TEST(ReadUninstallKey, ResIsUsedOnlyAsAPlainFileName)
{
    struct Row {
        const wchar_t* res;
        const wchar_t* used;
    };
    const Row rows[] = {
        {L"", L"ZylInstallRes.zip"},
        {L"Other Res.zip", L"Other Res.zip"},
        {L"..\\..\\Windows\\win.ini", L"ZylInstallRes.zip"},
        {L"C:\\skin.zip", L"ZylInstallRes.zip"},
        {L"sub/skin.zip", L"ZylInstallRes.zip"},
        {L"..", L"ZylInstallRes.zip"},
        {L"*.zip", L"ZylInstallRes.zip"},
    };
    for (const Row& row : rows) {
        ScratchProduct product;
        product.SetString(SharedConstants::ValueRes, row.res);
        ZylUninstallModel model;
        model.productKey = product.Key();
        model.ReadUninstallKey();
        EXPECT_EQ(model.GetResName(), row.used) << row.res;
    }
}

TEST(ReadUninstallKey, MissingValuesAndAMissingEntry)
{
    ScratchProduct product;
    // This also creates the entry, so that the other values are missing from an entry that exists.
    product.SetDword(SharedConstants::ValueIsInter, 0xFFFFFFFF);
    ZylUninstallModel model;
    model.productKey = product.Key();
    model.ReadUninstallKey();
    EXPECT_FALSE(model.international);
    EXPECT_EQ(model.GetResName(), L"ZylInstallRes.zip");
    // An entry without the picture value yields a list of one empty name, whereas a missing entry,
    // below, yields an empty list. Callers that index or count the pictures meet both.
    EXPECT_EQ(model.GetPictures(), std::vector<std::wstring>{L""});

    ZylUninstallModel missing;
    missing.productKey = L"{ZylUninsTest-missing-" + testsupport::UniqueSuffix() + L"}";
    missing.ReadUninstallKey();
    EXPECT_FALSE(missing.entryFound);
    EXPECT_EQ(missing.GetResName(), L"ZylInstallRes.zip");
    EXPECT_TRUE(missing.GetPictures().empty());
    EXPECT_EQ(missing.GetDisplayName(), L"");
}

TEST(GetDisplayName, ReadOnceAndKept)
{
    ScratchProduct product;
    product.Create();
    ZylUninstallModel model;
    model.productKey = product.Key();
    // An empty name is not kept: the value set after this call is still picked up. The first name
    // that is not empty stays, even when the registry changes later.
    EXPECT_EQ(model.GetDisplayName(), L"");
    product.SetString(SharedConstants::ValueDisplayName, L"产品 One");
    EXPECT_EQ(model.GetDisplayName(), L"产品 One");
    product.SetString(SharedConstants::ValueDisplayName, L"Changed");
    EXPECT_EQ(model.GetDisplayName(), L"产品 One");
}

// The tree built from logs in a scratch folder: the own log, the shared
// log and the product's "SharedComponent" value.
class TreeTest : public ::testing::Test {
protected:
    // Sets by hand the paths that Init would work out. The shared log thereby lies in the scratch
    // folder too, not under Program Files, where other products' entries could affect the tree.
    TreeTest()
    {
        model.productKey = product.Key();
        model.ownLogPath = folder / (product.Key() + L".isu");
        model.sharedLogPath = folder / L"SharedComponents.isu";
    }

    void Own(const std::wstring& entry, const Lines& lines = {}) { WriteEntry(model.ownLogPath, entry, lines); }
    void Shared(const std::wstring& entry, const Lines& lines = {}) { WriteEntry(model.sharedLogPath, entry, lines); }

    // Call it after the Own and Shared lines of a test: the tree is built from what the logs hold
    // at this moment. Both logs have to be set first, because BuildTree reads them from the model.
    void Build()
    {
        model.ownLog = ZylUninstallLogFactory::Instance().GetLog(model.ownLogPath, false);
        model.sharedLog = ZylUninstallLogFactory::Instance().GetLog(model.sharedLogPath, false);
        model.BuildTree();
    }

    // Gives the ids in the order of model.nodes, which is the order the tests below check.
    std::vector<std::wstring> Ids()
    {
        std::vector<std::wstring> ids;
        for (ZylUninstallNode* node : model.nodes)
            ids.push_back(node->id);
        return ids;
    }

    // Takes the full id with its final ">" and matches case exactly. FindNodeIndex answers -1 for
    // an unknown id, which must be caught before the cast turns it into a huge index.
    ZylUninstallNode* Node(const std::wstring& id)
    {
        int index = model.FindNodeIndex(id);
        return index < 0 ? nullptr : model.nodes[static_cast<std::size_t>(index)];
    }

    ScratchDir folder;
    ScratchProduct product;
    // Declared last and therefore destroyed first, before the registry entry and the folder it
    // refers to are removed.
    ZylUninstallModel model;
};

// "A>B" needs a level "A" that has no entry of its own. That node is made on the way, ahead of its
// child, with an empty log entry and visible by default; "A>C" then finds it and adds one node
// more.
TEST_F(TreeTest, LevelsOfTheTreeBecomeNodesOfTheirOwn)
{
    Own(EntryName(L"A>B"), {{L"MainApp", L"C:\\b.exe"}});
    Own(EntryName(L"A>C"));
    Build();
    ASSERT_EQ(Ids(), (std::vector<std::wstring>{L"A>", L"A>B>", L"A>C>"}));
    ZylUninstallNode* a = Node(L"A>");
    EXPECT_EQ(a->GetName(), L"A");
    EXPECT_EQ(a->GetLogEntry(), L"");
    EXPECT_TRUE(a->IsVisible());
    EXPECT_TRUE(a->IsChecked());
    ASSERT_EQ(a->GetChildCount(), 2);
    EXPECT_EQ(a->GetChild(0), Node(L"A>B>"));
    EXPECT_EQ(a->GetChild(1), Node(L"A>C>"));
    EXPECT_EQ(a->GetChild(2), nullptr);
    EXPECT_EQ(a->GetChild(-1), nullptr);
    EXPECT_EQ(a->GetParent(), nullptr);
    ZylUninstallNode* b = Node(L"A>B>");
    EXPECT_EQ(b->GetParent(), a);
    EXPECT_EQ(b->GetName(), L"B");
    EXPECT_EQ(b->GetLogEntry(), EntryName(L"A>B"));
    EXPECT_EQ(b->GetMainApp(), L"C:\\b.exe");
    EXPECT_EQ(b->GetLogPath(), model.ownLogPath);
    EXPECT_EQ(model.GetNodeCount(), 3);
    EXPECT_EQ(model.GetNode(3), nullptr);
    EXPECT_EQ(model.GetNode(-1), nullptr);
}

// The child's entry comes first and creates "A>" as a bare level. The later entry of type 1 fills
// that same node, so it keeps its place before the child, gains the log entry and main program,
// and becomes hidden.
TEST_F(TreeTest, AnAncestorsOwnEntryLaterFillsItsNode)
{
    Own(EntryName(L"A>B"));
    Own(EntryName(L"A", 1), {{L"MainApp", L"C:\\a.exe"}});
    Build();
    ASSERT_EQ(Ids(), (std::vector<std::wstring>{L"A>", L"A>B>"}));
    EXPECT_EQ(Node(L"A>")->GetLogEntry(), EntryName(L"A", 1));
    EXPECT_FALSE(Node(L"A>")->IsVisible());
    EXPECT_EQ(Node(L"A>")->GetMainApp(), L"C:\\a.exe");
}

TEST_F(TreeTest, TypeNumbersTable)
{
    struct Row {
        int type;
        bool visible;
        bool shared;
        bool needed;
    };
    // The rows agree with a digit made of three bits: 1 hides the node, 2 marks it shared and 4
    // sets GetFlag2. So 6, which is 4 + 2, is visible, shared and flagged, and 7 is the same but
    // hidden.
    const Row rows[] = {
        {0, true, false, false}, {1, false, false, false}, {3, false, true, false},
        {4, true, false, true},  {6, true, true, true},    {7, false, true, true},
    };
    // Everything goes into the own log, so IsShared follows from the type digit here and not from
    // the log an entry was read from.
    for (const Row& row : rows)
        Own(EntryName(L"T" + std::to_wstring(row.type), row.type));
    Build();
    for (const Row& row : rows) {
        ZylUninstallNode* node = Node(L"T" + std::to_wstring(row.type) + L">");
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->IsVisible(), row.visible) << row.type;
        EXPECT_EQ(node->IsShared(), row.shared) << row.type;
        EXPECT_EQ(node->GetFlag2(), row.needed) << row.type;
    }
}

TEST_F(TreeTest, EntryNamesWithoutAnAngleBracketAreSkipped)
{
    Own(L"NoBracket");
    Own(EntryName(L"Kept"));
    Build();
    EXPECT_EQ(Ids(), std::vector<std::wstring>{L"Kept>"});
}

// Alias lines in both shapes: the installer's tree path and an entry
// name, each with and without the x64 marker.
TEST_F(TreeTest, AliasLinesPlaceTheEntryAtTheComponentsPath)
{
    struct Row {
        std::wstring alias;
        std::wstring value;
        std::wstring nodeId;
    };
    // Row D traced: "Suite>Lib>", U+007F, "1", U+007F, "x64" first loses the marker, then the
    // type, which leaves "Suite>Lib>". In row E "x64" is an ordinary level, since no U+007F stands
    // before it. The literals are split before "0" and "1" because those digits would otherwise
    // become part of the hex escape.
    const std::vector<Row> rows = {
        {L"AliasA", L"Suite>Tools", L"Suite>Tools>"},
        {L"AliasB", L"Suite>Extras" + X64, L"Suite>Extras>"},
        {L"AliasC", L"Suite>Docs>\x7f" L"0", L"Suite>Docs>"},
        {L"AliasD", L"Suite>Lib>\x7f" L"1" + X64, L"Suite>Lib>"},
        {L"AliasE", L"Suite>x64>Tools", L"Suite>x64>Tools>"},
    };
    for (const Row& row : rows)
        Own(EntryName(row.alias), {{row.alias, row.value}});
    Build();
    for (const Row& row : rows) {
        ZylUninstallNode* node = Node(row.nodeId);
        ASSERT_NE(node, nullptr) << row.nodeId;
        EXPECT_EQ(node->GetLogEntry(), EntryName(row.alias)) << row.nodeId;
        // The entry has moved to the aliased path; a second node under the alias itself would list
        // the component twice.
        EXPECT_EQ(Node(row.alias + L">"), nullptr);
    }
}

TEST_F(TreeTest, AnOwnAliasLineOfTheInstallersNonAliasShapeLeavesThePath)
{
    // Without an alias caption the installer's line is keyed by the path
    // with its final ">" and names the entry itself.
    const std::wstring entry = EntryName(L"Suite>Core");
    // Here the value leads back to the entry's own path once the marker and the type are taken
    // off, so the node stays where its name puts it.
    Own(entry, {{L"Suite>Core>", entry + X64}});
    Build();
    ASSERT_NE(Node(L"Suite>Core>"), nullptr);
    EXPECT_EQ(Node(L"Suite>Core>")->GetLogEntry(), entry);
}

TEST_F(TreeTest, SharedComponentsComeFirstAndOnlyWithAnEntryInTheSharedLog)
{
    const std::wstring kept = EntryName(L"Common>Runtime", 2);
    const std::wstring gone = EntryName(L"Common>Removed", 2);
    const std::wstring other = EntryName(L"Common>OtherProducts", 2);
    Shared(kept);
    Shared(other);
    // The value lists "gone", which the shared log lacks, and leaves out "other", which the log
    // has. Just "kept" is in both and gets a node. The shared nodes are built before those of the
    // own log, hence "Common>" ahead of "App>".
    product.SetString(L"SharedComponent", L"[" + gone + L"][" + kept + L"]");
    Own(EntryName(L"App"));
    Build();
    ASSERT_EQ(Ids(), (std::vector<std::wstring>{L"Common>", L"Common>Runtime>", L"App>"}));
    EXPECT_TRUE(Node(L"Common>Runtime>")->IsShared());
    EXPECT_EQ(Node(L"Common>Runtime>")->GetLogPath(), model.sharedLogPath);
}

TEST_F(TreeTest, SharedComponentValueTokens)
{
    product.SetString(L"SharedComponent", L"[a][b][c]");
    // The value is split at every single bracket, so each "][" leaves an empty name between two
    // components. FilterSharedEntries has to drop those as well.
    EXPECT_EQ(model.ReadSharedComponents(product.Key()), (std::vector<std::wstring>{L"a", L"", L"b", L"", L"c"}));
    std::vector<std::wstring> names = {L"a", L"", L"b", L"A"};
    Shared(L"a");
    // The filter looks the names up in model.sharedLog, which Build opens.
    Build();
    model.FilterSharedEntries(names);
    // The list is filtered in place: "b" has no entry in the log, and "A" is dropped because it
    // differs in case from the "a" there.
    EXPECT_EQ(names, std::vector<std::wstring>{L"a"});
    ScratchProduct none;
    none.Create();
    EXPECT_TRUE(model.ReadSharedComponents(none.Key()).empty());
}

TEST_F(TreeTest, RemovalIndexOrder)
{
    Own(EntryName(L"Two"), {{L"UninstallNodeIndex", L"2"}});
    Own(EntryName(L"None"));
    Own(EntryName(L"One"), {{L"UninstallNodeIndex", L"1"}});
    Own(EntryName(L"Explicit"), {{L"UninstallNodeIndex", L"-1"}});
    Own(EntryName(L"AlsoTwo"), {{L"UninstallNodeIndex", L"2"}});
    // A value that is no number still counts as an index and sorts ahead of 1, as 0 would. A
    // missing index and an explicit -1 both put the node behind the indexed ones.
    Own(EntryName(L"Text"), {{L"UninstallNodeIndex", L"x"}});
    Build();
    EXPECT_TRUE(model.indexPresent);
    // Sorted: the indexed nodes ascending (equal ones in building order),
    // then the others; the run removes from the last node to the first.
    EXPECT_EQ(Ids(), (std::vector<std::wstring>{L"Text>", L"One>", L"Two>", L"AlsoTwo>", L"None>", L"Explicit>"}));
}

// With -1 as the sole value no index counts as present and the nodes stay in building order, "B"
// before "A".
TEST_F(TreeTest, AnExplicitMinusOneIsNoIndex)
{
    Own(EntryName(L"B"), {{L"UninstallNodeIndex", L"-1"}});
    Own(EntryName(L"A"));
    Build();
    EXPECT_FALSE(model.indexPresent);
    EXPECT_EQ(Ids(), (std::vector<std::wstring>{L"B>", L"A>"}));
}

TEST_F(TreeTest, XmlLogsGiveTheSameTree)
{
    // The paths must change before the first Own call, which writes to whatever path the model
    // holds; the extension selects the XML form of the log.
    model.ownLogPath = folder / (product.Key() + L".xml");
    model.sharedLogPath = folder / L"SharedComponents.xml";
    Own(EntryName(L"Suite>Core"), {{L"MainApp", L"C:\\core.exe"}, {L"UninstallNodeIndex", L"3"}});
    Own(EntryName(L"Suite>Help", 1));
    Build();
    // The nodes are built as "Suite>", "Suite>Core>", "Suite>Help>". Index 3 then lifts "Core"
    // ahead of its own parent, so after sorting, code must not expect a parent to precede its
    // children in model.nodes.
    ASSERT_EQ(Ids(), (std::vector<std::wstring>{L"Suite>Core>", L"Suite>", L"Suite>Help>"}));
    EXPECT_EQ(Node(L"Suite>Core>")->GetMainApp(), L"C:\\core.exe");
    EXPECT_FALSE(Node(L"Suite>Help>")->IsVisible());
}

TEST(FindOrCreateNode, EmptyPartsAndPaths)
{
    ZylUninstallModel model;
    EXPECT_EQ(model.FindOrCreateNode(L""), nullptr);
    EXPECT_EQ(model.FindOrCreateNode(L">>"), nullptr);
    // Empty parts are dropped, so "A>>B>" makes the nodes "A>" and "A>B>" and returns the last
    // one. The same path without its final ">" finds that node again, which the count of two
    // confirms.
    ZylUninstallNode* node = model.FindOrCreateNode(L"A>>B>");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetId(), L"A>B>");
    EXPECT_EQ(model.FindOrCreateNode(L"A>B"), node);
    EXPECT_EQ(model.nodes.size(), 2u);
    // Ids are compared with case, unlike registry names: "a>" does not find "A>".
    EXPECT_EQ(model.FindNodeIndex(L"a>"), -1);
}

} // namespace
