// Makes one 7z client over the library in the folder given as the argument,
// lets it go, and tells in its exit code which library file the process
// still holds: 0x1000 "7za.dll", 0x2000 "7z.dll" of that folder; 0x100 plus
// the error number when the client could not be made.
#include "common/Handles.h"
#include "common/PathHelpers.h"
#include "config/Zyl7zUnzipper.h"
#include "config/ZylInstallException.h"

#include <windows.h>
#include <shellapi.h>

#include <string>

int main()
{
    int argc = 0;
    LocalPtr<wchar_t*> argv(CommandLineToArgvW(GetCommandLineW(), &argc));
    if (argc < 2)
        return 0xFF;
    const std::wstring folder = argv.Get()[1];
    int code = 0;
    try {
        Zyl7zUnzipper unzipper(folder);
    } catch (const ZylInstallException& error) {
        code = 0x100 | ErrorNumberOf(error);
    }
    if (GetModuleHandleW((AddBackslash(folder) + L"7za.dll").c_str()))
        code |= 0x1000;
    if (GetModuleHandleW((AddBackslash(folder) + L"7z.dll").c_str()))
        code |= 0x2000;
    return code;
}
