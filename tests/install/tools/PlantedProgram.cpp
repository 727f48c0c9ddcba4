// Stands in for a system program (msiexec.exe, cmd.exe, regsvr32.exe...)
// that someone put beside a program: when started it leaves the mark
// "<its own path>.ran" and ends.
#include <windows.h>

#include <string>

int main()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    HANDLE mark = CreateFileW((std::wstring(path) + L".ran").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (mark != INVALID_HANDLE_VALUE)
        CloseHandle(mark);
    return 0;
}
