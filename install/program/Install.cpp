// The installer program.
#include "common/SystemHelpers.h"
#include "install/InstallEntryPoint.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int)
{
    // Comes first, so that libraries loaded during InstallMain follow the changed search order.
    SetSafeDllSearchOrder();
    return InstallMain(instance, commandLine ? commandLine : L"");
}
