// Hands its arguments to DeleteDirectoriesDeferred and exits with the number
// of folders it accepted. Tests start it with a temporary folder of their
// own, so that what it is asked to refuse can never reach the real one.
#include "common/FileHelpers.h"
#include "common/Handles.h"

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

int main()
{
    int count = 0;
    LocalPtr<LPWSTR> args(CommandLineToArgvW(GetCommandLineW(), &count));
    if (!args)
        return -1;
    std::vector<std::wstring> folders(args.Get() + 1, args.Get() + count);
    return DeleteDirectoriesDeferred(folders);
}
