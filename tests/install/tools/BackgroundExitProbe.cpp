// Queues a background call that writes a file after half a second, then
// ends at once:
//   BackgroundExitProbe exit <file>      std::exit(3)
//   BackgroundExitProbe return <file>    returns 4 from main
//   BackgroundExitProbe in-pump <file>   the installer's controller Exit(6)
//                                        inside a pump (ExitProcess)
// The file exists afterwards only when the process waited for the call.
#include "common/BackgroundCalls.h"
#include "common/Handles.h"
#include "install/ZylInstallUIController.h"

#include <process.h>
#include <shellapi.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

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

} // namespace

int main()
{
    int argc = 0;
    LocalPtr<LPWSTR> arguments(CommandLineToArgvW(GetCommandLineW(), &argc));
    if (!arguments || argc < 3)
        return 100;
    const std::wstring mode = arguments.Get()[1];
    const std::wstring file = arguments.Get()[2];
    RunInBackground([file] {
        Sleep(500);
        if (FILE* out = _wfopen(file.c_str(), L"w"))
            fclose(out);
    });
    if (mode == L"exit")
        std::exit(3);
    if (mode == L"return")
        return 4;
    if (mode == L"in-pump") {
        ZylInstallUIController* controller = ZylInstallUIController::Instance();
        WNDCLASSW wc = {};
        wc.lpfnWndProc = ExitOnMessage;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"ZylBackgroundExitProbe";
        RegisterClassW(&wc);
        HWND hwnd = CreateWindowW(wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        UniqueHandle worker(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, SleepingWorker, nullptr, 0, nullptr)));
        controller->SetWaitHandle(worker.Get());
        PostMessageW(hwnd, WM_APP, 0, 0);
        controller->PumpUntilSignalled();
        return 1;
    }
    return 100;
}
