// The installer's real message boxes, shown by a program of their own under
// the virtual display and answered from here as a user would: a button, a
// key, or the close command.
#include "tests/support/RunProgram.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowDriver.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Checks what the installer's message boxes return by running them in MessageBoxHost.exe and
// operating their windows from the test process. RunBoxes passes a test's requests to one host on
// its command line, then waits for each window, compares its buttons and text, lets Answer operate
// it and waits until it is gone. The host's results are read from a file after it has exited and
// compared as a whole list. Host and test must therefore go through the boxes in the same order.
enum class Action { ButtonOk, ButtonCancel, ButtonClose, Enter, Escape, CloseCommand };

// For the three buttons the string is also the control name that Answer looks up in the window, so
// it has to match the box's controls; the other names only appear in failure traces.
const wchar_t* NameOf(Action action)
{
    switch (action) {
    case Action::ButtonOk:
        return L"ButtonOk";
    case Action::ButtonCancel:
        return L"ButtonCancel";
    case Action::ButtonClose:
        return L"ButtonClose";
    case Action::Enter:
        return L"Enter";
    case Action::Escape:
        return L"Escape";
    case Action::CloseCommand:
        break;
    }
    return L"close command";
}

struct Box {
    std::wstring request; // kind,number[,argument...] for the host
    Action action;
    int result;
    // This and the text are compared only for the installer's own window class; with the system's
    // box RunBoxes looks at neither.
    bool okVisible;
    std::wstring text; // empty: not compared
};

void Answer(HWND box, Action action)
{
    switch (action) {
    case Action::ButtonOk:
    case Action::ButtonCancel:
    case Action::ButtonClose:
        testsupport::Click(testsupport::FindControl(box, NameOf(action)));
        break;
    case Action::Enter:
        testsupport::PressKey(box, VK_RETURN);
        break;
    case Action::Escape:
        testsupport::PressKey(box, VK_ESCAPE);
        break;
    case Action::CloseCommand:
        testsupport::CloseFromSystemMenu(box);
        break;
    }
}

std::vector<int> ReadResults(const std::wstring& path)
{
    // Reading stops at the first thing that is not a number, so a run cut short gives a shorter
    // list and the caller's comparison fails.
    std::istringstream lines(testsupport::ReadBytes(path));
    std::vector<int> results;
    for (int result; lines >> result;)
        results.push_back(result);
    return results;
}

// Runs the boxes in one host program, answering each one as it appears;
// returns the results the host's callers received.
std::vector<int> RunBoxes(const std::vector<Box>& boxes, const std::wstring& language, const std::wstring& skinFolder,
                          const wchar_t* windowClass = L"ZylInstallMessageBox")
{
    testsupport::ScratchDir dir;
    const std::wstring results = dir / L"results.txt";
    // The paths and each request are quoted because they may hold spaces: confirm,1,Zylotec Studio
    // has to arrive as one argument.
    std::wstring arguments = L"\"" + results + L"\" " + language + L" \"" + skinFolder + L"\"";
    for (const Box& box : boxes)
        arguments += L" \"" + box.request + L"\"";
    UniqueHandle host = testsupport::StartProgram(testsupport::ProgramDir() + L"\\MessageBoxHost.exe", arguments);
    // An ASSERT macro needs a function returning void, so the failure is recorded here and the
    // empty list returned by hand.
    EXPECT_TRUE(host.Valid());
    if (!host)
        return {};
    const DWORD pid = GetProcessId(host.Get());
    for (const Box& box : boxes) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(box.request) << " answered by "
                                        << testing::PrintToString(std::wstring(NameOf(box.action))));
        HWND window = testsupport::WaitForProcessWindow(pid, windowClass);
        if (!window) {
            ADD_FAILURE() << "no box appeared";
            TerminateProcess(host.Get(), 1);
            return {};
        }
        if (wcscmp(windowClass, L"ZylInstallMessageBox") == 0) {
            HWND ok = testsupport::FindControl(window, L"ButtonOk");
            EXPECT_NE(nullptr, ok);
            // IsWindowVisible is true only if the parents are visible too, so for a box with an OK
            // button this also shows that the window itself is on screen.
            EXPECT_EQ(box.okVisible, IsWindowVisible(ok) != FALSE);
            EXPECT_TRUE(IsWindowVisible(testsupport::FindControl(window, L"ButtonCancel")));
            if (!box.text.empty()) {
                EXPECT_EQ(box.text, testsupport::WindowText(testsupport::FindControl(window, L"LabelContent")));
            }
            // The box is modal over nothing: it is the active window.
            EXPECT_TRUE(IsWindowEnabled(window));
            Answer(window, box.action);
        } else {
            // The system's own box: its OK button.
            testsupport::Click(GetDlgItem(window, IDOK));
        }
        // The next box has the same class and process; without this wait the old window could be
        // found again and answered twice.
        EXPECT_TRUE(testsupport::WaitForWindowGone(window));
    }
    EXPECT_EQ(0u, testsupport::WaitForExitCode(host, 20000));
    return ReadResults(results);
}

} // namespace

// Three kinds with five ways and two kinds with six make 27 boxes in a single host run; each
// expected result is appended together with its box, which keeps both lists in step.
TEST(ZylInstallMessageBox, EveryKindAnswersEveryWayOfLeavingIt)
{
    std::vector<Box> boxes;
    std::vector<int> expected;
    // One visible button, Cancel dressed as OK: it answers 2, Enter 1.
    for (const wchar_t* kind : {L"info", L"warning", L"critical"}) {
        const std::wstring request = std::wstring(kind) + L",14,C:\\Tools";
        const std::wstring text = L"The folder C:\\Tools cannot be created.";
        for (auto [action, result] : {std::pair{Action::ButtonCancel, 2}, std::pair{Action::ButtonClose, 2},
                                      std::pair{Action::Enter, 1}, std::pair{Action::Escape, 2},
                                      std::pair{Action::CloseCommand, 2}}) {
            boxes.push_back({request, action, result, false, text});
            expected.push_back(result);
        }
    }
    // Two buttons.
    for (const wchar_t* kind : {L"confirm", L"checkrun"}) {
        const std::wstring request = std::wstring(kind) + L",1,Zylotec Studio";
        const std::wstring text = L"Do you want to quit the setup of Zylotec Studio?";
        for (auto [action, result] :
             {std::pair{Action::ButtonOk, 1}, std::pair{Action::ButtonCancel, 2}, std::pair{Action::ButtonClose, 2},
              std::pair{Action::Enter, 1}, std::pair{Action::Escape, 2}, std::pair{Action::CloseCommand, 2}}) {
            boxes.push_back({request, action, result, true, text});
            expected.push_back(result);
        }
    }
    EXPECT_EQ(expected, RunBoxes(boxes, L"EN", testsupport::ProgramDir()));
}

TEST(ZylInstallMessageBox, TextsComeFromTheTableWithTheirPlacesFilled)
{
    const std::vector<Box> boxes = {
        // An argument holding "%s" is not filled again; a missing argument leaves its place empty.
        {L"confirm,27,C:\\100%s\\a.txt,5", Action::ButtonCancel, 2, true,
         L"The file C:\\100%s\\a.txt cannot be written (error 5). Press OK to try again, or Cancel to stop the setup."},
        {L"confirm,27,C:\\a.txt", Action::ButtonCancel, 2, true,
         L"The file C:\\a.txt cannot be written (error ). Press OK to try again, or Cancel to stop the setup."},
        // A number the table does not have.
        {L"info,9999,unused", Action::Enter, 1, false, L"Error, code:9999"},
    };
    EXPECT_EQ((std::vector<int>{2, 2, 1}), RunBoxes(boxes, L"EN", testsupport::ProgramDir()));
    const std::vector<Box> chinese = {
        {L"confirm,1,Zylotec", Action::ButtonOk, 1, true, L"\u786E\u5B9A\u8981\u9000\u51FA Zylotec \u7684\u5B89\u88C5\u5417\uFF1F"},
    };
    // The language holds for a whole host run, so the Chinese box needs a run of its own.
    EXPECT_EQ(std::vector<int>{1}, RunBoxes(chinese, L"CHS", testsupport::ProgramDir()));
}

TEST(ZylInstallMessageBox, WithoutTheSkinTheSystemsBoxStandsIn)
{
    testsupport::ScratchDir empty;
    const std::vector<Box> boxes = {
        {L"confirm,1,Zylotec", Action::ButtonOk, 1, true, L""},
        {L"info,3", Action::ButtonOk, 2, false, L""},
    };
    // #32770 is the system's dialog class; naming it also makes RunBoxes press IDOK whatever the
    // action says. OK on the confirm box gives 1, on the info box 2, as the info box's one button
    // does in the skinned version.
    EXPECT_EQ((std::vector<int>{1, 2}), RunBoxes(boxes, L"EN", empty.Path(), L"#32770"));
}
