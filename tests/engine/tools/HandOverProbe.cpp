// Stands in for a newer installed "Install.exe": writes the command line it
// was started with, one argument a line (UTF-8), into "started.txt" beside
// itself, and exits with 0.
#include "common/Handles.h"
#include "common/TextConversion.h"

#include <windows.h>
#include <shellapi.h>

#include <string>

int main()
{
    int argc = 0;
    LocalPtr<wchar_t*> argv(CommandLineToArgvW(GetCommandLineW(), &argc));
    wchar_t self[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
    std::wstring record = std::wstring(self);
    record = record.substr(0, record.find_last_of(L'\\')) + L"\\started.txt";

    std::wstring text;
    for (int i = 1; argv && i < argc; ++i) {
        text += std::wstring(argv.Get()[i]) + L"\n";
    }
    const std::string bytes = WideToUtf8(text);
    // Written under another name first, so the test never reads half a file.
    const std::wstring partial = record + L".part";
    {
        UniqueHandle file(
            CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD written = 0;
        if (!file || !WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
            return 1;
        }
    }
    return MoveFileExW(partial.c_str(), record.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
