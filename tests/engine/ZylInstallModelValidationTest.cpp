// Validation before installing: the system rules, the checks of the
// install button, the programs in use and the proposed install path.
#include "engine/ZylInstallModel.h"

#include "common/GuidHelpers.h"
#include "common/Handles.h"
#include "common/PathHelpers.h"
#include "common/SharedConstants.h"
#include "common/SystemHelpers.h"
#include "common/ZylInstallCmdParse.h"
#include "common/ZylRegKey.h"
#include "common/ZylUIMessageProxy.h"
#include "config/InstalledProduct.h"
#include "engine/InstallExitCode.h"
#include "tests/support/FakeSystemInfo.h"
#include "tests/support/FakeUIController.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <winioctl.h>

#include <functional>
#include <memory>

namespace {

using testsupport::Exists;
using testsupport::ScratchDir;
using testsupport::WriteBytes;

// The ull suffix makes the shift and products such as 100 * kGiB 64-bit; as plain int the product
// would overflow.
constexpr std::uint64_t kGiB = 1ull << 30;
constexpr std::uint64_t kMiB = 1ull << 20;

// Common ground for the validation tests. Each test changes just the system facts it is about and
// then calls the model. The model is declared after the controller, so it is destroyed first and
// never outlives the controller it points to.
class ValidationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The parsed command line belongs to a process-wide instance, so a "/silent" from an
        // earlier test would otherwise still hold here.
        ZylInstallCmdParse::Instance()->Parse(L"");
        model.SetUIController(&controller);
        // The baseline passes each check: a fixed drive, 100 GiB free on C and 16 GiB of memory.
        // Only C gets a figure, so the tests count on the scratch folder being on that drive.
        fake.driveType = DRIVE_FIXED;
        fake.freeBytes[L'C'] = 100 * kGiB;
        fake.totalPhys = 16 * kGiB;
    }
    void TearDown() override
    {
        ZylInstallCmdParse::Instance()->Parse(L"");
        model.SetUIController(nullptr);
    }

    // Adds a component to the model, which holds it by pointer; the returned reference therefore
    // stays good when a later call makes the list grow.
    ZylInstallNode& AddNode(const std::wstring& caption, bool checked = true, bool visible = true)
    {
        auto* node = new ZylInstallNode(caption);
        node->Checked = checked;
        node->Visible = visible;
        model.nodes.push_back(node);
        return *node;
    }


    // Reduces the recorded boxes to their ids, in the order shown. It reads the plain controller,
    // so tests that attach another one must look at that one's boxes instead.
    std::vector<UIMessageId> Shown() const
    {
        std::vector<UIMessageId> ids;
        for (const FakeUIController::Box& box : controller.boxes)
            ids.push_back(box.id);
        return ids;
    }

    FakeSystemInfo fake;
    FakeUIController controller;
    ZylInstallModel model;
    ScratchDir scratch;
};

// ---- CheckSystem ---------------------------------------------------------

struct SystemCase {
    const char* name;
    bool productX64;
    // Concerns 32-bit products on 64-bit Windows: 0 lets them in, 1 and 2 refuse them with box 26.
    // A 64-bit product on 32-bit Windows is refused even at 0.
    int checkOsBit;
    WORD architecture;
    // 1 asks on version 5.1 with box 23, 2 refuses version 6.0 with box 24 but lets 6.1 pass, and
    // 3 applies no rule.
    int checkXp;
    DWORD major;
    DWORD minor;
    bool silent;
    // The button returned by the fake box: 1 goes on, 2 declines.
    int answer;
    // -1: accepted.
    int exitCode;
    std::vector<UIMessageId> shown;
};

class SystemTable : public ValidationTest, public ::testing::WithParamInterface<SystemCase> {};

TEST_P(SystemTable, AcceptsOrRefuses)
{
    const SystemCase& c = GetParam();
    // Uses the short "/s", while the other tests write "/silent", so both spellings are exercised.
    if (c.silent)
        ZylInstallCmdParse::Instance()->Parse(L"/s");
    model.config.IsX64 = c.productX64;
    model.config.CheckOSBit = c.checkOsBit;
    model.config.CheckXP = c.checkXp;
    model.config.ProjectName = L"Probe";
    fake.architecture = c.architecture;
    fake.ntMajor = c.major;
    fake.ntMinor = c.minor;
    controller.answer = c.answer;
    // CheckSystem refuses by ending the run, not by a return value, so the call is wrapped to turn
    // that end into a code that can be compared.
    EXPECT_EQ(c.exitCode, ExitCodeOf([&] { model.CheckSystem(); }));
    EXPECT_EQ(c.shown, Shown());
}

constexpr WORD kX64 = PROCESSOR_ARCHITECTURE_AMD64;
constexpr WORD kX86 = PROCESSOR_ARCHITECTURE_INTEL;

// The silent rows pair with interactive ones: the exit code is 11 in both, but no box appears.
// XpAskSilentEnds carries the answer 1, which would go on if the box were shown; without a box the
// question counts as declined.
INSTANTIATE_TEST_SUITE_P(
    Validation, SystemTable,
    ::testing::Values(
        SystemCase{"X64ProductOn32Bit", true, 0, kX86, 0, 10, 0, false, 1, 11, {25}},
        SystemCase{"X64ProductOn32BitSilent", true, 0, kX86, 0, 10, 0, true, 1, 11, {}},
        SystemCase{"X64ProductOn64Bit", true, 1, kX64, 0, 10, 0, false, 1, -1, {}},
        SystemCase{"X86ProductOn64BitAllowed", false, 0, kX64, 0, 10, 0, false, 1, -1, {}},
        SystemCase{"X86ProductOn64BitRefused", false, 1, kX64, 0, 10, 0, false, 1, 11, {26}},
        SystemCase{"X86ProductOnIa64Refused", false, 2, PROCESSOR_ARCHITECTURE_IA64, 0, 10, 0, false, 1, 11, {26}},
        SystemCase{"XpAskedAndGoesOn", false, 0, kX86, 1, 5, 1, false, 1, -1, {23}},
        SystemCase{"XpAskedAndDeclined", false, 0, kX86, 1, 5, 1, false, 2, 11, {23}},
        SystemCase{"XpAskSilentEnds", false, 0, kX86, 1, 5, 1, true, 1, 11, {}},
        SystemCase{"VistaRefused", false, 0, kX86, 2, 6, 0, false, 1, 11, {24}},
        SystemCase{"VistaRefusedSilent", false, 0, kX86, 2, 6, 0, true, 1, 11, {}},
        SystemCase{"Windows7Passes", false, 0, kX86, 2, 6, 1, false, 1, -1, {}},
        SystemCase{"OtherRuleValue", false, 0, kX86, 3, 5, 1, false, 1, -1, {}}),
    [](const ::testing::TestParamInfo<SystemCase>& info) { return info.param.name; });

// ---- CheckBeforeInstall --------------------------------------------------

struct BeforeInstallCase {
    const char* name;
    // Relative to the scratch folder when it does not begin with a drive;
    // null: the scratch folder's "App".
    const wchar_t* path;
    // The rows fill these fields by position, so a field added in the middle shifts the values of
    // the existing rows. The defaults serve the trailing fields that a row leaves out.
    bool silent = false;
    bool checked = true;
    UINT driveType = DRIVE_FIXED;
    // 0 stands for an unknown amount, and the memory check lets that pass.
    std::uint64_t memory = 16 * kGiB;
    bool productX64 = false;
    bool checkMemory = false;
    std::uint64_t freeBytes = 100 * kGiB;
    // Compared with the free space first and reported with box 5; needSpace comes after it and is
    // reported with box 7. Both meet the same figure here, because the target is on C as well.
    std::uint64_t packageSpace = 0;
    std::uint64_t needSpace = 0;
    bool passes = false;
    std::vector<UIMessageId> shown;
    // The texts handed to the box. An empty list means that the row does not check them, not that
    // there must be none.
    std::vector<std::wstring> arguments;
};

class BeforeInstallTable : public ValidationTest, public ::testing::WithParamInterface<BeforeInstallCase> {};

TEST_P(BeforeInstallTable, Checks)
{
    const BeforeInstallCase& c = GetParam();
    if (c.silent)
        ZylInstallCmdParse::Instance()->Parse(L"/silent");
    // A single component, so a row that unchecks it leaves nothing to install and gets box 4.
    AddNode(L"Main", c.checked);
    fake.driveType = c.driveType;
    fake.totalPhys = c.memory;
    fake.freeBytes[L'C'] = c.freeBytes;
    model.config.IsX64 = c.productX64;
    model.config.CheckMemory = c.checkMemory;
    model.packageSpace = c.packageSpace;
    model.needSpace = c.needSpace;
    model.installPath = c.path ? c.path : scratch / L"App";
    wchar_t current[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, current);
    // Should a relative path be created by mistake, it would land in the scratch folder and not in
    // the directory the tests were started from.
    SetCurrentDirectoryW(scratch.Path().c_str());

    // A refusal of this table comes back as false even in a silent run; the run itself is not
    // ended.
    EXPECT_EQ(c.passes, model.CheckBeforeInstall());
    // Restored before anything else can leave the test, because Windows does not remove a folder
    // that is a process's current directory and the scratch folder has to go.
    SetCurrentDirectoryW(current);
    EXPECT_EQ(c.shown, Shown());
    if (!c.arguments.empty()) {
        // Stops the test when there is no box, since the next line reads the first one.
        ASSERT_EQ(1u, controller.boxes.size());
        EXPECT_EQ(c.arguments, controller.boxes[0].args);
    }
}

// The limits are tested at their edges. Exactly 2 GiB is refused for a 32-bit product and one byte
// more passes; exactly 4 GiB is refused for a 64-bit one. Space may be used up completely: 300 MiB
// needed with 300 MiB free passes. The box names whole MiB, so 400 MiB and 5 bytes is shown as
// "400".
INSTANTIATE_TEST_SUITE_P(
    Validation, BeforeInstallTable,
    ::testing::Values(
        BeforeInstallCase{"Passes", nullptr, false, true, DRIVE_FIXED, 16 * kGiB, false, true, 100 * kGiB, 0, 0, true},
        BeforeInstallCase{"Blank", L"   ", false, true, DRIVE_FIXED, 16 * kGiB, false, false, 100 * kGiB, 0, 0, false,
                          {3}},
        BeforeInstallCase{"BlankSilent", L"\t ", true, true, DRIVE_FIXED, 16 * kGiB, false, false, 100 * kGiB, 0, 0,
                          false, {}},
        BeforeInstallCase{"Relative", L"Product\\App", false, true, DRIVE_FIXED, 16 * kGiB, false, false, 100 * kGiB,
                          0, 0, false, {6}},
        BeforeInstallCase{"RootRelative", L"\\Product", true, true, DRIVE_FIXED, 16 * kGiB, false, false, 100 * kGiB,
                          0, 0, false, {}},
        BeforeInstallCase{"CdRom", nullptr, false, true, DRIVE_CDROM, 16 * kGiB, false, false, 100 * kGiB, 0, 0, false,
                          {6}},
        BeforeInstallCase{"NoRootDir", nullptr, true, true, DRIVE_NO_ROOT_DIR, 16 * kGiB, false, false, 100 * kGiB, 0,
                          0, false, {}},
        BeforeInstallCase{"Memory2GiBFor32Bit", nullptr, false, true, DRIVE_FIXED, 2 * kGiB, false, true, 100 * kGiB,
                          0, 0, false, {55}},
        BeforeInstallCase{"MemoryAbove2GiBFor32Bit", nullptr, false, true, DRIVE_FIXED, 2 * kGiB + 1, false, true,
                          100 * kGiB, 0, 0, true},
        BeforeInstallCase{"Memory4GiBFor64Bit", nullptr, false, true, DRIVE_FIXED, 4 * kGiB, true, true, 100 * kGiB,
                          0, 0, false, {60}},
        BeforeInstallCase{"MemoryUnknownPasses", nullptr, false, true, DRIVE_FIXED, 0, true, true, 100 * kGiB, 0, 0,
                          true},
        BeforeInstallCase{"MemoryNotChecked", nullptr, false, true, DRIVE_FIXED, kGiB, false, false, 100 * kGiB, 0, 0,
                          true},
        BeforeInstallCase{"NothingChecked", nullptr, false, false, DRIVE_FIXED, 16 * kGiB, false, false, 100 * kGiB, 0,
                          0, false, {4}},
        BeforeInstallCase{"SystemDriveTooSmall", nullptr, false, true, DRIVE_FIXED, 16 * kGiB, false, false,
                          300 * kMiB, 301 * kMiB, 0, false, {5}, {L"301"}},
        BeforeInstallCase{"TargetDriveTooSmall", nullptr, false, true, DRIVE_FIXED, 16 * kGiB, false, false,
                          300 * kMiB, 200 * kMiB, 400 * kMiB + 5, false, {7}, {L"400"}},
        BeforeInstallCase{"TargetDriveTooSmallSilent", nullptr, true, true, DRIVE_FIXED, 16 * kGiB, false, false,
                          300 * kMiB, 200 * kMiB, 400 * kMiB, false, {}},
        BeforeInstallCase{"JustEnoughSpace", nullptr, false, true, DRIVE_FIXED, 16 * kGiB, false, false, 300 * kMiB,
                          300 * kMiB, 300 * kMiB, true}),
    [](const ::testing::TestParamInfo<BeforeInstallCase>& info) { return info.param.name; });

TEST_F(ValidationTest, RelativePathIsNotCreatedAnywhere)
{
    AddNode(L"Main");
    model.installPath = L"Product";
    SetCurrentDirectoryW(scratch.Path().c_str());
    EXPECT_FALSE(model.CheckBeforeInstall());
    // Leaves the scratch folder so that it can be removed; the check below uses a full path and
    // does not depend on the current directory.
    SetCurrentDirectoryW(testsupport::ProgramDir().c_str());
    EXPECT_FALSE(Exists(scratch / L"Product"));
}

TEST_F(ValidationTest, PathIsTrimmedAndTheFoldersMadeToCheckItGoAgain)
{
    // The installation makes the folder when it starts; checks that pass
    // or fail leave nothing behind, a folder that was there stays.
    ZylInstallNode& node = AddNode(L"Main");
    model.installPath = L"  " + (scratch / L"Deep\\App") + L" \t";
    EXPECT_TRUE(model.CheckBeforeInstall());
    EXPECT_EQ(scratch / L"Deep\\App", model.installPath);
    EXPECT_FALSE(testsupport::Exists(scratch / L"Deep"));

    node.SetChecked(false);
    EXPECT_FALSE(model.CheckBeforeInstall());
    EXPECT_FALSE(testsupport::Exists(scratch / L"Deep"));

    node.SetChecked(true);
    CreateDirectoryW((scratch / L"Deep").c_str(), nullptr);
    EXPECT_TRUE(model.CheckBeforeInstall());
    EXPECT_TRUE(testsupport::Exists(scratch / L"Deep"));
    EXPECT_FALSE(testsupport::Exists(scratch / L"Deep\\App"));
}

TEST_F(ValidationTest, PathThatCannotBeCreatedEndsASilentRunWith4)
{
    AddNode(L"Main");
    // A plain file stands where a folder is needed, so "file\App" cannot be created whatever
    // rights the test runs with.
    WriteBytes(scratch / L"file", "x");
    model.installPath = scratch / L"file\\App";
    EXPECT_FALSE(model.CheckBeforeInstall());
    EXPECT_EQ(std::vector<UIMessageId>{6}, Shown());

    ZylInstallCmdParse::Instance()->Parse(L"/silent");
    // The same path again, now without anyone to choose another: the run ends with a code instead
    // of returning false.
    EXPECT_EQ(ExitFolderFailed, ExitCodeOf([&] { model.CheckBeforeInstall(); }));
}

TEST_F(ValidationTest, ForcedPathReplacesTheChoiceUnlessTheProductIsInstalled)
{
    ZylInstallNode& node = AddNode(L"Main");
    ScratchDir package;
    WriteBytes(package / L"core.zip", "zip");
    node.PackagePath = package / L"core.zip";
    // The space is reckoned from this figure; the package on disk is three bytes long and its real
    // size does not show in the result.
    node.TotalSize = 300 * kMiB;
    const std::wstring forced = scratch / L"Forced";
    // The forced path ends in a backslash right before the closing quote. The parser must keep the
    // backslash and still see the quote as the end, as the expected path below shows.
    ZylInstallCmdParse::Instance()->Parse(L"/silent -forcePath \"" + forced + L"\\\"");
    // On another drive than the forced path, so a space figure still based on the old choice would
    // not be doubled.
    model.installPath = L"D:\\Chosen";

    EXPECT_TRUE(model.CheckBeforeInstall());
    EXPECT_EQ(forced + L"\\", model.installPath);
    // The space follows the forced path: the temporary folder is on drive C
    // too, so the packages count twice.
    EXPECT_EQ(2 * (300 * kMiB + 20 * kMiB), model.needSpace);

    // The forced path is still on the command line, but a fixed path marks an installed product,
    // whose folder must not change.
    model.config.InstallPathFixed = true;
    model.installPath = scratch / L"Installed";
    EXPECT_TRUE(model.CheckBeforeInstall());
    EXPECT_EQ(scratch / L"Installed", model.installPath);
}

TEST_F(ValidationTest, PortableDrivesAreRefusedInInteractiveRunsOnly)
{
    AddNode(L"Main");
    model.config.CheckPortableDevice = true;
    model.installPath = scratch / L"App";
    fake.driveType = DRIVE_REMOVABLE;
    EXPECT_FALSE(model.CheckBeforeInstall());
    fake.driveType = DRIVE_FIXED;
    // The drive type is back to fixed, so the bus alone causes the second refusal. Box 51 belongs
    // to the removable drive, box 52 to the USB bus.
    fake.bus = BusTypeUsb;
    EXPECT_FALSE(model.CheckBeforeInstall());
    EXPECT_EQ((std::vector<UIMessageId>{51, 52}), Shown());

    ZylInstallCmdParse::Instance()->Parse(L"/silent");
    // The drive is still on the USB bus; only the silent switch makes the difference.
    EXPECT_TRUE(model.CheckBeforeInstall());
}

// ---- Programs in use -------------------------------------------------------

// A file held open the way a running program holds its image.
class HeldFile {
public:
    explicit HeldFile(const std::wstring& path)
    {
        WriteBytes(path, "MZ");
        // Share mode 0 makes each further attempt to open the file fail until the handle is
        // closed. The file must be written first, as OPEN_EXISTING creates nothing.
        handle.Reset(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    }
    void Release() { handle.Reset(); }
    UniqueHandle handle;
};

// Answers the check-run boxes and lets the program go at the chosen box.
class ClosingController : public FakeUIController {
public:
    int ShowCheckRunConfirm(UIMessageId id, const std::vector<std::wstring>& args) override
    {
        // The base call comes first because it records the box; the size compared below then
        // includes the current one. With closeAtBox at 2 the file is let go while the second box
        // is up, before the model gets the answer.
        const int result = FakeUIController::ShowCheckRunConfirm(id, args);
        if (static_cast<int>(boxes.size()) == closeAtBox && held)
            held->Release();
        return result;
    }
    // 0 releases nothing, since the count is at least 1 by the time it is compared.
    int closeAtBox = 0;
    // Not owned: it points to a local of the test, which has to live through the model's call.
    HeldFile* held = nullptr;
};

class InUseTest : public ValidationTest {
protected:
    void SetUp() override
    {
        ValidationTest::SetUp();
        // Must follow the base SetUp, which attaches the plain controller. From here on boxes land
        // in closing, and the base TearDown detaches it before it is destroyed.
        model.SetUIController(&closing);
        model.installPath = scratch.Path();
        CreateDirectoryW((scratch / L"bin").c_str(), nullptr);
    }

    ClosingController closing;
};

TEST_F(InUseTest, MainProgramClosedAfterTheSecondBox)
{
    ZylInstallNode& node = AddNode(L"Editor");
    node.AppPath = L"bin";
    // The empty items at both ends of the list must be skipped. %APPPATH% stands for the install
    // path joined with AppPath, here the scratch folder's "bin".
    node.MainApp = L";%APPPATH%\\editor.exe;";
    HeldFile held(scratch / L"bin\\editor.exe");
    closing.held = &held;
    closing.closeAtBox = 2;
    model.CheckMainAppInUse(node);
    ASSERT_EQ(2u, closing.boxes.size());
    EXPECT_EQ(2, closing.boxes[0].id);
    // The first question is box 2; while the program is still running, the repeated one is box 58.
    EXPECT_EQ(58, closing.boxes[1].id);
    EXPECT_EQ(std::vector<std::wstring>{L"Editor"}, closing.boxes[0].args);
}

// Declining installs nothing, so the run does not end as a success.
TEST_F(InUseTest, DecliningToCloseEndsWithANonZeroCode)
{
    ZylInstallNode& node = AddNode(L"Editor");
    // Written with a leading backslash here and without one in the test above; both must lead to
    // the same folder.
    node.AppPath = L"\\bin";
    node.MainApp = L"%APPPATH%\\editor.exe";
    HeldFile held(scratch / L"bin\\editor.exe");
    // The first answer says to look again, the second declines. The file stays held, so the second
    // box does come up.
    closing.answers = {1, 2};
    EXPECT_EQ(ExitProgramInUse, ExitCodeOf([&] { model.CheckMainAppInUse(node); }));
    EXPECT_EQ(2u, closing.boxes.size());

    closing.boxes.clear();
    closing.answers = {2};
    EXPECT_EQ(ExitProgramInUse, ExitCodeOf([&] { model.CheckMainAppInUse(node); }));
    EXPECT_EQ(1u, closing.boxes.size());
}

TEST_F(InUseTest, SilentRunEndsWith10WithoutABox)
{
    ZylInstallCmdParse::Instance()->Parse(L"/silent");
    ZylInstallNode& node = AddNode(L"Editor", false);
    node.MainApp = scratch / L"bin\\editor.exe";
    HeldFile held(scratch / L"bin\\editor.exe");
    // Unchecked components are tested too.
    AddNode(L"Main");
    model.installPath = scratch / L"App";
    EXPECT_EQ(ExitProgramInUse, ExitCodeOf([&] { model.CheckBeforeInstall(); }));
    EXPECT_TRUE(closing.boxes.empty());
}

// The listed editor.exe does not exist; only its 64-bit twin is held. One box is enough, because
// the twin is let go during it and the next look finds it free.
TEST_F(InUseTest, TwinOfTheOtherBitnessIsWaitedFor)
{
    ZylInstallNode& node = AddNode(L"Editor");
    node.MainApp = scratch / L"bin\\editor.exe";
    HeldFile twin(scratch / L"bin\\editor_x64.exe");
    closing.held = &twin;
    closing.closeAtBox = 1;
    model.CheckMainAppInUse(node);
    EXPECT_EQ(1u, closing.boxes.size());
}

TEST_F(InUseTest, FreeProgramsAndFoldersAreNotInUse)
{
    ZylInstallNode& node = AddNode(L"Editor");
    WriteBytes(scratch / L"bin\\editor.exe", "MZ");
    // A folder with a program's name cannot be opened like a file either, so a failed opening
    // alone must not count as in use.
    CreateDirectoryW((scratch / L"bin\\tool.exe").c_str(), nullptr);
    // The division binds tighter than the plus, so each path is complete, with its semicolon,
    // before the three are joined.
    node.MainApp = scratch / L"bin\\editor.exe;" + scratch / L"bin\\tool.exe;" + scratch / L"bin\\missing.exe";
    model.CheckMainAppInUse(node);
    EXPECT_TRUE(closing.boxes.empty());
}

// A registered key of an older version, scratch-named, in one view.
class RegisteredKey {
public:
    RegisteredKey(REGSAM view, const std::wstring& name, const std::wstring& value)
        : view(view), path(L"Software\\ZylTest-" + NewGuidString())
    {
        ZylRegKey key(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS | view);
        // The name holds a new GUID, so the key cannot exist yet and has to be created; Set later
        // opens it without creating.
        key.Open(path, true);
        key.SetString(name, value);
    }
    // Deletes in the view the key was made in; the other view would not have it.
    ~RegisteredKey() { ZylRegKey(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS | view).DeleteKey(path); }
    void Set(const std::wstring& name, const std::wstring& value)
    {
        ZylRegKey key(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS | view);
        key.Open(path);
        key.SetString(name, value);
    }
    const REGSAM view;
    const std::wstring path;
};

TEST_F(InUseTest, RegisteredProgramIsFoundInEitherView)
{
    HeldFile held(scratch / L"bin\\old.exe");
    WriteBytes(scratch / L"bin\\free.exe", "MZ");
    RegisteredKey wide(KEY_WOW64_64KEY, L"App", scratch / L"bin\\old.exe");
    RegisteredKey narrow(KEY_WOW64_32KEY, L"FilePath", scratch / L"bin\\free.exe");
    // "FilePath" is read before "App".
    narrow.Set(L"App", scratch / L"bin\\old.exe");
    ZylInstallNode& node = AddNode(L"Viewer");

    // FilePath names the free program and wins over App, which names the held one, so no box may
    // appear.
    node.OldVerKey = narrow.path;
    model.CheckRegisteredAppInUse(node);
    EXPECT_TRUE(closing.boxes.empty());

    // The narrow key comes first and is free, so the search has to go on to the wide key, found
    // only in the 64-bit view.
    node.OldVerKey = L";" + narrow.path + L";" + wide.path;
    closing.held = &held;
    closing.closeAtBox = 2;
    model.CheckRegisteredAppInUse(node);
    ASSERT_EQ(2u, closing.boxes.size());
    EXPECT_EQ(57, closing.boxes[0].id);
    EXPECT_EQ(59, closing.boxes[1].id);
}

TEST(GetOtherBitnessExeName, SwapsTheTwinsName)
{
    EXPECT_EQ(L"C:\\a\\app_x64.exe", GetOtherBitnessExeName(L"C:\\a\\app.exe"));
    EXPECT_EQ(L"C:\\a\\app.exe", GetOtherBitnessExeName(L"C:\\a\\app_x64.exe"));
    // Everything from "_x64" on is dropped, not just the mark itself.
    EXPECT_EQ(L"C:\\a\\app.exe", GetOtherBitnessExeName(L"C:\\a\\app_x64_v2.exe"));
    // The extension is compared with regard to case, so ".EXE" comes back unchanged, just like a
    // file that is no program.
    EXPECT_EQ(L"C:\\a\\app.EXE", GetOtherBitnessExeName(L"C:\\a\\app.EXE"));
    EXPECT_EQ(L"C:\\a\\readme.txt", GetOtherBitnessExeName(L"C:\\a\\readme.txt"));
}

// ---- Paths -------------------------------------------------------------------

TEST_F(ValidationTest, DefaultPathOfAProductNotInstalled)
{
    // A new GUID makes sure that no installed product is found, whose folder would otherwise be
    // proposed.
    model.config.ProjectGUID = NewGuidString();
    model.config.ProjectGroup = L"Velm";
    model.config.ProjectName = L"Probe";
    model.config.DefaultPath = L"%PROGRAMFILES%\\%PROJECTGROUP%\\%PROJECTNAME%";
    // Set beforehand to show that the call clears it when the default path is used.
    model.config.InstallPathFixed = true;
    EXPECT_EQ(GetProgramFilesX86Path() + L"Velm\\Probe", model.GetDefaultInstallPath());
    EXPECT_FALSE(model.config.InstallPathFixed);
}

TEST_F(ValidationTest, MainAppPathAndFreeSpace)
{
    EXPECT_EQ(L"", model.GetMainAppPath());
    model.config.MainAppName = L"%INSTALLPATH%\\bin\\editor.exe";
    model.installPath = L"D:\\Probe";
    EXPECT_EQ(L"D:\\Probe\\bin\\editor.exe", model.GetMainAppPath());
    fake.freeBytes[L'D'] = 7 * kGiB;
    // The drive letter is matched without regard to case, and the folder behind it need not exist.
    EXPECT_EQ(7 * kGiB, model.GetFreeSpace(L"d:\\x"));
}

} // namespace
