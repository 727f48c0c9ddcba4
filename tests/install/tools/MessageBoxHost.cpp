// Shows the installer's message boxes one after the other, as the engine
// asks for them, and writes each result on a line of the results file:
//   MessageBoxHost <results file> <language> <skin folder> <kind>,<number>[,<argument>...] ...
// Kinds: info, warning, critical, confirm, checkrun.
#include "common/Handles.h"
#include "install/ZylInstallUIController.h"
#include "toolkit/CPaintManagerUI.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Cuts at each comma and keeps empty pieces, so the result has at least one part: "info,3,,x"
// gives "info", "3", "" and "x".
std::vector<std::wstring> Split(const std::wstring& text)
{
    std::vector<std::wstring> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = text.find(L',', from);
        // After the last comma, find gives npos; npos - from is still more than what is left, and
        // substr stops at the end of the text.
        parts.push_back(text.substr(from, comma - from));
        if (comma == std::wstring::npos)
            return parts;
        from = comma + 1;
    }
}

} // namespace

int main()
{
    int argc = 0;
    LocalPtr<LPWSTR> arguments(CommandLineToArgvW(GetCommandLineW(), &argc));
    if (!arguments)
        return 100;
    wchar_t** argv = arguments.Get();
    if (argc < 4)
        return 100;
    DuiLib::CPaintManagerUI::SetResourcePath(argv[3]);
    DuiLib::CPaintManagerUI::LoadMultiLanguageString(L"ZylInstallRes.zip", argv[2]);
    ZylInstallUIController* controller = ZylInstallUIController::Instance();
    for (int i = 4; i < argc; ++i) {
        std::vector<std::wstring> parts = Split(argv[i]);
        const std::wstring kind = parts[0];
        // Every argument needs a kind and a number, as parts[1] and begin() + 2 count on both.
        // "confirm,1,Studio" gives id 1 and one argument; "info,3" gives id 3 and none.
        const int id = static_cast<int>(std::wcstol(parts[1].c_str(), nullptr, 10));
        const std::vector<std::wstring> args(parts.begin() + 2, parts.end());
        // An unknown kind shows no box but still writes -1, so the results keep step with the
        // arguments.
        int result = -1;
        if (kind == L"info")
            result = controller->ShowInfo(id, args);
        else if (kind == L"warning")
            result = controller->ShowWarning(id, args);
        else if (kind == L"critical")
            result = controller->ShowCritical(id, args);
        else if (kind == L"confirm")
            result = controller->ShowConfirm(id, args);
        else if (kind == L"checkrun")
            result = controller->ShowCheckRunConfirm(id, args);
        // Appending and closing after each box keeps the earlier results even if a later box ends
        // the process.
        FILE* results = _wfopen(argv[1], L"a");
        if (!results)
            return 101;
        fprintf(results, "%d\n", result);
        fclose(results);
    }
    return 0;
}
