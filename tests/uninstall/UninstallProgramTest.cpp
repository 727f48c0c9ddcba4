// The uninstaller program itself, started as Windows starts it, removing a
// product whose footprint the test wrote: quietly, as "unins000", through
// Wine's own "uninstaller --remove", and refusing what it must refuse.
#include "common/FileHelpers.h"
#include "common/PathHelpers.h"
#include "common/ZylRegKey.h"
#include "config/ZylUninstallIniLog.h"
#include "engine/UninstallRecords.h"
#include "tests/support/RunProgram.h"
#include "tests/support/WindowDriver.h"
#include "tests/toolkit/SkinMutations.h"
#include "tests/uninstall/ProductFootprint.h"
#include "uninstall/UninstallExitCode.h"
#include "uninstall/ZylUninstallModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using uninstalltest::FootprintOptions;
using uninstalltest::ProductFootprint;

// The uninstaller and its skin are taken from the test program's own folder, so both have to lie
// beside it.
std::wstring BuiltUninstaller()
{
    return testsupport::ProgramDir() + L"\\Uninstall.exe";
}

std::wstring BuiltSkin()
{
    return testsupport::ProgramDir() + L"\\ZylInstallRes.zip";
}

// Starts the copy in the product's folder and not the built program, because a normal run deletes
// the file it was started from. Waits up to 60 seconds for the exit code.
DWORD RunUninstaller(const ProductFootprint& product, const std::wstring& arguments)
{
    return testsupport::WaitForExitCode(testsupport::StartProgram(product.Uninstaller(), arguments), 60000);
}

struct QuietCase {
    // Becomes part of the gtest test name, so it may hold only letters, digits and underscores and
    // must be unique in the table.
    const char* name;
    FootprintOptions options;
    std::wstring arguments;
};

class QuietRemoval : public ::testing::TestWithParam<QuietCase> {};

TEST_P(QuietRemoval, LeavesNothingOfTheProduct)
{
    const QuietCase& c = GetParam();
    ProductFootprint product(c.options);
    product.Install(BuiltUninstaller(), BuiltSkin());
    // A fatal assertion inside Install() returns only from there; without this line the test would
    // run an uninstaller on half a product.
    ASSERT_FALSE(HasFailure());
    std::wstring arguments = c.arguments;
    // The file name "unins000.exe" does not tell which product is meant, so the key is passed as
    // an option.
    if (c.options.unins000)
        arguments += L" /-g " + product.Key();

    EXPECT_EQ(RunUninstaller(product, arguments), static_cast<DWORD>(UninstallExitNormal));
    // The exit code arrives while the program's own file and folder may still be there;
    // Remaining() would list them without this wait.
    EXPECT_TRUE(product.WaitForSelfRemoval(20000));
    EXPECT_EQ(product.Remaining(), std::vector<std::wstring>{});
    // The single line shows that the recorded program ran exactly once and was given the logged
    // version.
    EXPECT_EQ(product.Trace(), "core|1.5\n");
}

FootprintOptions Options(bool international, bool utf8, bool unins000, const std::wstring& folderSuffix = L"")
{
    // slowCore keeps its default, so none of the table's runs waits for the slow program.
    FootprintOptions options;
    options.international = international;
    options.utf8 = utf8;
    options.unins000 = unins000;
    options.folderSuffix = folderSuffix;
    return options;
}

// "Quiet" is the plain case. "SilentInCapitals" varies the word, the option sign and the case of
// the switch, and the odd folder name with its blank, "%" and Chinese characters goes with the
// UTF-8 log that can hold it.
INSTANTIATE_TEST_SUITE_P(
    Table, QuietRemoval,
    ::testing::Values(QuietCase{"Quiet", Options(false, false, false), L"/quiet"},
                      QuietCase{"SilentInCapitals", Options(false, false, false), L"-SILENT"},
                      QuietCase{"InternationalXmlLogs", Options(true, false, false), L"/quiet"},
                      QuietCase{"Utf8LogAndOddFolder", Options(false, true, false, L" 100% 产品"), L"/quiet"},
                      QuietCase{"Unins000WithTheKeyOption", Options(false, false, true), L"/quiet"}),
    [](const ::testing::TestParamInfo<QuietCase>& info) { return std::string(info.param.name); });

// A file of the product that another product has come to count in
// SharedDLLs stays with that count; everything else goes.
TEST(UninstallProgram, AFileAnotherProductCountsStaysWithItsCount)
{
    ProductFootprint product;
    product.Install(BuiltUninstaller(), BuiltSkin());
    ASSERT_FALSE(HasFailure());
    const std::wstring sharedDlls = L"Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
    ZylRegKey counts(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS | KEY_WOW64_32KEY);
    ASSERT_TRUE(counts.Open(sharedDlls, true));
    // Set after Install(), so nothing in the product's own log tells of the count; the uninstaller
    // has to find it in the registry.
    counts.SetDword(product.HelperFile(), 2);

    EXPECT_EQ(RunUninstaller(product, L"/quiet"), static_cast<DWORD>(UninstallExitNormal));
    EXPECT_TRUE(product.WaitForSelfRemoval(20000));
    // The application folder stays only because the helper's file is still in it. The file comes
    // first, as Remaining() lists it.
    EXPECT_EQ(product.Remaining(), (std::vector<std::wstring>{product.HelperFile(), product.AppFolder()}));
    EXPECT_EQ(counts.GetDword(product.HelperFile()), 2u);
    // The footprint's destructor knows nothing of this value, which would otherwise stay in the
    // machine's registry.
    RegDeleteValueW(counts.key, product.HelperFile().c_str());
    DeleteFileW(product.HelperFile().c_str());
}

TEST(UninstallProgram, RefusedRunsEndWithTheirCodes)
{
    ProductFootprint product;
    product.Install(BuiltUninstaller(), BuiltSkin());
    ASSERT_FALSE(HasFailure());
    // Nothing installed under that key; the key rule for "unins000".
    const std::wstring unknown = product.InfoFolder() + L"\\{ZylUninsE2E-unknown}.exe";
    const std::wstring unins000 = product.InfoFolder() + L"\\unins000.exe";
    ASSERT_TRUE(CopyFileW(BuiltUninstaller().c_str(), unknown.c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(BuiltUninstaller().c_str(), unins000.c_str(), FALSE));
    EXPECT_EQ(testsupport::RunProgramForExitCode(unknown, L"/quiet"), static_cast<DWORD>(UninstallExitUnknownProduct));
    // An empty key, two pieces of a path and a well-formed key without an entry must all end with
    // the same code.
    for (const wchar_t* key : {L"", L"..\\..", L"\\", L"{ZylUninsE2E-unknown}"})
        EXPECT_EQ(testsupport::RunProgramForExitCode(unins000, std::wstring(L"/quiet /-g \"") + key + L"\""),
                  static_cast<DWORD>(UninstallExitUnknownProduct))
            << key;
    // The refused copies ran inside a real product's information folder, so that product must be
    // untouched.
    EXPECT_TRUE(product.Entry().Exists());
    DeleteFileW(unknown.c_str());
    DeleteFileW(unins000.c_str());
}

TEST(UninstallProgram, AQuietRunMeetingAProgramInUseRemovesNothing)
{
    ProductFootprint product;
    product.Install(BuiltUninstaller(), BuiltSkin());
    ASSERT_FALSE(HasFailure());
    const std::wstring main = product.AppFolder() + L"\\core.exe";
    {
        // Share mode 0 keeps others from opening the file, which makes core.exe look in use. The
        // inner scope closes the handle after the run.
        UniqueHandle held(CreateFileW(main.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held);
        EXPECT_EQ(RunUninstaller(product, L"/quiet"), static_cast<DWORD>(UninstallExitProgramInUse));
    }
    EXPECT_TRUE(product.Entry().Exists());
    EXPECT_TRUE(testsupport::Exists(main));
    EXPECT_TRUE(testsupport::Exists(product.Uninstaller()));
    // An empty trace shows that the run stopped before it started the recorded uninstall program.
    EXPECT_EQ(product.Trace(), "");
}

TEST(UninstallProgram, AQuietRunWithoutItsSkinEndsWith17AndRemovesNothing)
{
    ProductFootprint product;
    product.Install(BuiltUninstaller(), BuiltSkin());
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(DeleteFileW((product.InfoFolder() + L"\\ZylInstallRes.zip").c_str()));
    // A quiet run shows no window but still builds its pages from the skin, so without the archive
    // it must stop before it removes anything.
    EXPECT_EQ(RunUninstaller(product, L"/quiet"), static_cast<DWORD>(UninstallExitNoWindow));
    EXPECT_TRUE(product.Entry().Exists());
    EXPECT_TRUE(testsupport::Exists(product.AppFolder() + L"\\core.exe"));
    EXPECT_EQ(product.Trace(), "");
}

// A shared component in the machine's shared-components log, listed by two
// products: removing the first keeps it, removing the second takes it.
class SharedRuntime {
public:
    // Works on the machine's real shared-components log, so the entry's name carries a unique
    // suffix to keep clear of entries already there.
    SharedRuntime()
        : entry_(uninstalltest::EntryName(L"Common>Runtime" + testsupport::UniqueSuffix(), 2)),
          log_(InformationFolderParent(false) + L"SharedComponents.isu")
    {
        // Has to be asked before Save() below creates the file, or the destructor could not tell a
        // log that was there before from its own.
        existed_ = testsupport::Exists(log_);
        CreateDirectoryTree(InformationFolderParent(false));
        testsupport::WriteBytes(file_ / L"runtime.dll", "shared");
        ZylUninstallIniLog log(log_, false);
        log.BeginEntry(entry_, false);
        log.SetValue(MakePathRecordData(file_ / L"runtime.dll"), UninstallRecordKind::MakeFileCopyKind(2));
        log.Save();
        log.SyncBackup();
    }
    ~SharedRuntime()
    {
        ZylUninstallIniLog log(log_, false);
        // Done even if the uninstaller should already have taken the entry, so that a failed test
        // leaves none behind.
        log.RemoveEntry(entry_);
        // The log is deleted only if this object brought it into being and nobody else's entry is
        // in it; otherwise it is saved without this entry.
        if (!existed_ && log.IsEmpty()) {
            DeleteFileW(log_.c_str());
            // The backup lies beside the log, SharedComponents.bak for SharedComponents.isu, and
            // was made by the constructor's SyncBackup().
            DeleteFileW(ReplaceExtension(log_, L".bak").c_str());
        } else {
            log.Save();
            log.SyncBackup();
        }
    }
    const std::wstring& Entry() const { return entry_; }
    bool FileKept() const { return testsupport::Exists(file_ / L"runtime.dll"); }
    bool Logged() const
    {
        // Opens the log anew on each call, because the uninstaller changes the file from another
        // process.
        ZylUninstallIniLog log(log_, false);
        const std::vector<std::wstring> entries = log.GetEntries();
        return std::find(entries.begin(), entries.end(), entry_) != entries.end();
    }

private:
    std::wstring entry_;
    std::wstring log_;
    bool existed_ = false;
    // A folder apart from both products, so that runtime.dll can go only through the shared
    // component's record and not with a product's folder.
    testsupport::ScratchDir file_;
};

TEST(UninstallProgram, ASharedComponentGoesWithTheLastProductThatListsIt)
{
    // Declared before the products and so destroyed after them.
    SharedRuntime runtime;
    ProductFootprint first;
    ProductFootprint second;
    first.Install(BuiltUninstaller(), BuiltSkin());
    second.Install(BuiltUninstaller(), BuiltSkin());
    ASSERT_FALSE(HasFailure());
    // Each product lists the component by its log entry's name in brackets. Both must be marked
    // before the first run, which would otherwise find no second user.
    for (const ProductFootprint* product : {&first, &second})
        product->Entry().SetString(L"SharedComponent", L"[" + runtime.Entry() + L"]");

    EXPECT_EQ(RunUninstaller(first, L"/quiet"), 0u);
    EXPECT_TRUE(first.WaitForSelfRemoval(20000));
    EXPECT_TRUE(runtime.FileKept());
    EXPECT_TRUE(runtime.Logged());
    // Removing the first product must not change the list of the one that stays.
    EXPECT_EQ(second.Entry().GetString(L"SharedComponent"), L"[" + runtime.Entry() + L"]");

    EXPECT_EQ(RunUninstaller(second, L"/quiet"), 0u);
    EXPECT_TRUE(second.WaitForSelfRemoval(20000));
    EXPECT_FALSE(runtime.FileKept());
    EXPECT_FALSE(runtime.Logged());
    EXPECT_EQ(second.Remaining(), std::vector<std::wstring>{});
}

// Overwrites the deployed skin and leaves the built one alone. Call it after Install(), which
// copies the built skin to the same place.
void UseSkin(const ProductFootprint& product, const std::string& bytes)
{
    testsupport::WriteBytes(product.InfoFolder() + L"\\ZylInstallRes.zip", bytes);
}

// An entry declaring 4 GiB made the skin reader throw, which ended the
// removal with 3 by the runtime's abort; now the skin is refused as
// unreadable and the quiet run ends with 17, removing nothing.
TEST(UninstallProgram, ASkinEntryDeclaringAHugeSizeEndsAQuietRunWith17)
{
    ProductFootprint product;
    product.Install(BuiltUninstaller(), BuiltSkin());
    ASSERT_FALSE(HasFailure());
    // 0xFFFFFFF0 is 4,294,967,280 bytes, 16 short of 4 GiB.
    UseSkin(product, skintest::BuildSkinWithHugeEntry(skintest::ReadSkin(BuiltSkin()), "Language_EN.xml", 0xFFFFFFF0));
    EXPECT_EQ(RunUninstaller(product, L"/quiet"), static_cast<DWORD>(UninstallExitNoWindow));
    EXPECT_TRUE(product.Entry().Exists());
    EXPECT_TRUE(testsupport::Exists(product.AppFolder() + L"\\core.exe"));
}

// A layout without the tree, texts with huge widths: the quiet removal
// works without the one and shows the others as they stand.
TEST(UninstallProgram, AQuietRunWorksWithoutTheTreeAndWithHugeWidthsInItsTexts)
{
    ProductFootprint product;
    product.Install(BuiltUninstaller(), BuiltSkin());
    ASSERT_FALSE(HasFailure());
    skintest::SkinEntries skin = skintest::ReadSkin(BuiltSkin());
    skin["ZylUninstallMain.xml"] = skintest::WithoutControl(skin["ZylUninstallMain.xml"], L"TreeViewUI");
    // Both language tables are changed, so the result does not depend on the language the run
    // picks.
    for (const char* table : {"Language_EN.xml", "Language_CHS.xml"})
        for (int id : {48, 49, 50})
            skin[table] = skintest::WithText(skin[table], id, L"Removed: %1$300000000s");
    UseSkin(product, skintest::BuildSkin(skin));
    EXPECT_EQ(RunUninstaller(product, L"/quiet"), static_cast<DWORD>(UninstallExitNormal));
    EXPECT_TRUE(product.WaitForSelfRemoval(20000));
    EXPECT_EQ(product.Remaining(), std::vector<std::wstring>{});
}

// taskkill's WM_CLOSE destroyed the progress page halfway through a
// component and the process ended with 0. Now a close is refused, and the
// end of the session waits for the running step (a waited uninstall
// program) and ends with 31; the entry and the logs keep what is left, and
// a second run removes it.
TEST(UninstallProgram, AQuietRemovalClosedAndEndedBySessionEndsWith31AndASecondRunFinishes)
{
    FootprintOptions options;
    options.slowCore = true;
    ProductFootprint product(options);
    product.Install(BuiltUninstaller(), BuiltSkin());
    ASSERT_FALSE(HasFailure());
    // A child process inherits the environment as it is when it starts, so the value reaches the
    // slow program through the uninstaller. It is cleared right after the start so that the second
    // run below does not sleep.
    SetEnvironmentVariableW(L"ZYL_RECORDARGS_SLEEP_MS", L"3000");
    UniqueHandle process = testsupport::StartProgram(product.Uninstaller(), L"/quiet");
    SetEnvironmentVariableW(L"ZYL_RECORDARGS_SLEEP_MS", nullptr);
    ASSERT_TRUE(process);
    const DWORD processId = GetProcessId(process.Get());
    // The removal runs once the slow uninstall program has started.
    for (int waited = 0; waited < 200 && !testsupport::Exists(product.SlowProgramRecord()); ++waited)
        Sleep(50);
    ASSERT_TRUE(testsupport::Exists(product.SlowProgramRecord()));
    std::vector<HWND> pages = testsupport::AllProcessWindows(processId, L"ZylUninstallProcess");
    const std::vector<HWND> main = testsupport::AllProcessWindows(processId, L"ZylUninstallMain");
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(main.size(), 1u);
    // What taskkill sends, to every window of the process.
    PostMessageW(main[0], WM_CLOSE, 0, 0);
    PostMessageW(pages[0], WM_CLOSE, 0, 0);
    PostMessageW(pages[0], WM_SYSCOMMAND, SC_CLOSE, 0);
    // Starts at 1 so that the 0 expected below can only be the window's own answer, which refuses
    // the end of the session for now.
    DWORD_PTR answer = 1;
    EXPECT_TRUE(SendMessageTimeoutW(pages[0], WM_QUERYENDSESSION, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer));
    EXPECT_EQ(answer, 0u);
    // Still running after 300 ms, so neither the closes nor the question ended the process.
    EXPECT_EQ(WaitForSingleObject(process.Get(), 300), static_cast<DWORD>(WAIT_TIMEOUT));
    // TRUE says that the session really ends; the process may now stop, but only after the running
    // step.
    PostMessageW(pages[0], WM_ENDSESSION, TRUE, 0);
    EXPECT_EQ(testsupport::WaitForExitCode(process, 30000), static_cast<DWORD>(UninstallExitInterrupted));
    // The running step ended before the process did.
    EXPECT_NE(testsupport::ReadBytes(product.SlowProgramRecord()).find("end"), std::string::npos);
    // The entry and the uninstaller must both survive an interrupted run, or no second run could
    // be started.
    EXPECT_TRUE(product.Entry().Exists());
    EXPECT_TRUE(testsupport::Exists(product.Uninstaller()));

    EXPECT_EQ(RunUninstaller(product, L"/quiet"), static_cast<DWORD>(UninstallExitNormal));
    EXPECT_TRUE(product.WaitForSelfRemoval(20000));
    EXPECT_EQ(product.Remaining(), std::vector<std::wstring>{});
}

// Damaged skins given to the real program: each quiet run removes the
// product or ends with 17 (the skin lacks a page) removing nothing.
TEST(UninstallProgram, QuietRunsOnDamagedSkinsRemoveOrEndWith17)
{
    const skintest::SkinEntries skin = skintest::ReadSkin(BuiltSkin());
    // Kept outside the loop so that each round goes on from the mutator's state, while the damage
    // is applied to the same intact skin.
    skintest::SkinMutator mutator(0xD00D23);
    int removed = 0;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // A new product in each round, since a successful round removes its own.
        ProductFootprint product;
        product.Install(BuiltUninstaller(), BuiltSkin());
        ASSERT_FALSE(HasFailure());
        UseSkin(product, mutator.Mutate(skin));
        const DWORD code = RunUninstaller(product, L"/quiet");
        // Any other code, such as that of a crash, fails the round; the skin's damage decides
        // which of the two is right.
        EXPECT_TRUE(code == UninstallExitNormal || code == UninstallExitNoWindow) << code;
        if (code == UninstallExitNormal) {
            ++removed;
            EXPECT_TRUE(product.WaitForSelfRemoval(20000));
            EXPECT_EQ(product.Remaining(), std::vector<std::wstring>{});
        } else {
            EXPECT_TRUE(product.Entry().Exists());
        }
    }
    // Without this the test would also pass if every damaged skin were refused and no removal were
    // ever tried.
    EXPECT_GT(removed, 0);
}

} // namespace
