// Starts as the installer does: parses its command line and runs the
// model's Init. Once Init returns it writes the payload folder and the
// product name, one a line (UTF-8), into the file that the environment
// variable ZYL_INIT_PROBE_OUT names, removes the payload folder and exits
// with 0; every failure ends inside Init with the model's exit code.
#include "common/Handles.h"
#include "common/TextConversion.h"
#include "common/ZylInstallCmdParse.h"
#include "engine/ZylInstallModel.h"

#include <windows.h>
#include <objbase.h>

#include <string>

int main()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // The command line without the program's own (quoted) name.
    std::wstring line = GetCommandLineW();
    const std::size_t nameEnd = line[0] == L'"' ? line.find(L'"', 1) + 1 : line.find(L' ');
    line = nameEnd == std::wstring::npos || nameEnd >= line.size() ? std::wstring() : line.substr(nameEnd + 1);
    ZylInstallCmdParse::Instance()->Parse(line);

    ZylInstallModel model;
    model.Init();

    wchar_t out[MAX_PATH * 4] = {};
    if (GetEnvironmentVariableW(L"ZYL_INIT_PROBE_OUT", out, MAX_PATH * 4) > 0) {
        const std::string bytes = WideToUtf8(model.GetExtractPath() + L"\n" + model.config.ProjectName + L"\n");
        UniqueHandle file(CreateFileW(out, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD written = 0;
        WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    }
    model.Cleanup();
    return 0;
}
