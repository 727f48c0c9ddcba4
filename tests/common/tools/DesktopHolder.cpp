// Holds Wine's desktop process for a test run. The desktop starts with the
// first window a program makes and keeps that program's output open, so
// ctest would count the test running until the desktop ends, minutes later
// while other tests make windows. Started first, with output that goes
// nowhere, a hidden window of this program starts the desktop and keeps it.
//   DesktopHolder <file>   creates the file once its window exists, then runs
//                          until it is ended (at most two hours)
#include "common/Handles.h"

#include <windows.h>
#include <shellapi.h>

int main()
{
    int count = 0;
    LocalPtr<wchar_t*> args(CommandLineToArgvW(GetCommandLineW(), &count));
    if (!args || count < 2)
        return 1;
    HWND window = CreateWindowExW(0, L"STATIC", L"DesktopHolder", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    if (!window)
        return 2;
    UniqueHandle ready(
        CreateFileW(args.Get()[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ready.Reset();
    SetTimer(nullptr, 1, 2 * 60 * 60 * 1000, nullptr);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0 && msg.message != WM_TIMER)
        DispatchMessageW(&msg);
    DestroyWindow(window);
    return 0;
}
