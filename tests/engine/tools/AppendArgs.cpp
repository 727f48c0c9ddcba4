// Test helper program that leaves a trace of each start, for tests that
// run several programs and look at their order.
//
// Usage: AppendArgs.exe <trace file> [arguments...]
//
// Appends one line to the trace file (UTF-8, created when missing): the
// arguments after the trace file as CommandLineToArgvW splits them, joined
// by "|", and "\n". Exits with 0, or 255 without a trace file.
#include "common/Handles.h"
#include "common/TextConversion.h"

#include <windows.h>
#include <shellapi.h>

#include <string>

int main()
{
    int argc = 0;
    LocalPtr<wchar_t*> argv(CommandLineToArgvW(GetCommandLineW(), &argc));
    if (!argv || argc < 2) {
        return 255;
    }
    std::wstring line;
    for (int i = 2; i < argc; ++i) {
        line += (i > 2 ? L"|" : L"") + std::wstring(argv.Get()[i]);
    }
    const std::string bytes = WideToUtf8(line + L"\n");
    // Two programs may append at once: retry while the other holds the file.
    for (int attempt = 0; attempt < 200; ++attempt) {
        UniqueHandle file(CreateFileW(argv.Get()[1], FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file) {
            DWORD written = 0;
            return WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ? 0
                                                                                                           : 255;
        }
        Sleep(10);
    }
    return 255;
}
