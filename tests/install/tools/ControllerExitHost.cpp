// Ends the process through the installer's UI controller:
//   ControllerExitHost orderly <marker file>   Exit(5) outside a pump
//   ControllerExitHost in-pump <marker file>   Exit(6) from a message dispatched inside a pump
//   ControllerExitHost payload <folder>         Exit(0) while a box read its skin from the
//                                               payload folder, which the model's clean-up removes
// The marker file is written by an exit handler, so it exists only after
// the runtime's orderly exit.
//   ControllerExitHost background-exit <file>     std::exit(3)
//   ControllerExitHost background-return <file>   returns 4 from main
//   ControllerExitHost background-in-pump <file>  Exit(6) inside a pump (ExitProcess)
// each right after queueing a background call that writes the file half a
// second later: the file exists only when the process waited for the call.
//   ControllerExitHost known-folders-exit -       std::exit(7)
//   ControllerExitHost known-folders-return -     returns 8 from main
//   ControllerExitHost known-folders-in-pump -    Exit(6) inside a pump
// each right after the background read of the shell's known folders began.
#include "common/BackgroundCalls.h"
#include "common/FileHelpers.h"
#include "common/Handles.h"
#include "engine/ZylInstallModel.h"
#include "install/ZylInstallMessageBoxWnd.h"
#include "install/ZylInstallUIController.h"
#include "toolkit/CPaintManagerUI.h"

#include <process.h>
#include <shellapi.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::wstring marker;

void WriteMarker()
{
    if (FILE* file = _wfopen(marker.c_str(), L"w"))
        fclose(file);
}

LRESULT CALLBACK ExitOnMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_APP)
        ZylInstallUIController::Instance()->Exit(6);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

unsigned __stdcall SleepingWorker(void*)
{
    Sleep(10000);
    return 0;
}

// Ends the process through the controller from a message dispatched while
// it pumps for a worker that is still running.
int ExitInsidePump(ZylInstallUIController* controller)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ExitOnMessage;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZylExitHost";
    RegisterClassW(&wc);
    HWND hwnd = CreateWindowW(wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    UniqueHandle worker(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, SleepingWorker, nullptr, 0, nullptr)));
    controller->SetWaitHandle(worker.Get());
    PostMessageW(hwnd, WM_APP, 0, 0);
    controller->PumpUntilSignalled();
    return 1;
}

} // namespace

int main()
{
    int argc = 0;
    LocalPtr<LPWSTR> arguments(CommandLineToArgvW(GetCommandLineW(), &argc));
    if (!arguments)
        return 100;
    wchar_t** argv = arguments.Get();
    if (argc < 3)
        return 100;
    const std::wstring mode = argv[1];
    ZylInstallUIController* controller = ZylInstallUIController::Instance();
    if (mode == L"orderly" || mode == L"in-pump") {
        marker = argv[2];
        std::atexit(WriteMarker);
        if (mode == L"orderly")
            controller->Exit(5);
        return ExitInsidePump(controller);
    }
    if (mode.rfind(L"background-", 0) == 0) {
        const std::wstring file = argv[2];
        RunInBackground([file] {
            Sleep(500);
            if (FILE* out = _wfopen(file.c_str(), L"w"))
                fclose(out);
        });
        if (mode == L"background-exit")
            std::exit(3);
        if (mode == L"background-return")
            return 4;
        return ExitInsidePump(controller);
    }
    if (mode.rfind(L"known-folders-", 0) == 0) {
        ReadShellKnownFoldersInBackground();
        if (mode == L"known-folders-exit")
            std::exit(7);
        if (mode == L"known-folders-return")
            return 8;
        return ExitInsidePump(controller);
    }
    if (mode == L"payload") {
        const std::wstring folder = argv[2];
        static_cast<ZylInstallModel*>(GetInstallModel())->extractPath = folder;
        DuiLib::CPaintManagerUI::SetResourcePath(folder);
        DuiLib::CPaintManagerUI::LoadMultiLanguageString(L"ZylInstallRes.zip", L"EN");
        ZylInstallInfoMsgBox box(nullptr);
        if (!box.GetHWND())
            return 2;
        controller->Exit(0);
    }
    return 100;
}
