// The sample product (build/sample-product, as a maker ships it) through
// every page of both programs, as a new user meets them: the installer's
// loading, welcome, leaving, licence, progress and finish pages, then the
// deployed uninstaller's removal of one component through its main page,
// question, progress and finish page. What each page says is checked
// against the product and the skin's texts.
//
// With ZYL_SCREENSHOT_DIR set (tools/page-screenshots.sh) the run stops at
// each page until a screenshot of it has been taken: these are the README's
// pictures.
#include "common/SystemHelpers.h"
#include "config/InstalledProduct.h"
#include "tests/install/InstallerSkinText.h"
#include "tests/support/HeldWorkers.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScreenRows.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowDriver.h"
#include "toolkit/SkinText.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

namespace {

using installtest::SkinText;
using testsupport::Click;
using testsupport::Exists;
using testsupport::Snapshot;
using testsupport::WindowText;

const bool kOwnTemp = (testsupport::UseOwnTemporaryFolder(), true);

// The sample's own key (sample/product/Install.ini).
const wchar_t kKey[] = L"{20369D7D-46F0-4DA4-B159-1AD01722CB49}";

bool EntryExists()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, GetUninstallEntryPath(kKey).c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &key) !=
        ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

std::wstring Uninstaller()
{
    return GetProgramFilesX86Path() + L"Velmsoft Installation Information\\" + kKey + L"\\" + kKey + L".exe";
}

// A page that lasts only as long as its work (screenshot runs only): the
// program runs in slow motion, a few milliseconds at a time, until the page
// is caught on the screen, and is held whole while it is shot.
void ShootShortPage(DWORD processId, const wchar_t* windowClass, const std::wstring& name)
{
    if (testsupport::ScreenshotDir().empty())
        return;
    bool seen = false;
    for (int tries = 0; tries < 5000; ++tries) {
        testsupport::HeldWorkers held(processId, 0);
        HWND page = testsupport::WaitForProcessWindow(processId, windowClass, nullptr, 0);
        // Whole means no black stretch a quarter of the page wide: a child
        // window not yet drawn shows as a black box, not as a black row.
        RECT client = {};
        if (page && GetClientRect(page, &client) && testsupport::BlackRows(page, 0, client.right / 4).empty()) {
            Snapshot(page, name);
            return;
        }
        if (seen && !page)
            return;
        seen = seen || page;
        Sleep(2);
    }
}

// A progress page is on the screen whole from the start: looked at every
// few milliseconds while it is shown, no row of its picture (above the
// status line) is black from 100 ms after it opened on, and it is seen
// whole at least once, however short its work. In screenshot runs it is
// shot instead.
void CheckProgressPage(DWORD processId, const wchar_t* windowClass, const wchar_t* statusLine,
                       const std::wstring& name)
{
    if (!testsupport::ScreenshotDir().empty()) {
        ShootShortPage(processId, windowClass, name);
        return;
    }
    HWND page = testsupport::WaitForProcessWindow(processId, windowClass, nullptr, 20000);
    ASSERT_TRUE(page) << testing::PrintToString(std::wstring(windowClass));
    const ULONGLONG opened = GetTickCount64();
    RECT line = {};
    GetWindowRect(testsupport::FindControl(page, statusLine), &line);
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&line), 2);
    int whole = 0;
    int blackLate = 0;
    while (IsWindowVisible(page)) {
        const bool black = !testsupport::BlackRows(page, line.top).empty();
        // The page may have gone while it was read.
        if (!IsWindowVisible(page))
            break;
        whole += black ? 0 : 1;
        blackLate += black && GetTickCount64() - opened >= 100 ? 1 : 0;
        Sleep(5);
    }
    EXPECT_GT(whole, 0) << testing::PrintToString(std::wstring(windowClass));
    EXPECT_EQ(0, blackLate) << testing::PrintToString(std::wstring(windowClass));
}

class SampleProductPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::wstring sample = testsupport::ProgramDir() + L"\\..\\sample-product";
        for (const std::wstring& name : testsupport::FilesIn(sample))
            ASSERT_TRUE(CopyFileW((sample + L"\\" + name).c_str(), (product / name).c_str(), FALSE)) << name.size();
        ASSERT_TRUE(Exists(product / L"Install.exe"));
        ASSERT_FALSE(EntryExists()) << "the sample product is installed on this machine";
    }

    void TearDown() override
    {
        if (process && WaitForSingleObject(process.Get(), 0) == WAIT_TIMEOUT)
            TerminateProcess(process.Get(), 99);
        // What the run left goes with the deployed uninstaller.
        if (EntryExists() && Exists(Uninstaller()))
            testsupport::RunProgramForExitCode(Uninstaller(), L"/quiet");
        testsupport::WaitUntil([] { return !Exists(Uninstaller()); }, 20000);
    }

    HWND Page(const wchar_t* windowClass)
    {
        return testsupport::WaitForProcessWindow(processId, windowClass, nullptr, 20000);
    }

    HWND Control(HWND window, const wchar_t* name) { return testsupport::ExpectControl(window, name); }

    void Start(const std::wstring& program, const std::wstring& arguments = std::wstring())
    {
        process = testsupport::StartProgram(program, arguments);
        ASSERT_TRUE(process);
        processId = GetProcessId(process.Get());
    }

    DWORD ExitCode()
    {
        const DWORD code = testsupport::WaitForExitCode(process, 30000);
        process.Reset();
        return code;
    }

    testsupport::ScratchDir product;
    UniqueHandle process;
    DWORD processId = 0;
};

TEST_F(SampleProductPages, InstallAndRemoveAComponentThroughEveryPage)
{
    Start(product / L"Install.exe");
    ShootShortPage(processId, L"ZylInstallLoading", L"install-loading");

    // The tree of the sample: the needed program files say so; the product
    // has no desktop shortcut, so there is no box for one.
    HWND welcome = Page(L"ZylInstallWelcome");
    ASSERT_TRUE(welcome);
    HWND tree = Control(welcome, L"TreeComponent");
    const std::vector<testsupport::TreeItem> items = testsupport::TreeItems(tree);
    ASSERT_EQ(3u, items.size());
    EXPECT_EQ(L"Zylotec Notes", items[0].text);
    EXPECT_EQ(L"Program files" + SkinText(219), items[1].text);
    EXPECT_EQ(L"Example notes", items[2].text);
    EXPECT_FALSE(IsWindowVisible(Control(welcome, L"chkShortCut")));
    EXPECT_NE(std::wstring::npos, WindowText(Control(welcome, L"LabelFreeSpace")).find(L" GB"));
    Snapshot(welcome, L"install-welcome");

    // A click on the Install button before the licence is accepted says
    // why nothing happens.
    HWND hint = Control(welcome, L"LabelLicenceHint");
    HWND installButton = Control(welcome, L"ButtonInstall");
    EXPECT_FALSE(IsWindowEnabled(installButton));
    RECT button = {};
    GetWindowRect(installButton, &button);
    const POINT middle = {(button.left + button.right) / 2, (button.top + button.bottom) / 2};
    // The pointer is there before it is pressed.
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        SetCursorPos(middle.x, middle.y);
        POINT at = {};
        return GetCursorPos(&at) && at.x == middle.x && at.y == middle.y && WindowFromPoint(middle) != nullptr;
    }));
    Sleep(200);
    INPUT clicks[2] = {};
    clicks[0].type = clicks[1].type = INPUT_MOUSE;
    clicks[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    clicks[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        SendInput(2, clicks, sizeof clicks[0]);
        return testsupport::WaitUntil([&] { return IsWindowVisible(hint) != FALSE; }, 1000);
    }, 5000));
    EXPECT_EQ(SkinText(220), WindowText(hint));
    Snapshot(welcome, L"install-refused");

    testsupport::PressKey(welcome, VK_ESCAPE);
    HWND box = Page(L"ZylInstallMessageBox");
    ASSERT_TRUE(box);
    EXPECT_EQ(FillPlaceholders(SkinText(1), {L"Zylotec Notes"}), WindowText(Control(box, L"LabelContent")));
    Snapshot(box, L"install-quit");
    Click(Control(box, L"ButtonCancel"));
    ASSERT_TRUE(testsupport::WaitForWindowGone(box));

    // The licence, Chinese words and all.
    Click(Control(welcome, L"ButtonLicense"));
    HWND licence = Page(L"ZylInstallProtocal");
    ASSERT_TRUE(licence);
    const std::wstring text = WindowText(Control(licence, L"RichEditContent"));
    EXPECT_NE(std::wstring::npos, text.find(L"Zylotec Notes: licence agreement")) << testing::PrintToString(text);
    EXPECT_NE(std::wstring::npos, text.find(L"\u8bb8\u53ef\u534f\u8bae")) << testing::PrintToString(text);
    Snapshot(licence, L"install-licence");
    Click(Control(licence, L"ButtonClose"));
    ASSERT_TRUE(testsupport::WaitForWindowGone(licence));

    // The licence box reached with Tab and ticked with Space: the focus
    // ring shows where the keys go.
    for (int tabs = 0; tabs < 12 && !testsupport::WaitForFocus(welcome, L"chkApplyAll", 300); ++tabs)
        testsupport::TypeKey(welcome, VK_TAB);
    ASSERT_TRUE(testsupport::WaitForFocus(welcome, L"chkApplyAll"))
        << testing::PrintToString(testsupport::FocusedControl(welcome));
    testsupport::TypeKey(welcome, VK_SPACE);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return IsWindowEnabled(installButton) != FALSE; }));
    Snapshot(welcome, L"install-keyboard");
    EXPECT_FALSE(IsWindowVisible(hint));
    Click(installButton);
    CheckProgressPage(processId, L"ZylInstallProcess", L"LabelInstallText", L"install-progress");

    HWND finish = Page(L"ZylInstallComplete");
    ASSERT_TRUE(finish);
    EXPECT_EQ(SkinText(208), WindowText(Control(finish, L"LabelDone")));
    Snapshot(finish, L"install-finish");
    Click(Control(finish, L"ButtonFinishInstall"));
    ASSERT_EQ(0u, ExitCode());
    ASSERT_TRUE(EntryExists());

    // The deployed uninstaller, as Windows' list of programs starts it:
    // the example notes removed, the program kept (its box cleared).
    Start(Uninstaller());
    HWND main = Page(L"ZylUninstallMain");
    ASSERT_TRUE(main);
    HWND removalTree = Control(main, L"TreeViewUI");
    const std::vector<testsupport::TreeItem> installed = testsupport::TreeItems(removalTree);
    ASSERT_EQ(3u, installed.size());
    EXPECT_EQ(L"Zylotec Notes", installed[0].text);
    EXPECT_EQ(L"Program files", installed[1].text);
    EXPECT_EQ(L"Example notes", installed[2].text);
    testsupport::ClickTreeBox(removalTree, installed[1].item);
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] { return testsupport::TreeItems(removalTree)[1].stateImage != installed[1].stateImage; }));
    Snapshot(main, L"uninstall-main");
    Click(Control(main, L"ButtonUninstall"));
    HWND question = Page(L"ZylUninstallMessageBox");
    ASSERT_TRUE(question);
    Snapshot(question, L"uninstall-confirm");
    testsupport::PressKey(question, VK_RETURN);
    CheckProgressPage(processId, L"ZylUninstallProcess", L"LabelUninstallText", L"uninstall-progress");
    HWND done = Page(L"ZylUninstallComplete");
    ASSERT_TRUE(done);
    Snapshot(done, L"uninstall-finish");
    Click(Control(done, L"ButtonClose"));
    EXPECT_EQ(0u, ExitCode());
    EXPECT_TRUE(EntryExists());
}

} // namespace
