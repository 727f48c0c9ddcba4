#pragma once
// Starts the tests' helper programs and waits for their exit codes.
#include "common/Handles.h"

#include <windows.h>

#include <string>

namespace testsupport {

// Starts the program (its path quoted) with the arguments, and with the
// given environment block when one is given; an empty handle on failure.
inline UniqueHandle StartProgram(const std::wstring& program, const std::wstring& arguments,
                                 const std::wstring* environment = nullptr)
{
    std::wstring commandLine = L"\"" + program + L"\" " + arguments;
    std::wstring block = environment ? *environment : std::wstring();
    STARTUPINFOW startup = {sizeof startup};
    PROCESS_INFORMATION info = {};
    if (!CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE,
                        environment ? CREATE_UNICODE_ENVIRONMENT : 0, environment ? &block[0] : nullptr, nullptr,
                        &startup, &info))
        return UniqueHandle();
    UniqueHandle thread(info.hThread);
    return UniqueHandle(info.hProcess);
}

// The process's exit code; 0xFFFFFFFF when it does not end within the time.
inline DWORD WaitForExitCode(const UniqueHandle& process, DWORD milliseconds = 60000)
{
    if (!process || WaitForSingleObject(process.Get(), milliseconds) != WAIT_OBJECT_0)
        return 0xFFFFFFFF;
    DWORD code = 0xFFFFFFFF;
    GetExitCodeProcess(process.Get(), &code);
    return code;
}

// The program's exit code; 0xFFFFFFFF when it cannot be started or does not
// end within 60 seconds.
inline DWORD RunProgramForExitCode(const std::wstring& program, const std::wstring& arguments)
{
    return WaitForExitCode(StartProgram(program, arguments));
}

} // namespace testsupport
