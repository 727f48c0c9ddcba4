// A program the installer runs that holds the run until the test lets it
// go: it creates the first file named, then waits (at most a minute) until
// the second one exists. Further arguments (" /silent") are ignored.
#include "common/Handles.h"

#include <windows.h>
#include <shellapi.h>

int main()
{
    int count = 0;
    LocalPtr<wchar_t*> args(CommandLineToArgvW(GetCommandLineW(), &count));
    if (!args || count < 3)
        return 1;
    UniqueHandle started(
        CreateFileW(args.Get()[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    started.Reset();
    for (int waited = 0; waited < 60000 && GetFileAttributesW(args.Get()[2]) == INVALID_FILE_ATTRIBUTES; waited += 20)
        Sleep(20);
    return 0;
}
