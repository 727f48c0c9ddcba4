// The removal run's parts that need no uninstall proxy: the confirmation,
// the in-use test, the hidden nodes, the progress total, the key sweep,
// the product's shortcut and entry, and the uninstaller's own files.
#include "uninstall/ZylUninstallModel.h"

#include "common/Handles.h"
#include "common/PathHelpers.h"
#include "common/SharedConstants.h"
#include "common/ZylUIMessageProxy.h"
#include "engine/UninstallEntryValues.h"
#include "engine/UninstallRecords.h"
#include "engine/UninstallRegistryKey.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FakeUIController.h"
#include "tests/support/MessageWindow.h"
#include "tests/uninstall/UninstallTestSupport.h"
#include "uninstall/UninstallExitCode.h"
#include "uninstall/ZylUninstallCmdParse.h"
#include "uninstall/ZylUninstallProgress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using testsupport::Exists;
using testsupport::ScratchDir;
using testsupport::WriteBytes;
using uninstalltest::EntryName;
using uninstalltest::Lines;
using uninstalltest::ScratchProduct;
using uninstalltest::WriteEntry;

// Nodes are built by hand here, so a test of the question or the in-use check needs no log files.
// Three things are set up for each test: a fake controller that records the boxes shown and gives
// a preset answer, a scratch product with its own registry entry, and a model whose key points at
// that entry.
class RunTest : public ::testing::Test {
protected:
    // The message proxy and the command line parser are singletons that outlive a test, so both
    // are set again here; otherwise a test could start with the quiet switch parsed by the one
    // before it.
    RunTest()
    {
        ZylUIMessageProxy::Instance()->SetController(&controller);
        ZylUninstallCmdParse::Instance()->Parse(L"");
        model.productKey = product.Key();
        // The question for a whole removal passes this name as its argument, which the
        // confirmation table compares.
        product.SetString(SharedConstants::ValueDisplayName, L"Product One");
    }
    // The controller is a member and dies right after this body, so the proxy must let go of its
    // pointer first.
    ~RunTest() override { ZylUIMessageProxy::Instance()->SetController(nullptr); }

    // A node of the model: a visible or hidden component with a log entry,
    // below the parent when one is given.
    ZylUninstallNode* Add(const std::wstring& name, bool visible = true, ZylUninstallNode* parent = nullptr,
                          const std::wstring& mainApp = L"")
    {
        // An id ends with a separator and starts with the parent's id: "A" gives "A>", and "B"
        // below it gives "A>B>". The log entry is named after the id without the last character,
        // so "A>B".
        std::wstring id = (parent ? parent->id : L"") + name + L">";
        auto* node = new ZylUninstallNode(name, id, parent);
        node->visible = visible;
        // The second argument tells the kinds of entry apart: 0 for a visible component, 1 for a
        // hidden one; the shared components further down use 2.
        node->logEntry = EntryName(id.substr(0, id.size() - 1), visible ? 0 : 1);
        node->mainApp = mainApp;
        if (parent)
            parent->children.push_back(node);
        // The model keeps nodes in the order they are added, and tests reach them by that index,
        // so adding a node earlier shifts the later ones.
        model.nodes.push_back(node);
        return node;
    }

    // ConfirmUninstall's result, or the exit code it ended the process with.
    int Confirm()
    {
        // In the tests, ending the process arrives as an ExitCalled exception. Adding 100 keeps an
        // exit code apart from the plain results 0 and 1, so one number tells a refusal, a consent
        // and an exit from each other.
        try {
            return model.ConfirmUninstall() ? 1 : 0;
        } catch (const ExitCalled& exit) {
            return 100 + exit.code;
        }
    }

    FakeUIController controller;
    ScratchProduct product;
    ZylUninstallModel model;
};

constexpr int Refused = 0;
constexpr int Confirmed = 1;
constexpr int Exit2 = 100 + UninstallExitNothingChosen;

TEST_F(RunTest, ConfirmationTable)
{
    // The answer is what the fake controller returns from the box: 1 for OK, 2 for Cancel, 6 for
    // Enter. A box of 0 means that no question may appear.
    struct Row {
        const char* what;
        std::vector<bool> checked;
        bool quiet;
        int answer;
        int result;
        bool removeAll;
        int box;
    };
    // Enter counts as consent when something is chosen, but not when nothing is: there only OK
    // ends the run, and Enter goes back as Cancel does. Quiet rows with a choice carry the answer
    // 2 to show that it is not asked for.
    const Row rows[] = {
        {"nothing chosen, OK", {false, false}, false, 1, Exit2, false, 44},
        {"nothing chosen, Cancel", {false, false}, false, 2, Refused, false, 44},
        {"nothing chosen, Enter", {false, false}, false, 6, Refused, false, 44},
        {"nothing chosen, quiet", {false, false}, true, 1, Exit2, false, 0},
        {"all chosen, OK", {true, true}, false, 1, Confirmed, true, 45},
        {"all chosen, Enter", {true, true}, false, 6, Confirmed, true, 45},
        {"all chosen, Cancel", {true, true}, false, 2, Refused, false, 45},
        {"all chosen, quiet", {true, true}, true, 2, Confirmed, true, 0},
        {"some chosen, OK", {true, false}, false, 1, Confirmed, false, 53},
        {"some chosen, Enter", {true, false}, false, 6, Confirmed, false, 53},
        {"some chosen, Cancel", {true, false}, false, 2, Refused, false, 53},
        {"some chosen, quiet", {false, true}, true, 2, Confirmed, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Swapping hands the previous row's nodes to a model that ends with this pass, so each row
        // starts with an empty list while the fixture's model keeps its key.
        ZylUninstallModel fresh;
        std::swap(model.nodes, fresh.nodes);
        // The model is reused, so a true left by an "all chosen" row would otherwise spoil the
        // rows that expect false.
        model.removeAll = false;
        model.quiet = row.quiet;
        for (std::size_t i = 0; i < row.checked.size(); ++i)
            Add(L"C" + std::to_wstring(i))->checked = row.checked[i];
        // A hidden component does not count for the choice.
        Add(L"Hidden", false)->checked = false;
        controller.boxes.clear();
        controller.answer = row.answer;
        // Confirm must run before removeAll is looked at, since the question itself decides the
        // flag: it is true only for a whole removal that was agreed to, and stays false after
        // Cancel.
        EXPECT_EQ(Confirm(), row.result);
        EXPECT_EQ(model.removeAll, row.removeAll);
        if (row.box == 0) {
            EXPECT_TRUE(controller.boxes.empty());
            continue;
        }
        // This has to be a fatal check, because the lines below index the first box and would read
        // past an empty list.
        ASSERT_EQ(controller.boxes.size(), 1u);
        EXPECT_EQ(controller.boxes[0].kind, L"confirm");
        EXPECT_EQ(controller.boxes[0].id, row.box);
        EXPECT_EQ(controller.boxes[0].args,
                  row.box == 45 ? std::vector<std::wstring>{L"Product One"} : std::vector<std::wstring>{});
    }
}

// Logs that cannot be read leave no component to remove: the question says
// that the record of installed files is missing, and its OK (a quiet run:
// at once) takes away the registration alone, ending with 18.
TEST_F(RunTest, WithoutReadableLogsOnlyTheRegistrationGoes)
{
    struct Row {
        const char* what;
        bool quiet;
        int answer;
        int result;
        bool asked;
    };
    const Row rows[] = {
        {"OK", false, 1, 100 + UninstallExitRegistrationOnly, true},
        {"Cancel", false, 2, Refused, true},
        {"quiet", true, 2, 100 + UninstallExitRegistrationOnly, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Two of the three rows delete the registration, so each row gets a product of its own
        // instead of the fixture's.
        ScratchProduct entry;
        entry.SetString(SharedConstants::ValueDisplayName, L"Product Two");
        ZylUninstallModel fresh;
        fresh.productKey = entry.Key();
        fresh.quiet = row.quiet;
        // A node without a log entry stands only for a level of the tree.
        fresh.nodes.push_back(new ZylUninstallNode(L"Level", L"Level>", nullptr));
        controller.boxes.clear();
        controller.answer = row.answer;
        // Confirm asks the fixture's model, so the same mapping of results and exit codes is
        // repeated here for the local one.
        int result = 0;
        try {
            result = fresh.ConfirmUninstall() ? Confirmed : Refused;
        } catch (const ExitCalled& exit) {
            result = 100 + exit.code;
        }
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(row.result != Refused, !entry.Exists());
        // State 2 together with removeAll is the pair OnExit waits for. Both must be set although
        // no component was undone, or the uninstaller's own files would stay behind.
        EXPECT_EQ(row.result != Refused, fresh.GetState() == 2 && fresh.removeAll) << "the uninstaller goes at exit";
        ASSERT_EQ(controller.boxes.size(), row.asked ? 1u : 0u);
        if (row.asked) {
            EXPECT_EQ(controller.boxes[0].id, 63);
            EXPECT_EQ(controller.boxes[0].args, std::vector<std::wstring>{L"Product Two"});
        }
    }
}

// The in-use test: only another process's hold on a main program counts.
TEST_F(RunTest, InUseTable)
{
    ScratchDir folder;
    const std::wstring free = folder / L"free.exe";
    const std::wstring held = folder / L"held.exe";
    const std::wstring shared = folder / L"shared.exe";
    const std::wstring readOnly = folder / L"readonly.exe";
    const std::wstring subfolder = folder / L"folder.exe";
    for (const std::wstring& file : {free, held, shared, readOnly})
        WriteBytes(file, "MZ");
    // A read-only file refuses to be opened for writing even when nobody holds it, so that refusal
    // must not be taken for use. The folder named like a program checks the same for a path that
    // is no file.
    SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
    CreateDirectoryW(subfolder.c_str(), nullptr);
    // Windows checks sharing for each handle, not for each process, so a handle held by the test
    // itself acts like one of another program. With a share mode of 0, every further open for
    // reading or writing fails.
    UniqueHandle holdNoSharing(CreateFileW(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    // This holder shares everything, so an ordinary open of the file would still succeed. The file
    // counts as in use all the same, which calls for a test stricter than trying to read it.
    UniqueHandle holdSharing(CreateFileW(shared.c_str(), GENERIC_READ,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                         OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(holdNoSharing && holdSharing);

    struct Row {
        std::wstring mainApp;
        bool inUse;
        std::wstring named;
    };
    // A node may list several programs with semicolons between them. In the last row the two empty
    // parts and the folder are passed over, shared.exe is the first one held and is named, and
    // held.exe after it brings no second box.
    const std::vector<Row> rows = {
        {L"", false, L""},
        {free, false, L""},
        {folder / L"missing.exe", false, L""},
        {subfolder, false, L""},
        {readOnly, false, L""},
        {held, true, L"held.exe"},
        {shared, true, L"shared.exe"},
        {free + L";" + held, true, L"held.exe"},
        {L";;" + subfolder + L";" + shared + L";" + held, true, L"shared.exe"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mainApp);
        controller.boxes.clear();
        // The node is not part of the model's list: the check looks only at the node it is given,
        // whether or not that is checked.
        ZylUninstallNode node(L"N", L"N>", nullptr);
        node.mainApp = row.mainApp;
        EXPECT_EQ(model.IsNodeInUse(node), row.inUse);
        if (row.inUse) {
            ASSERT_EQ(controller.boxes.size(), 1u);
            EXPECT_EQ(controller.boxes[0].kind, L"info");
            EXPECT_EQ(controller.boxes[0].id, 47);
            // The box names the file without its folder.
            EXPECT_EQ(controller.boxes[0].args, std::vector<std::wstring>{row.named});
        } else {
            EXPECT_TRUE(controller.boxes.empty());
        }
    }
}

TEST_F(RunTest, AProgramInUseRefusesTheRemovalAndClearsRemoveAll)
{
    ScratchDir folder;
    const std::wstring held = folder / L"app.exe";
    WriteBytes(held, "MZ");
    UniqueHandle hold(CreateFileW(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    Add(L"Visible");
    ZylUninstallNode* hidden = Add(L"Hidden", false, nullptr, held);
    // The hidden node is unchecked and stays so. Its program still blocks a whole removal below,
    // so the check cannot rest on this mark alone.
    hidden->checked = false;

    // A hidden component is tested only when everything goes.
    controller.answer = 2;
    model.nodes[0]->checked = true;
    Add(L"Other")->checked = false;
    controller.answer = 1;
    // With "Other" left out the removal is partial, so the held program of the hidden node does
    // not matter.
    EXPECT_EQ(Confirm(), Confirmed);
    // Index 2 is "Other", after "Visible" and "Hidden". Checking it makes every visible node
    // chosen, which turns the same question into a whole removal and brings the hidden node into
    // the test.
    model.nodes[2]->checked = true;
    EXPECT_EQ(Confirm(), Refused);
    // The user agreed to remove everything, yet the flag must not stay set after the refusal: a
    // later partial choice or the exit would act on it.
    EXPECT_FALSE(model.removeAll);
    // The question comes first and the in-use notice after it, so the notice is the last box.
    EXPECT_EQ(controller.boxes.back().id, 47);
}

TEST_F(RunTest, AQuietRunMeetingAProgramInUseEndsWith10)
{
    ScratchDir folder;
    CapturedLog log(folder / L"run.log");
    const std::wstring held = folder / L"app.exe";
    WriteBytes(held, "MZ");
    UniqueHandle hold(CreateFileW(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    Add(L"App", true, nullptr, held);
    model.quiet = true;
    // Nobody is there to close the program and try again, so a quiet run ends the process instead
    // of returning a refusal, and the reason goes to the log with the full path.
    EXPECT_EQ(Confirm(), 100 + UninstallExitProgramInUse);
    EXPECT_FALSE(model.removeAll);
    EXPECT_TRUE(controller.boxes.empty());
    EXPECT_NE(log.Text().find(held + L" is in use"), std::wstring::npos);
}

TEST_F(RunTest, HiddenNodesFollowTheirVisibleAncestors)
{
    // The tree is Chosen > H1 > H2 and Left > H3, with TopHidden alone at the top. "Chosen" is not
    // set anywhere, so the test relies on nodes starting out checked.
    ZylUninstallNode* chosen = Add(L"Chosen");
    ZylUninstallNode* underChosen = Add(L"H1", false, chosen);
    ZylUninstallNode* deeper = Add(L"H2", false, underChosen);
    ZylUninstallNode* left = Add(L"Left");
    left->checked = false;
    ZylUninstallNode* underLeft = Add(L"H3", false, left);
    ZylUninstallNode* top = Add(L"TopHidden", false);
    for (ZylUninstallNode* node : {underChosen, deeper, top})
        node->checked = false;

    // H2 has a hidden parent, so its mark has to come down from "Chosen" through H1. TopHidden has
    // no visible ancestor to follow and keeps its false.
    model.SyncHiddenNodes();
    EXPECT_TRUE(underChosen->checked);
    EXPECT_TRUE(deeper->checked);
    EXPECT_FALSE(underLeft->checked);
    EXPECT_FALSE(top->checked);
    EXPECT_FALSE(left->checked);

    // In a whole removal the marks are left alone: H1 stays unchecked although "Chosen" above it
    // is checked.
    model.removeAll = true;
    underChosen->checked = false;
    model.SyncHiddenNodes();
    EXPECT_FALSE(underChosen->checked);
}

TEST_F(RunTest, TheTotalCountsTheChosenEntriesLinesAndSetsTheStepSize)
{
    ScratchDir folder;
    model.ownLogPath = folder / L"own.isu";
    model.sharedLogPath = folder / L"shared.isu";
    // Only the number of lines matters for the total; the paths are made different so that no two
    // records are the same.
    auto linesOf = [](int count) {
        Lines lines;
        for (int i = 0; i < count; ++i)
            lines.push_back({L"C:\\f" + std::to_wstring(i), L"FileCopy2"});
        return lines;
    };
    ZylUninstallNode* a = Add(L"A");
    ZylUninstallNode* b = Add(L"B");
    ZylUninstallNode* s = Add(L"S");
    ZylUninstallNode* off = Add(L"Off");
    s->shared = true;
    off->checked = false;
    // The log object comes from the first write, and entries written to the same path afterwards
    // must be counted through it too.
    model.ownLog = WriteEntry(model.ownLogPath, a->logEntry, linesOf(150));
    WriteEntry(model.ownLogPath, b->logEntry, linesOf(60));
    WriteEntry(model.ownLogPath, off->logEntry, linesOf(500));
    model.sharedLog = WriteEntry(model.sharedLogPath, s->logEntry, linesOf(40));

    MessageWindow window;
    std::shared_ptr<ZylUninstallProgress> progress = ZylUninstallProgress::Instance();
    progress->SetHwnd(window.Handle());
    model.CountUninstallItems();
    // 150 lines of A, 60 of B and 40 of S make 250. S is read from the shared log, and the 500
    // lines of the unchecked node are left out.
    EXPECT_EQ(progress->GetTotal(), 250);
    // Setting the position may post a notice of its own, so the window is emptied before the steps
    // are counted.
    progress->SetPosition(0);
    window.TakeProgressNotices();
    for (int i = 0; i < 10; ++i)
        progress->Step();
    // With a total of 250 a notice goes out for every second step, so ten steps give five. This
    // keeps a long removal from flooding the window.
    EXPECT_EQ(window.TakeProgressNotices().changed, 5);

    b->checked = false;
    s->checked = false;
    a->checked = false;
    ZylUninstallNode* c = Add(L"C");
    WriteEntry(model.ownLogPath, c->logEntry, linesOf(50));
    model.CountUninstallItems();
    // Only the 50 lines of C are left. The step size must shrink with the total, so now each of
    // the three steps posts a notice.
    EXPECT_EQ(progress->GetTotal(), 50);
    progress->SetPosition(0);
    window.TakeProgressNotices();
    for (int i = 0; i < 3; ++i)
        progress->Step();
    EXPECT_EQ(window.TakeProgressNotices().changed, 3);
    // The progress object is shared by the whole process, while the window ends with this test, so
    // the handle is taken back.
    progress->SetHwnd(nullptr);
}

// Scratch keys below HKLM\Software in both views, removed at the end.
class ScratchKeys {
public:
    ScratchKeys() : base_(L"Software\\ZylUninsSweep-" + testsupport::UniqueSuffix()) {}
    ~ScratchKeys()
    {
        // The two views of HKLM\Software are separate trees, so a key made in one is not removed
        // by deleting it in the other.
        for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
            ZylRegKey key(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS | view);
            key.DeleteKey(base_);
        }
    }
    std::wstring Path(const std::wstring& sub) const { return base_ + L"\\" + sub; }
    // A key given a value is not empty and must survive the sweep. A failed ASSERT leaves only
    // this helper, not the test that called it.
    static void Create(const std::wstring& path, REGSAM view, const wchar_t* value = nullptr)
    {
        ZylRegKey key(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS | view);
        ASSERT_TRUE(key.Open(path, true));
        if (value)
            key.SetString(value, L"kept");
    }
    static bool Exists(const std::wstring& path, REGSAM view)
    {
        ZylRegKey key(HKEY_LOCAL_MACHINE, KEY_READ | view);
        return key.KeyExists(path);
    }

private:
    std::wstring base_;
};

// Builds a record of a key left behind, its fields parted by the character 0x7F: root, path and,
// when given, a view marker. Without a marker there is no trailing separator, so the record has
// two fields.
std::wstring LeftOver(const std::wstring& root, const std::wstring& path, const std::wstring& marker = L"")
{
    return root + L"\x7f" + path + (marker.empty() ? L"" : L"\x7f" + marker);
}

TEST_F(RunTest, TheSweepDeletesEmptiedKeysPassAfterPass)
{
    ScratchKeys keys;
    const std::wstring parent = keys.Path(L"Parent");
    const std::wstring child = parent + L"\\Child";
    const std::wstring valued = keys.Path(L"Valued");
    const std::wstring view64 = keys.Path(L"Only64");
    const std::wstring named = keys.Path(L"NameWithREG64");
    // Creating the child creates "Parent" on the way, so the parent holds nothing but this subkey.
    ScratchKeys::Create(child, KEY_WOW64_32KEY);
    ScratchKeys::Create(valued, KEY_WOW64_32KEY, L"v");
    // "Only64" and "NameWithREG64" exist in both views, so the checks can tell which of the two
    // was deleted.
    ScratchKeys::Create(view64, KEY_WOW64_64KEY);
    ScratchKeys::Create(view64, KEY_WOW64_32KEY);
    ScratchKeys::Create(named, KEY_WOW64_32KEY);
    ScratchKeys::Create(named, KEY_WOW64_64KEY);

    // The parent is listed before its child on purpose. The first pass cannot delete it, as it
    // still has a subkey, but takes the child; a further pass then finds the parent empty. The
    // last record has an empty path and must not lead to the root itself.
    model.SweepCreatedKeys({
        LeftOver(L"HKEY_LOCAL_MACHINE", parent),
        LeftOver(L"HKEY_LOCAL_MACHINE", child),
        LeftOver(L"HKEY_LOCAL_MACHINE", valued),
        LeftOver(L"HKEY_LOCAL_MACHINE", view64, L"REG64"),
        LeftOver(L"HKEY_LOCAL_MACHINE", named),
        LeftOver(L"HKEY_LOCAL_MACHINE", L""),
    });
    EXPECT_FALSE(ScratchKeys::Exists(child, KEY_WOW64_32KEY));
    EXPECT_FALSE(ScratchKeys::Exists(parent, KEY_WOW64_32KEY));
    EXPECT_TRUE(ScratchKeys::Exists(valued, KEY_WOW64_32KEY));
    EXPECT_FALSE(ScratchKeys::Exists(view64, KEY_WOW64_64KEY));
    EXPECT_TRUE(ScratchKeys::Exists(view64, KEY_WOW64_32KEY));
    // "REG64" in the path is not the view field.
    EXPECT_FALSE(ScratchKeys::Exists(named, KEY_WOW64_32KEY));
    EXPECT_TRUE(ScratchKeys::Exists(named, KEY_WOW64_64KEY));
}

TEST_F(RunTest, TheSweepSkipsUnknownRootNames)
{
    const std::wstring path = L"ZylUninsSweepRoot-" + testsupport::UniqueSuffix();
    ZylRegKey classes(HKEY_CLASSES_ROOT, KEY_ALL_ACCESS);
    ASSERT_TRUE(classes.CreateKey(path));
    // Root names have to match exactly, so neither a made-up name nor the right one in small
    // letters reaches the key.
    model.SweepCreatedKeys({LeftOver(L"HKEY_NOWHERE", path), LeftOver(L"hkey_classes_root", path)});
    EXPECT_TRUE(classes.KeyExists(path));
    // The same path with the proper root name is deleted, which shows that the key survived above
    // because of the name and not for lack of rights.
    model.SweepCreatedKeys({LeftOver(L"HKEY_CLASSES_ROOT", path)});
    EXPECT_FALSE(classes.KeyExists(path));
}

TEST_F(RunTest, LinkFileIsFollowedOnlyToAShortcut)
{
    ScratchDir folder;
    struct Row {
        std::wstring name;
        std::wstring linkValue;
        bool deleted;
    };
    const std::wstring group = folder / L"Group";
    CreateDirectoryW(group.c_str(), nullptr);
    // Emptied folders above a deleted shortcut go too: this one stays.
    WriteBytes(folder / L"keep.txt", "k");
    // The last four rows must leave the file alone: a wrong extension, a path with "..", one that
    // names a stream of the file, and one that depends on the current folder. The group folder is
    // already gone when the ".." row runs, but Windows resolves that part by text, so the path
    // would still reach the file.
    const std::vector<Row> rows = {
        {L"Group\\Uninstall.lnk", group + L"\\Uninstall.lnk", true},
        {L"Uninstall.LNK", folder / L"Uninstall.LNK", true},
        {L"data.txt", folder / L"data.txt", false},
        {L"dotted.lnk", folder / L"Group\\..\\dotted.lnk", false},
        {L"stream.lnk", folder / L"stream.lnk:alt", false},
        {L"relative.lnk", L"relative.lnk", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.linkValue);
        const std::wstring file = folder / row.name;
        WriteBytes(file, "L");
        // The path is not passed in: DeleteLinkFile gets only the key and reads the value from the
        // product's entry.
        product.SetString(SharedConstants::ValueLinkFile, row.linkValue);
        model.DeleteLinkFile(product.Key());
        EXPECT_EQ(Exists(file), !row.deleted);
    }
    // The emptied folder of the shortcut went with it.
    EXPECT_FALSE(Exists(group));
}

TEST(IsShortcutPath, ShortcutPathTable)
{
    struct Row {
        const wchar_t* path;
        bool shortcut;
    };
    // A shortcut path must be absolute, starting with a drive and a backslash or with a server and
    // a share. In \\server\x.lnk the last part is the share, so no file is named, and C:x.lnk
    // depends on the drive's current folder. Wildcards, quotes, "..", doubled backslashes and a
    // trailing one are refused, while the extension may be in any case.
    const Row rows[] = {
        {L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Group\\Uninstall Product.lnk", true},
        {L"d:\\x.LnK", true},
        {L"\\\\server\\share\\menu\\x.lnk", true},
        {L"\\\\server\\share\\x.lnk", true},
        {L"\\\\server\\x.lnk", false},
        {L"\\\\\\x.lnk", false},
        {L"C:x.lnk", false},
        {L"x.lnk", false},
        {L"\\x.lnk", false},
        {L"C:\\a\\*.lnk", false},
        {L"C:\\a\\b.lnk\\", false},
        {L"C:\\a\\\"b.lnk", false},
        {L"C:\\a\\..\\b.lnk", false},
        {L"C:\\a\\\\b.lnk", false},
        {L"C:\\Windows\\win.ini", false},
        {L"C:\\a\\.lnk", true},
        {L".lnk", false},
        {L"", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(IsShortcutPath(row.path), row.shortcut) << row.path;
}

TEST_F(RunTest, TheEntryIsDeletedOnlyForAValidKey)
{
    // An empty key, or one with dots or a lone backslash, could name the key above all products'
    // entries. Another product's entry shows whether anything there was touched.
    ScratchProduct sibling;
    sibling.Create();
    for (const wchar_t* key : {L"", L"\\", L"..", L"a\\..\\.."})
        model.DeleteUninstallKey(key);
    EXPECT_TRUE(sibling.Exists());
    model.DeleteUninstallKey(sibling.Key());
    EXPECT_FALSE(sibling.Exists());
}

TEST_F(RunTest, ASharedComponentListedByAnotherProductIsKnown)
{
    const std::wstring entry = EntryName(L"Common>Runtime", 2);
    product.SetString(L"SharedComponent", L"[" + entry + L"]");
    // The product's own list holds the entry but does not count, or no shared component could ever
    // be removed.
    EXPECT_FALSE(model.IsSharedWithOtherProduct(entry));
    ScratchProduct other;
    // The entry comes second in the list, so the search must go past the first bracket pair.
    other.SetString(L"SharedComponent", L"[x][" + entry + L"]");
    EXPECT_TRUE(model.IsSharedWithOtherProduct(entry));
    // A name that is only the beginning of a listed one must not match; the whole entry is
    // compared.
    EXPECT_FALSE(model.IsSharedWithOtherProduct(EntryName(L"Common>Run", 2)));
}

TEST_F(RunTest, AtExitEveryFileOfTheProductGoesButTheRunningOne)
{
    for (bool runsAsUnins000 : {false, true}) {
        SCOPED_TRACE(runsAsUnins000);
        ScratchDir folder;
        const std::wstring key = product.Key();
        model.resName = L"Skin.zip";
        // The uninstaller may run under either name. The one that is running cannot be deleted and
        // stays, while the other belongs to the files that go.
        model.programPath = folder / (runsAsUnins000 ? L"unins000.exe" : key + L".exe");
        const std::vector<std::wstring> gone = {
            key + L".isu", key + L".bak", key + L".xml", key + L".dat", L"Install.pic", L"Skin.zip",
            runsAsUnins000 ? key + L".exe" : L"unins000.exe",
        };
        // Near misses that must stay: a resource file other than the one in resName, a name that
        // goes on after the key without a dot, and the bare key without an extension.
        const std::vector<std::wstring> kept = {L"ZylInstallRes.zip", L"other.txt", key + L"X.txt", key};
        for (const std::wstring& name : gone)
            WriteBytes(folder / name, "x");
        for (const std::wstring& name : kept)
            WriteBytes(folder / name, "x");
        WriteBytes(model.programPath, "MZ");
        // Windows refuses to delete a read-only file, so the attribute has to be cleared first for
        // this one to go.
        SetFileAttributesW((folder / (key + L".bak")).c_str(), FILE_ATTRIBUTE_READONLY);
        // The name fits the pattern of key and extension, but this is a folder, and only files are
        // deleted.
        CreateDirectoryW((folder / (key + L".d")).c_str(), nullptr);

        model.DeleteOwnFiles();
        for (const std::wstring& name : gone)
            EXPECT_FALSE(Exists(folder / name)) << name;
        for (const std::wstring& name : kept)
            EXPECT_TRUE(Exists(folder / name)) << name;
        EXPECT_TRUE(Exists(model.programPath));
        EXPECT_TRUE(Exists(folder / (key + L".d")));
    }
}

TEST_F(RunTest, OnExitRemovesNothingBeforeAFinishedWholeRemoval)
{
    ScratchDir folder;
    model.programPath = folder / (product.Key() + L".exe");
    // Install.pic is among the files DeleteOwnFiles takes, so it serves as the witness: it must
    // survive all three calls of OnExit, two with an unfinished state and one with a finished but
    // partial removal.
    WriteBytes(folder / L"Install.pic", "x");
    for (int state : {0, 1}) {
        model.removeAll = true;
        model.state = state;
        model.OnExit();
    }
    model.removeAll = false;
    model.state = 2;
    model.OnExit();
    EXPECT_TRUE(Exists(folder / L"Install.pic"));
}

// A whole run of DoUninstall over logs in a scratch folder.
class DoUninstallTest : public RunTest {
protected:
    DoUninstallTest()
    {
        model.ownLogPath = folder / (product.Key() + L".isu");
        model.sharedLogPath = folder / L"SharedComponents.isu";
        progress->SetHwnd(window.Handle());
    }
    // Runs before the fixture's members are destroyed, so the shared progress object drops the
    // handle while the window still exists.
    ~DoUninstallTest() override
    {
        progress->SetHwnd(nullptr);
        for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
            ZylRegKey key(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS | view);
            key.DeleteKey(scratchKey);
        }
    }

    // A component whose removal runs a program that appends its name to the
    // trace, and deletes its file.
    void Component(const std::wstring& logPath, const std::wstring& entry, const std::wstring& name, Lines more = {})
    {
        WriteBytes(folder / (name + L".txt"), name.size() ? "x" : "");
        // The program's line in the trace is the proof that an entry was undone, and the sequence
        // of names there shows the order of removal. Extra lines are put after these two.
        Lines lines = {
            {MakeExecuteRecordData(testsupport::ProgramDir() + L"\\AppendArgs.exe",
                                   L"\"" + trace + L"\" " + name, true, false),
             L"Execute"},
            {MakePathRecordData(folder / (name + L".txt")), L"FileCopy2"},
        };
        lines.insert(lines.end(), more.begin(), more.end());
        WriteEntry(logPath, entry, lines);
    }

    // Must come after the components are written, since the tree is built from the entries found
    // in the two logs.
    void Load()
    {
        model.ownLog = ZylUninstallLogFactory::Instance().GetLog(model.ownLogPath, false);
        model.sharedLog = ZylUninstallLogFactory::Instance().GetLog(model.sharedLogPath, false);
        model.BuildTree();
    }

    // Without the file no program has run, which reads as an empty trace and not as an error.
    std::string Trace() { return Exists(trace) ? testsupport::ReadBytes(trace) : std::string(); }

    ScratchDir folder;
    // This initializer uses the folder, so the folder has to stay declared before it.
    std::wstring trace = folder / L"trace.txt";
    std::wstring scratchKey = L"Software\\ZylUninsRun-" + testsupport::UniqueSuffix();
    MessageWindow window;
    std::shared_ptr<ZylUninstallProgress> progress = ZylUninstallProgress::Instance();
};

TEST_F(DoUninstallTest, TheWholeProductGoesFromTheLastNodeToTheFirst)
{
    // Emptied folders are removed along with their files, so one file that belongs to no component
    // keeps the scratch folder in place.
    WriteBytes(folder / L"keep.txt", "k");
    const std::wstring link = folder / L"Menu\\Uninstall.lnk";
    CreateDirectoryW((folder / L"Menu").c_str(), nullptr);
    WriteBytes(link, "L");
    product.SetString(SharedConstants::ValueLinkFile, link);
    Component(model.ownLogPath, EntryName(L"A"), L"A");
    Component(model.ownLogPath, EntryName(L"A>B"), L"B");
    Component(model.ownLogPath, EntryName(L"C"), L"C");
    WriteBytes(ReplaceExtension(model.ownLogPath, L".bak"), "twin");
    Load();
    model.removeAll = true;

    model.DoUninstall();
    // The nodes stand as A, A>B, C and are undone backwards. B thus goes before its parent A, and
    // a child is not left without the component it hangs below.
    EXPECT_EQ(Trace(), "C\nB\nA\n");
    for (const wchar_t* file : {L"A.txt", L"B.txt", L"C.txt"})
        EXPECT_FALSE(Exists(folder / file)) << file;
    // With nothing left of the product, its registration, shortcut, log and the log's .bak twin
    // must all be gone.
    EXPECT_FALSE(product.Exists());
    EXPECT_FALSE(Exists(link));
    EXPECT_FALSE(Exists(model.ownLogPath));
    EXPECT_FALSE(Exists(ReplaceExtension(model.ownLogPath, L".bak")));
    EXPECT_EQ(model.GetState(), 2);
    // The caption follows the component being removed, and the first node is the last one taken.
    EXPECT_EQ(progress->GetCaption(), L"A");
    EXPECT_EQ(progress->GetPosition(), progress->GetTotal());
    // The change notices went to the pump while the workers ran.
    EXPECT_EQ(window.TakeProgressNotices().finished, 1);
}

TEST_F(DoUninstallTest, APartialRemovalKeepsTheRestAndTheRegistration)
{
    Component(model.ownLogPath, EntryName(L"A"), L"A");
    Component(model.ownLogPath, EntryName(L"B"), L"B");
    Load();
    // Index 1 is B, the second entry written.
    model.nodes[1]->checked = false;
    model.removeAll = false;

    model.DoUninstall();
    EXPECT_EQ(Trace(), "A\n");
    EXPECT_TRUE(Exists(folder / L"B.txt"));
    EXPECT_TRUE(product.Exists());
    // The log is asked for again after the run: A's entry has been taken out and B's kept, so a
    // later run can still remove B.
    EXPECT_EQ(ZylUninstallLogFactory::Instance().GetLog(model.ownLogPath, false)->GetEntries(),
              std::vector<std::wstring>{EntryName(L"B")});
}

TEST_F(DoUninstallTest, AQuietRunPostsOnlyTheFinishNotice)
{
    // The switch is set both in the parser and in the model. As the parser is shared, it is
    // cleared again at the end of the test.
    ZylUninstallCmdParse::Instance()->Parse(L"/quiet");
    model.quiet = true;
    Component(model.ownLogPath, EntryName(L"A"), L"A");
    Load();
    model.DoUninstall();
    MessageWindow::Notices notices = window.TakeProgressNotices();
    EXPECT_EQ(notices.changed, 0);
    EXPECT_EQ(notices.finished, 1);
    ZylUninstallCmdParse::Instance()->Parse(L"");
}

TEST_F(DoUninstallTest, AKeyLeftByTheFirstComponentIsSweptAfterTheLast)
{
    const std::wstring parent = scratchKey + L"\\Parent";
    const std::wstring child = parent + L"\\Child";
    // Creates "Parent" as well, in the 64-bit view that both records name.
    ScratchKeys::Create(child, KEY_WOW64_64KEY);
    // B is removed first and leaves its key, which still holds A's.
    Component(model.ownLogPath, EntryName(L"A"), L"A",
              {{MakeRegKeyRecordData(L"HKEY_LOCAL_MACHINE", child, RecordView::Reg64), L"CreateKey"}});
    Component(model.ownLogPath, EntryName(L"B"), L"B",
              {{MakeRegKeyRecordData(L"HKEY_LOCAL_MACHINE", parent, RecordView::Reg64), L"CreateKey"}});
    Load();
    model.removeAll = true;
    // B's undo cannot delete "Parent" while "Child" is in it. A's undo then deletes "Child", and
    // only the sweep after the last component can take the emptied parent.
    model.DoUninstall();
    EXPECT_EQ(Trace(), "B\nA\n");
    EXPECT_FALSE(ScratchKeys::Exists(child, KEY_WOW64_64KEY));
    EXPECT_FALSE(ScratchKeys::Exists(parent, KEY_WOW64_64KEY));
}

TEST_F(DoUninstallTest, ASharedComponentAnotherProductListsIsNotUndone)
{
    const std::wstring shared = EntryName(L"Common>Runtime", 2);
    Component(model.sharedLogPath, shared, L"Runtime");
    Component(model.ownLogPath, EntryName(L"App"), L"App");
    product.SetString(L"SharedComponent", L"[" + shared + L"]");
    ScratchProduct other;
    other.SetString(L"SharedComponent", L"[" + shared + L"]");
    Load();
    // Three nodes from two entries: App, the level "Common" that has no entry of its own, and
    // Runtime below it.
    ASSERT_EQ(model.GetNodeCount(), 3);
    model.removeAll = true;
    model.DoUninstall();
    // Neither Runtime's program nor its file record was undone, though removeAll was set, because
    // the other product still lists the component.
    EXPECT_EQ(Trace(), "App\n");
    EXPECT_TRUE(Exists(folder / L"Runtime.txt"));
    EXPECT_EQ(ZylUninstallLogFactory::Instance().GetLog(model.sharedLogPath, false)->GetEntries(),
              std::vector<std::wstring>{shared});
    EXPECT_EQ(other.GetString(L"SharedComponent"), L"[" + shared + L"]");

    // The other product's removal then takes it.
    ZylUninstallModel second;
    second.productKey = other.Key();
    // No log was written for this product, so the second run has only the shared log to work from.
    second.ownLogPath = folder / (other.Key() + L".isu");
    second.sharedLogPath = model.sharedLogPath;
    second.ownLog = ZylUninstallLogFactory::Instance().GetLog(second.ownLogPath, false);
    second.sharedLog = model.sharedLog;
    second.BuildTree();
    second.removeAll = true;
    second.DoUninstall();
    // The trace is appended to, so "App" is from the first run. Runtime goes now, as the first
    // product's entry no longer lists it.
    EXPECT_EQ(Trace(), "App\nRuntime\n");
    // Its only entry was undone, so the shared log file goes too.
    EXPECT_FALSE(Exists(model.sharedLogPath));
}

} // namespace
