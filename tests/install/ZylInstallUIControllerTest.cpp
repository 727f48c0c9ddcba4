// The installer's controller: its pump ends as soon as the worker has
// reported or its thread has ended, however early; its exit leaves through
// the runtime or ExitProcess, after the skin and the payload folder went.
#include "install/ZylInstallUIController.h"

#include "common/GuidHelpers.h"
#include "common/Handles.h"
#include "common/PathHelpers.h"
#include "common/RunFolders.h"
#include "common/SystemHelpers.h"
#include "common/WindowMessages.h"
#include "common/ZylCommonWorker.h"
#include "common/ZylUIMessageProxy.h"
#include "toolkit/CWindowWnd.h"

#include "tests/support/MessageWindow.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TestSupport.h"

#include <process.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the controller's message pump on the test's own thread against small worker threads and
// measures how soon it returns. StartRegistered hands a thread's handle to the controller before
// the thread runs, then the pump is entered and ends on StopPumping, the thread's end or a quit
// message. The controller, the message proxy and the never-show flag outlive a single test, so
// owner window, proxy and flag are put back after use. Exits are tried in ControllerExitHost.exe,
// since they end the process.
struct Thread {
    std::function<void()> body;
};

unsigned __stdcall RunThread(void* context)
{
    static_cast<Thread*>(context)->body();
    return 0;
}

// A worker thread, made suspended and registered with the controller as
// RunWorker does.
UniqueHandle StartRegistered(Thread& thread)
{
    // Suspended, because a body that reports or ends at once could otherwise do so before the
    // controller knows the handle. The new thread keeps a pointer to the Thread object, so that
    // object must outlive it.
    UniqueHandle handle(
        reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, RunThread, &thread, CREATE_SUSPENDED, nullptr)));
    ZylInstallUIController::Instance()->SetWaitHandle(handle.Get());
    ResumeThread(handle.Get());
    return handle;
}

// Milliseconds the pump took.
ULONGLONG TimePump()
{
    const ULONGLONG start = GetTickCount64();
    ZylInstallUIController::Instance()->PumpUntilSignalled();
    return GetTickCount64() - start;
}

class ControllerTest : public testing::Test {
protected:
    void SetUp() override { ZylInstallUIController::Instance()->SetOwnerWindow(nullptr); }
    // The test's locals are gone by now, so an owner window the test had set must not stay
    // registered for the next one.
    void TearDown() override { ZylInstallUIController::Instance()->SetOwnerWindow(nullptr); }
    ZylInstallUIController* controller = ZylInstallUIController::Instance();
};

struct ThrowingWorker : ZylCommonWorker {
    void DoWork() override { throw 1; }
};

struct ReportingWorker : ZylCommonWorker {
    void DoWork() override { WorkFinished(27, {L"C:\\a.txt", L"5"}); }
};

} // namespace

TEST_F(ControllerTest, AWorkerThatFinishedBeforeThePumpStartedEndsItAtOnce)
{
    Thread thread{[this] { controller->StopPumping(); }};
    UniqueHandle handle = StartRegistered(thread);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(handle.Get(), 5000));
    EXPECT_LT(TimePump(), 1000u);
}

TEST_F(ControllerTest, AWorkerThatDiedWithoutReportingEndsThePump)
{
    // Ended before the pump began, and while it runs.
    for (DWORD lifetime : {0u, 200u}) {
        SCOPED_TRACE(lifetime);
        Thread thread{[lifetime] { Sleep(lifetime); }};
        UniqueHandle handle = StartRegistered(thread);
        if (lifetime == 0) {
            ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(handle.Get(), 5000));
        }
        EXPECT_LT(TimePump(), 1000u);
    }
}

TEST_F(ControllerTest, AReportWakesThePumpWhileTheWorkerThreadLivesOn)
{
    MessageWindow owner;
    // With no page registered the wake-up goes to the UI thread itself.
    for (HWND window : {static_cast<HWND>(nullptr), owner.Handle()}) {
        SCOPED_TRACE(window ? "owner window" : "no owner window");
        controller->SetOwnerWindow(window);
        // A manual-reset event, so it stays set once signalled; until then it keeps the worker
        // alive after its report, for ten seconds at most.
        HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        UniqueHandle released(release);
        Thread thread{[this, release] {
            Sleep(100);
            controller->StopPumping();
            WaitForSingleObject(release, 10000);
        }};
        UniqueHandle handle = StartRegistered(thread);
        EXPECT_LT(TimePump(), 1000u);
        // The thread is still running, so it was the report and not the thread's end that stopped
        // the pump.
        EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(handle.Get(), 0));
        SetEvent(release);
        // The body uses locals of this round, so the thread has to end before they are destroyed.
        WaitForSingleObject(handle.Get(), 5000);
    }
}

TEST_F(ControllerTest, ThePumpKeepsTheWindowsAliveWhileItWaits)
{
    MessageWindow owner;
    controller->SetOwnerWindow(owner.Handle());
    Thread thread{[&] {
        PostMessageW(owner.Handle(), WM_PROGRESS_NOTIFY, 0, ProgressChanged);
        Sleep(300);
        controller->StopPumping();
    }};
    UniqueHandle handle = StartRegistered(thread);
    controller->PumpUntilSignalled();
    WaitForSingleObject(handle.Get(), 5000);
    // The notice was taken from the queue and dispatched by the pump.
    EXPECT_EQ(0, owner.TakeProgressNotices().changed);
}

TEST_F(ControllerTest, AQuitMessageEndsThePumpAndIsPassedOn)
{
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    UniqueHandle released(release);
    Thread thread{[release] { WaitForSingleObject(release, 10000); }};
    UniqueHandle handle = StartRegistered(thread);
    // The quit message goes to the calling thread, the one that pumps; the worker is held on its
    // event, so its end cannot be what stops the pump.
    PostQuitMessage(4);
    EXPECT_LT(TimePump(), 1000u);
    MSG msg;
    // Taking the message out also keeps it from ending the pump of a later test.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(4u, msg.wParam);
    SetEvent(release);
    WaitForSingleObject(handle.Get(), 5000);
}

TEST_F(ControllerTest, RunWorkerReturnsTheReportOrThatNothingWasReported)
{
    ZylUIMessageProxy* proxy = ZylUIMessageProxy::Instance();
    proxy->SetController(controller);
    ReportingWorker reporting;
    RunWorker(reporting);
    EXPECT_EQ(27, proxy->GetResultCode());
    EXPECT_EQ((std::vector<std::wstring>{L"C:\\a.txt", L"5"}), proxy->GetResultArgs());
    ThrowingWorker throwing;
    const ULONGLONG start = GetTickCount64();
    RunWorker(throwing);
    EXPECT_LT(GetTickCount64() - start, 1000u);
    // The first run left 27 behind; it must not be taken for the result of a worker that threw.
    EXPECT_EQ(WorkerReportedNothing, proxy->GetResultCode());
    proxy->SetController(nullptr);
}

TEST_F(ControllerTest, SilentRunsShowNoBoxAndWaitForNoAnswer)
{
    DuiLib::CWindowWnd::SetNeverShow(true);
    const ULONGLONG start = GetTickCount64();
    // 2 is also what a box left by Cancel returns, so a silent run counts as declined.
    EXPECT_EQ(2, controller->ShowConfirm(1, {L"Tools"}));
    EXPECT_EQ(2, controller->ShowInfo(3, {}));
    EXPECT_EQ(2, controller->ShowCheckRunConfirm(2, {L"Tools"}));
    DuiLib::CWindowWnd::SetNeverShow(false);
    EXPECT_LT(GetTickCount64() - start, 1000u);
}

TEST(ControllerExit, LeavesThroughTheRuntimeOutsideAPumpAndThroughExitProcessInside)
{
    testsupport::ScratchDir dir;
    const std::wstring host = testsupport::ProgramDir() + L"\\ControllerExitHost.exe";
    struct Case {
        const wchar_t* mode;
        DWORD code;
        bool exitHandlersRan;
    };
    for (const Case& c : {Case{L"orderly", 5, true}, Case{L"in-pump", 6, false}}) {
        SCOPED_TRACE(c.mode);
        // One marker per mode, or the file of the orderly run would still be there when the
        // in-pump run is expected to leave none.
        const std::wstring marker = dir / (std::wstring(c.mode) + L".marker");
        EXPECT_EQ(c.code, testsupport::RunProgramForExitCode(host, std::wstring(c.mode) + L" \"" + marker + L"\""));
        EXPECT_EQ(c.exitHandlersRan, testsupport::Exists(marker));
    }
}

TEST(ControllerExit, TheSkinIsReleasedBeforeThePayloadFolderIsRemoved)
{
    // A payload folder as self-extraction makes it, holding the skin.
    const std::wstring folder = AddBackslash(GetCommonAppDataPath()) + NewGuidString();
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(MarkPayloadFolder(folder));
    ASSERT_TRUE(CopyFileW((testsupport::ProgramDir() + L"\\ZylInstallRes.zip").c_str(),
                          (folder + L"\\ZylInstallRes.zip").c_str(), FALSE));
    const DWORD code = testsupport::RunProgramForExitCode(testsupport::ProgramDir() + L"\\ControllerExitHost.exe",
                                                          L"payload \"" + folder + L"\"");
    EXPECT_EQ(0u, code);
    EXPECT_FALSE(IsDirectory(folder));
    testsupport::RemoveTree(folder);
}

TEST(ControllerExit, EveryWayOutEndsWhileTheKnownFoldersAreReadInTheBackground)
{
    // The read made a destructor wait for the runtime's exit lock, which the
    // ending thread held while it waited for the read.
    const std::wstring host = testsupport::ProgramDir() + L"\\ControllerExitHost.exe";
    struct Case {
        const wchar_t* mode;
        DWORD code;
    };
    for (const Case& c :
         {Case{L"known-folders-exit", 7}, Case{L"known-folders-return", 8}, Case{L"known-folders-in-pump", 6}}) {
        SCOPED_TRACE(c.mode);
        const UniqueHandle process = testsupport::StartProgram(host, std::wstring(c.mode) + L" -");
        ASSERT_TRUE(process);
        const DWORD code = testsupport::WaitForExitCode(process, 30000);
        if (code == 0xFFFFFFFF)
            TerminateProcess(process.Get(), 1);
        EXPECT_EQ(c.code, code);
    }
}

TEST(ControllerExit, EveryWayOutWaitsForTheCallsMadeInTheBackground)
{
    testsupport::ScratchDir dir;
    const std::wstring host = testsupport::ProgramDir() + L"\\ControllerExitHost.exe";
    struct Case {
        const wchar_t* mode;
        DWORD code;
    };
    for (const Case& c : {Case{L"background-exit", 3}, Case{L"background-return", 4}, Case{L"background-in-pump", 6}}) {
        SCOPED_TRACE(c.mode);
        const std::wstring written = dir / (std::wstring(c.mode) + L".written");
        EXPECT_EQ(c.code, testsupport::RunProgramForExitCode(host, std::wstring(c.mode) + L" \"" + written + L"\""));
        EXPECT_TRUE(testsupport::Exists(written));
    }
}
