#include "uninstall/SelfRemoval.h"

#include "common/FileHelpers.h"
#include "common/GuidHelpers.h"
#include "common/PathHelpers.h"
#include "common/SystemHelpers.h"
#include "common/ZylInstallLog.h"
#include "uninstall/ZylUninstallModel.h"

#include <windows.h>

#include <cstdlib>

namespace {

const char Crlf[] = "\r\n";

bool SameName(const std::wstring& a, const std::wstring& b)
{
    return _wcsicmp(a.c_str(), b.c_str()) == 0;
}

} // namespace

bool BuildSelfRemovalScript(const std::wstring& program, const std::wstring& productKey, bool international,
                            std::string& lines)
{
    std::string file;
    if (!BatchPathText(program, file))
        return false;
    const std::string quoted = "\"" + file + "\"";
    lines = "set zyl_tries=0" + std::string(Crlf);
    lines += ":try" + std::string(Crlf);
    lines += "del " + quoted + Crlf;
    lines += "if not exist " + quoted + " goto removed" + Crlf;
    lines += "set /a zyl_tries+=1" + std::string(Crlf);
    lines += "if %zyl_tries% geq " + std::to_string(SelfRemovalTries) + " goto removed" + Crlf;
    // The system's ping by its full path, never one from the shell's folder.
    std::string ping;
    if (!BatchPathText(SystemProgramPath(L"PING.EXE"), ping))
        return false;
    lines += "\"" + ping + "\" -n 2 127.0.0.1 >nul" + Crlf;
    lines += "goto try" + std::string(Crlf);
    lines += ":removed" + std::string(Crlf);

    // Only the product's own information folder, and the edition's folder
    // above it, may go; "rd" without "/s" leaves a folder that is not empty.
    const std::wstring folder = RemoveBackslash(GetDirectoryPart(program));
    if (!SameName(GetFileNamePart(folder), productKey))
        return true;
    std::string text;
    if (!BatchPathText(folder, text))
        return true;
    lines += "rd \"" + text + "\" 2>nul" + Crlf;
    const std::wstring parent = GetParentPath(folder);
    if (SameName(GetFileNamePart(parent), InformationFolderName(international)) && BatchPathText(parent, text))
        lines += "rd \"" + text + "\" 2>nul" + Crlf;
    return true;
}

bool StartSelfRemoval(const std::wstring& program, const std::wstring& productKey, bool international)
{
    // The batch file deletes the program under a fresh name: a new
    // installation of the product may put its own uninstaller of the same
    // name into the folder before the batch file runs, and that one stays.
    // A program that cannot be renamed is left: deleting it by its old
    // name, now or at the next start of Windows, could take the new one.
    const std::wstring aside = GetDirectoryPart(program) + NewGuidString() + L".removed";
    if (!MoveFileExW(program.c_str(), aside.c_str(), 0)) {
        GetInstallLog()->Error(L"self removal: cannot rename %ls, it stays", program.c_str());
        return false;
    }
    std::string lines;
    if (!BuildSelfRemovalScript(aside, productKey, international, lines)) {
        GetInstallLog()->Error(L"self removal: cannot name %ls in a batch file", program.c_str());
    } else if (RunDeferredBatch(lines)) {
        return true;
    }
    // The program stays under its own name, unless a new one has taken it.
    MoveFileExW(aside.c_str(), program.c_str(), 0);
    return false;
}

void RemoveSelf(const std::wstring& productKey, bool international, int exitCode)
{
    const std::wstring program = GetModulePath();
    SetFileAttributesW(program.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (StartSelfRemoval(program, productKey, international))
        std::exit(exitCode);
}
