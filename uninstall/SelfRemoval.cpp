#include "uninstall/SelfRemoval.h"

#include "common/FileHelpers.h"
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
    std::string lines;
    if (!BuildSelfRemovalScript(program, productKey, international, lines)) {
        GetInstallLog()->Error(L"self removal: cannot name %ls in a batch file", program.c_str());
        return false;
    }
    return RunDeferredBatch(lines);
}

void RemoveSelf(const std::wstring& productKey, bool international, int exitCode)
{
    const std::wstring program = GetModulePath();
    SetFileAttributesW(program.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (StartSelfRemoval(program, productKey, international))
        std::exit(exitCode);
}
