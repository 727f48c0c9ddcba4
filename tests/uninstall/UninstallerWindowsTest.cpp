// The uninstaller's pages under the build's virtual display, driven from
// outside as a user would: the tree of installed components, a partial
// removal through the confirmation, the progress and the finish page, and
// the ways of leaving without removing anything.
#include "tests/support/RunProgram.h"
#include "tests/support/ScreenRows.h"
#include "tests/support/WindowDriver.h"
#include "tests/toolkit/SkinMutations.h"
#include "tests/uninstall/ProductFootprint.h"
#include "uninstall/UninstallExitCode.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::Click;
using testsupport::FindControl;
using testsupport::PressKey;
using testsupport::WaitForProcessWindow;
using uninstalltest::FootprintOptions;
using uninstalltest::ProductFootprint;

HTREEITEM Item(HWND tree, UINT relation, HTREEITEM from = nullptr)
{
    return reinterpret_cast<HTREEITEM>(
        SendMessageW(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(from)));
}

UINT BoxPicture(HWND tree, HTREEITEM item)
{
    return (static_cast<UINT>(SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item),
                                           TVIS_STATEIMAGEMASK)) >> 12) & 0xF;
}

// Presses an item's box, as the space key on the selected item does.
void ToggleItem(HWND tree, HTREEITEM item)
{
    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    PressKey(tree, VK_SPACE);
    Sleep(300);
}

class UninstallerWindows : public ::testing::Test {
protected:
    void Start(bool slowCore = false)
    {
        FootprintOptions options;
        options.slowCore = slowCore;
        product = std::make_unique<ProductFootprint>(options);
        product->Install(testsupport::ProgramDir() + L"\\Uninstall.exe",
                         testsupport::ProgramDir() + L"\\ZylInstallRes.zip");
        ASSERT_FALSE(HasFailure());
        process = testsupport::StartProgram(product->Uninstaller(), L"");
        ASSERT_TRUE(process);
        main = WaitForProcessWindow(GetProcessId(process.Get()), L"ZylUninstallMain");
        ASSERT_NE(main, nullptr);
        tree = FindControl(main, L"TreeViewUI");
        ASSERT_NE(tree, nullptr);
    }
    void TearDown() override
    {
        if (process && WaitForSingleObject(process.Get(), 0) == WAIT_TIMEOUT)
            TerminateProcess(process.Get(), 1);
    }

    // The whole removal confirmed, with an uninstall program that takes
    // a while: the progress page while it runs.
    void StartSlowRemoval(HWND& progress)
    {
        SetEnvironmentVariableW(L"ZYL_RECORDARGS_SLEEP_MS", L"1500");
        Start(true);
        SetEnvironmentVariableW(L"ZYL_RECORDARGS_SLEEP_MS", nullptr);
        ASSERT_FALSE(HasFailure());
        Click(FindControl(main, L"ButtonUninstall"));
        HWND confirm = Window(L"ZylUninstallMessageBox");
        ASSERT_NE(confirm, nullptr);
        Click(FindControl(confirm, L"ButtonOk"));
        progress = Window(L"ZylUninstallProcess");
    }
    HWND Window(const wchar_t* className)
    {
        return WaitForProcessWindow(GetProcessId(process.Get()), className);
    }
    DWORD ExitCode() { return testsupport::WaitForExitCode(process, 30000); }

    std::unique_ptr<ProductFootprint> product;
    UniqueHandle process;
    HWND main = nullptr;
    HWND tree = nullptr;
};

TEST_F(UninstallerWindows, RemovingSomeComponentsKeepsTheRestAndTheUninstaller)
{
    Start();
    ASSERT_FALSE(HasFailure());
    // The visible components as a tree: "Suite" with "Core" and "Docs"
    // (the hidden "Helper" below "Core" has no item).
    const HTREEITEM suite = Item(tree, TVGN_ROOT);
    const HTREEITEM core = Item(tree, TVGN_CHILD, suite);
    const HTREEITEM docs = Item(tree, TVGN_NEXT, core);
    ASSERT_TRUE(suite && core && docs);
    EXPECT_EQ(Item(tree, TVGN_NEXT, docs), nullptr);
    EXPECT_EQ(Item(tree, TVGN_CHILD, core), nullptr);
    EXPECT_EQ(Item(tree, TVGN_NEXT, suite), nullptr);
    const UINT checked = BoxPicture(tree, core);
    EXPECT_EQ(BoxPicture(tree, suite), checked);
    EXPECT_EQ(BoxPicture(tree, docs), checked);

    ToggleItem(tree, docs);
    const UINT unchecked = BoxPicture(tree, docs);
    EXPECT_NE(unchecked, checked);
    EXPECT_EQ(BoxPicture(tree, core), checked);
    const UINT half = BoxPicture(tree, suite);
    EXPECT_NE(half, checked);
    EXPECT_NE(half, unchecked);

    Click(FindControl(main, L"ButtonUninstall"));
    HWND confirm = Window(L"ZylUninstallMessageBox");
    ASSERT_NE(confirm, nullptr);
    // Enter answers 6, which goes on with the removal of some components.
    PressKey(confirm, VK_RETURN);
    HWND finish = Window(L"ZylUninstallComplete");
    ASSERT_NE(finish, nullptr);
    Click(FindControl(finish, L"ButtonClose"));
    EXPECT_EQ(ExitCode(), static_cast<DWORD>(UninstallExitNormal));

    EXPECT_EQ(product->Remaining(),
              (std::vector<std::wstring>{product->DocsFile(), product->DocsFolder(), product->UninstallLinkFolder(),
                                         product->InfoFolder(), product->InfoParent(), L"Uninstall entry"}));
    EXPECT_TRUE(testsupport::Exists(product->Uninstaller()));
    ZylUninstallIniLog reread(product->LogPath(), false);
    EXPECT_EQ(reread.GetEntries(), std::vector<std::wstring>{uninstalltest::EntryName(L"DocsAlias")});
}

// The same removal from the keyboard alone: Tab and Shift+Tab, the arrows
// and Space in the tree, Space on the buttons of the page and of the
// question, Enter on the finish page.
TEST_F(UninstallerWindows, KeyboardAloneRemovesSomeComponents)
{
    Start();
    ASSERT_FALSE(HasFailure());
    using testsupport::FocusedControl;
    using testsupport::TabTo;
    using testsupport::TypeKey;
    using testsupport::WaitForFocus;
    ASSERT_TRUE(TabTo(main, L"OptionSelAll")) << testing::PrintToString(FocusedControl(main));
    ASSERT_TRUE(TabTo(main, L"TreeViewUI")) << testing::PrintToString(FocusedControl(main));
    const HTREEITEM suite = Item(tree, TVGN_ROOT);
    const HTREEITEM core = Item(tree, TVGN_CHILD, suite);
    const HTREEITEM docs = Item(tree, TVGN_NEXT, core);
    ASSERT_TRUE(suite && core && docs);
    const UINT checked = BoxPicture(tree, docs);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return Item(tree, TVGN_CARET) == suite; }));
    TypeKey(main, VK_DOWN);
    TypeKey(main, VK_DOWN);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Item(tree, TVGN_CARET) == docs; }));
    TypeKey(main, VK_SPACE);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return BoxPicture(tree, docs) != checked; }));
    EXPECT_EQ(BoxPicture(tree, core), checked);

    ASSERT_TRUE(TabTo(main, L"OptionSelAll", true)) << testing::PrintToString(FocusedControl(main));
    for (const wchar_t* next : {L"TreeViewUI", L"ButtonCancel", L"ButtonUninstall"})
        ASSERT_TRUE(TabTo(main, next)) << testing::PrintToString(FocusedControl(main));
    TypeKey(main, VK_SPACE);
    HWND confirm = Window(L"ZylUninstallMessageBox");
    ASSERT_NE(confirm, nullptr);
    ASSERT_TRUE(TabTo(confirm, L"ButtonOk")) << testing::PrintToString(FocusedControl(confirm));
    TypeKey(confirm, VK_SPACE);
    HWND finish = Window(L"ZylUninstallComplete");
    ASSERT_NE(finish, nullptr);
    // Its only button is the default one.
    ASSERT_TRUE(TabTo(finish, L"ButtonClose")) << testing::PrintToString(FocusedControl(finish));
    TypeKey(finish, VK_RETURN);
    EXPECT_EQ(ExitCode(), static_cast<DWORD>(UninstallExitNormal));

    EXPECT_EQ(product->Remaining(),
              (std::vector<std::wstring>{product->DocsFile(), product->DocsFolder(), product->UninstallLinkFolder(),
                                         product->InfoFolder(), product->InfoParent(), L"Uninstall entry"}));
    EXPECT_TRUE(testsupport::Exists(product->Uninstaller()));
}

TEST_F(UninstallerWindows, TheCloseCommandDoesNotCutARemovalShort)
{
    HWND progress = nullptr;
    StartSlowRemoval(progress);
    ASSERT_NE(progress, nullptr);
    // Once the removal runs: the slow uninstall program has started.
    for (int waited = 0; waited < 100 && !testsupport::Exists(product->SlowProgramRecord()); ++waited)
        Sleep(50);
    ASSERT_TRUE(testsupport::Exists(product->SlowProgramRecord()));
    testsupport::CloseFromSystemMenu(progress);
    HWND finish = Window(L"ZylUninstallComplete");
    ASSERT_NE(finish, nullptr);
    Click(FindControl(finish, L"ButtonClose"));
    EXPECT_EQ(ExitCode(), static_cast<DWORD>(UninstallExitNormal));
    EXPECT_TRUE(product->WaitForSelfRemoval(20000));
    EXPECT_EQ(product->Remaining(), std::vector<std::wstring>{});
}

// The progress page is on the screen whole from the start: 100 ms after it
// opens, while the removal runs, no row of its picture is black.
TEST_F(UninstallerWindows, ProgressPageIsPaintedBeforeTheWorkStarts)
{
    HWND progress = nullptr;
    StartSlowRemoval(progress);
    ASSERT_NE(progress, nullptr);
    Sleep(100);
    RECT picture = {};
    GetWindowRect(FindControl(progress, L"LabelUninstallText"), &picture);
    MapWindowPoints(nullptr, progress, reinterpret_cast<POINT*>(&picture), 2);
    EXPECT_EQ(testsupport::BlackRows(progress, picture.top), std::vector<int>{});
    HWND finish = Window(L"ZylUninstallComplete");
    ASSERT_NE(finish, nullptr);
    Click(FindControl(finish, L"ButtonClose"));
    EXPECT_EQ(ExitCode(), static_cast<DWORD>(UninstallExitNormal));
    EXPECT_TRUE(product->WaitForSelfRemoval(20000));
}

// Started the way Windows starts it: Wine's "uninstaller --remove" runs the
// entry's "UninstallString", quoted path and all; the user confirms the
// whole removal with Enter.
TEST(UninstallerStartedByWindows, RemovesTheWholeProduct)
{
    ProductFootprint product;
    product.Install(testsupport::ProgramDir() + L"\\Uninstall.exe", testsupport::ProgramDir() + L"\\ZylInstallRes.zip");
    ASSERT_FALSE(HasFailure());
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    // It waits for the program it started.
    UniqueHandle wine = testsupport::StartProgram(std::wstring(system) + L"\\uninstaller.exe", L"--remove " + product.Key());
    ASSERT_TRUE(wine);
    HWND made = nullptr;
    for (int waited = 0; waited < 200 && !made; ++waited, Sleep(50))
        made = FindWindowW(L"ZylUninstallMain", nullptr);
    ASSERT_NE(made, nullptr);
    DWORD processId = 0;
    GetWindowThreadProcessId(made, &processId);
    UniqueHandle process(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    ASSERT_TRUE(process);
    // Its controls are there once it is shown.
    HWND main = WaitForProcessWindow(processId, L"ZylUninstallMain");
    ASSERT_NE(main, nullptr);

    Click(FindControl(main, L"ButtonUninstall"));
    HWND question = WaitForProcessWindow(processId, L"ZylUninstallMessageBox");
    ASSERT_NE(question, nullptr);
    PressKey(question, VK_RETURN);
    HWND finish = WaitForProcessWindow(processId, L"ZylUninstallComplete");
    ASSERT_NE(finish, nullptr);
    Click(FindControl(finish, L"ButtonClose"));
    EXPECT_EQ(testsupport::WaitForExitCode(process, 30000), static_cast<DWORD>(UninstallExitNormal));
    EXPECT_EQ(testsupport::WaitForExitCode(wine, 30000), 0u);
    EXPECT_TRUE(product.WaitForSelfRemoval(20000));
    EXPECT_EQ(product.Remaining(), std::vector<std::wstring>{});
}

TEST_F(UninstallerWindows, LeavingTheMainPageRemovesNothing)
{
    Start();
    ASSERT_FALSE(HasFailure());
    Click(FindControl(main, L"ButtonCancel"));
    EXPECT_EQ(ExitCode(), static_cast<DWORD>(UninstallExitNormal));
    EXPECT_TRUE(product->Entry().Exists());
    EXPECT_TRUE(testsupport::Exists(product->AppFolder() + L"\\core.exe"));
    EXPECT_EQ(product->Trace(), "");
}

TEST_F(UninstallerWindows, NothingChosenAndConfirmedEndsWith2)
{
    Start();
    ASSERT_FALSE(HasFailure());
    Click(FindControl(main, L"OptionSelAll"));
    Sleep(300);
    const HTREEITEM suite = Item(tree, TVGN_ROOT);
    const HTREEITEM core = Item(tree, TVGN_CHILD, suite);
    EXPECT_EQ(BoxPicture(tree, suite), BoxPicture(tree, core));
    Click(FindControl(main, L"ButtonUninstall"));
    HWND question = Window(L"ZylUninstallMessageBox");
    ASSERT_NE(question, nullptr);
    Click(FindControl(question, L"ButtonOk"));
    EXPECT_EQ(ExitCode(), static_cast<DWORD>(UninstallExitNothingChosen));
    EXPECT_TRUE(product->Entry().Exists());
    EXPECT_EQ(product->Trace(), "");
}

// The main page without its tree deleted the items but kept their
// pointers; a click on the select-all box then wrote to freed memory. Now
// the page works without the tree: the box still chooses, and the removal
// of everything runs through the question.
TEST(UninstallerWindowsWithoutTheTree, TheMainPageStillChoosesAndRemoves)
{
    ProductFootprint product;
    const std::wstring skinPath = testsupport::ProgramDir() + L"\\ZylInstallRes.zip";
    product.Install(testsupport::ProgramDir() + L"\\Uninstall.exe", skinPath);
    ASSERT_FALSE(HasFailure());
    skintest::SkinEntries skin = skintest::ReadSkin(skinPath);
    skin["ZylUninstallMain.xml"] = skintest::WithoutControl(skin["ZylUninstallMain.xml"], L"TreeViewUI");
    testsupport::WriteBytes(product.InfoFolder() + L"\\ZylInstallRes.zip", skintest::BuildSkin(skin));
    UniqueHandle process = testsupport::StartProgram(product.Uninstaller(), L"");
    ASSERT_TRUE(process);
    const DWORD processId = GetProcessId(process.Get());
    HWND main = WaitForProcessWindow(processId, L"ZylUninstallMain");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(FindControl(main, L"TreeViewUI"), nullptr);
    HWND all = FindControl(main, L"OptionSelAll");
    ASSERT_NE(all, nullptr);
    for (int i = 0; i < 4; ++i) {
        Click(all);
        Sleep(100);
    }
    EXPECT_EQ(WaitForSingleObject(process.Get(), 300), static_cast<DWORD>(WAIT_TIMEOUT));
    Click(FindControl(main, L"ButtonUninstall"));
    HWND confirm = WaitForProcessWindow(processId, L"ZylUninstallMessageBox");
    ASSERT_NE(confirm, nullptr);
    Click(FindControl(confirm, L"ButtonOk"));
    HWND finish = WaitForProcessWindow(processId, L"ZylUninstallComplete", nullptr, 30000);
    ASSERT_NE(finish, nullptr);
    Click(FindControl(finish, L"ButtonClose"));
    EXPECT_EQ(testsupport::WaitForExitCode(process, 30000), static_cast<DWORD>(UninstallExitNormal));
    EXPECT_TRUE(product.WaitForSelfRemoval(20000));
    EXPECT_EQ(product.Remaining(), std::vector<std::wstring>{});
}

} // namespace
