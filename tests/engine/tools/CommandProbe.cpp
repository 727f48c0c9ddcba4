// Test helper program that records how it was started, for tests that run
// programs under names they choose (a copy named "msiexec.exe" sees what an
// installer package would be given).
//
// Writes "<its own full path>.txt" (UTF-8, replaced if present):
//   cmdline=<the whole command line as the process received it>
//   cwd=<the current folder>
//   show=<wShowWindow of its start-up information, -1 without STARTF_USESHOWWINDOW>
// then exits with 0.
#include "common/Handles.h"
#include "common/PathHelpers.h"
#include "common/RestoreCurrentDirectory.h"
#include "common/TextConversion.h"

#include <windows.h>

#include <string>

int main()
{
    STARTUPINFOW startup = {sizeof startup};
    GetStartupInfoW(&startup);
    const int show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : -1;
    const std::wstring record = L"cmdline=" + std::wstring(GetCommandLineW()) + L"\ncwd=" + GetCurrentDirectoryPath() +
                                L"\nshow=" + std::to_wstring(show) + L"\n";
    const std::string bytes = WideToUtf8(record);
    UniqueHandle file(CreateFileW((GetModulePath() + L".txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (!file || !WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
        return 255;
    }
    return 0;
}
