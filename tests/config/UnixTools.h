#pragma once
// Runs the machine's Linux archivers (7zz, zip) from a test program under
// Wine, to make test archives at test time from the tests' fixture folders.
//
// Wine starts a Linux program given to CreateProcessW, but does not wait for
// it nor pass its exit code back. So the script runs through /bin/sh, writes
// its exit status into a marker file as its last step, and the test polls for
// that file. Paths handed to the script are Linux paths from Wine's own
// wine_get_unix_file_name.
#include "tests/support/TestSupport.h"

#include <windows.h>

#include <stdexcept>
#include <string>

namespace unixtools {

// The Linux path of a Windows path, for use inside a shell script (single-quoted).
inline std::string UnixPath(const std::wstring& windowsPath)
{
    using Convert = char*(CDECL*)(const wchar_t*);
    auto convert = reinterpret_cast<Convert>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!convert)
        throw std::runtime_error("not running under Wine");
    char* path = convert(windowsPath.c_str());
    if (!path)
        throw std::runtime_error("no Linux path for a Windows path");
    std::string result = path;
    HeapFree(GetProcessHeap(), 0, path);
    return result;
}

// The path in single quotes for the shell.
inline std::string Quoted(const std::wstring& windowsPath)
{
    std::string quoted = "'";
    for (char c : UnixPath(windowsPath)) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

// Runs the shell script (UTF-8) with /bin/sh inside the work folder and
// returns its exit status; the script's output lands in "sh.log" there.
inline int RunShell(const testsupport::ScratchDir& work, const std::string& script, DWORD timeoutMs = 120000)
{
    const std::wstring marker = work / L"sh.done";
    const std::wstring scriptFile = work / L"run.sh";
    DeleteFileW(marker.c_str());
    testsupport::WriteBytes(scriptFile, "cd " + Quoted(work.Path()) + " || exit 99\n(\n" + script +
                                            "\n) > sh.log 2>&1\necho $? > sh.tmp && mv sh.tmp sh.done\n");
    const std::string unixScript = UnixPath(scriptFile);
    std::wstring command(unixScript.size() + 1, L'\0');
    const int length = MultiByteToWideChar(CP_UTF8, 0, unixScript.c_str(), -1, &command[0],
                                           static_cast<int>(command.size()));
    if (length <= 0)
        throw std::runtime_error("cannot convert the script's path");
    command.resize(length - 1);
    command = L"/bin/sh \"" + command + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        throw std::runtime_error("cannot start /bin/sh");
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    for (DWORD waited = 0; waited < timeoutMs; waited += 20) {
        if (testsupport::Exists(marker)) {
            const std::string status = testsupport::ReadBytes(marker);
            return std::stoi(status);
        }
        Sleep(20);
    }
    throw std::runtime_error("the shell script did not finish");
}

} // namespace unixtools
