// The installer program.
#include "install/InstallEntryPoint.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int)
{
    // A null command line is passed on as an empty string.
    return InstallMain(instance, commandLine ? commandLine : L"");
}
