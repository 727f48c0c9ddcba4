// Test helper program for the single-instance guard.
//
// Usage: GuardProbe.exe <mutex name> [<ready event> <quit event>]
//
// Takes the guard's mutex "Global\<mutex name>". With only the name it exits
// at once: 0 when the mutex was taken, 13 when another process holds it.
// With the two event names it sets the ready event once it has tried, holds
// the mutex until the quit event is set (at most 60 seconds), and then exits
// with the same codes.
#include <windows.h>
#include <shellapi.h>

#include "common/Handles.h"
#include "common/ZylUniqueAppInstance.h"

int main()
{
    int argc = 0;
    LocalPtr<wchar_t*> argv(CommandLineToArgvW(GetCommandLineW(), &argc));
    if (!argv || (argc != 2 && argc != 4)) {
        return 255;
    }
    const bool taken = GetUniqueAppInstance()->Create(argv.Get()[1]);
    if (argc == 4) {
        UniqueHandle ready(OpenEventW(EVENT_MODIFY_STATE, FALSE, argv.Get()[2]));
        UniqueHandle quit(OpenEventW(SYNCHRONIZE, FALSE, argv.Get()[3]));
        if (!ready || !quit) {
            return 255;
        }
        SetEvent(ready.Get());
        WaitForSingleObject(quit.Get(), 60000);
    }
    return taken ? 0 : 13;
}
