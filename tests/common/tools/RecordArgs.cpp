// Test helper program that records how it was started and exits with a
// chosen code, for tests that start programs.
//
// Usage: RecordArgs.exe <record file> <exit code> [more arguments...]
//
// Writes the record file (UTF-8, "\n" line ends, replaced if present):
//   cmdline=<the whole command line as the process received it>
//   cwd=<the current folder, without a trailing backslash unless a root>
//   argc=<number of arguments, the program itself included>
//   arg0=<the program as the command line names it>
//   arg1=<the record file> ... one line per argument, as CommandLineToArgvW
//   splits them
// then exits with <exit code> (decimal). When the environment variable
// ZYL_RECORDARGS_SLEEP_MS holds a number, it sleeps that many milliseconds
// after writing the record, then appends the line "end" before exiting.
// Without a record file it exits with code 255.
#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <string>

#include "common/Handles.h"
#include "common/TextConversion.h"

namespace {

bool WriteUtf8(HANDLE file, const std::wstring& text)
{
    const std::string bytes = WideToUtf8(text);
    DWORD written = 0;
    return WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

} // namespace

int main()
{
    int argc = 0;
    LocalPtr<wchar_t*> argv(CommandLineToArgvW(GetCommandLineW(), &argc));
    if (!argv || argc < 2) {
        return 255;
    }
    wchar_t cwd[MAX_PATH * 4] = {};
    GetCurrentDirectoryW(MAX_PATH * 4, cwd);

    std::wstring record = L"cmdline=" + std::wstring(GetCommandLineW()) + L"\n";
    record += L"cwd=" + std::wstring(cwd) + L"\n";
    record += L"argc=" + std::to_wstring(argc) + L"\n";
    for (int i = 0; i < argc; ++i) {
        record += L"arg" + std::to_wstring(i) + L"=" + argv.Get()[i] + L"\n";
    }
    {
        UniqueHandle file(CreateFileW(argv.Get()[1], GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file || !WriteUtf8(file.Get(), record)) {
            return 255;
        }
    }

    wchar_t sleepText[32] = {};
    if (GetEnvironmentVariableW(L"ZYL_RECORDARGS_SLEEP_MS", sleepText, 32) > 0) {
        Sleep(static_cast<DWORD>(std::wcstoul(sleepText, nullptr, 10)));
        UniqueHandle file(CreateFileW(argv.Get()[1], FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file) {
            WriteUtf8(file.Get(), L"end\n");
        }
    }
    return argc > 2 ? static_cast<int>(std::wcstol(argv.Get()[2], nullptr, 10)) : 0;
}
