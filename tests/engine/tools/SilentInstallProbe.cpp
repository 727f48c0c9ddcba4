// A whole installation without windows: the model's operations in the
// order the installer's pages call them, with a UI controller that shows
// nothing. The command line is the installer's.
//
// It ends as the pages would: 9 when the checks before installing fail, 2
// when the run was cancelled, the model's exit code when a step ends the
// run, else 0. The file that ZYL_PROBE_REPORT names receives a line
// "box <kind> <number>" for every box asked for (a silent run asks none)
// and last "end <code>", or "end completed" when every step returned.
// ZYL_PROBE_CANCEL names the phase ("extracting" or "installing") in whose
// first worker the run is cancelled, as the progress page's button does.
#include "common/TextConversion.h"
#include "common/ZylInstallCmdParse.h"
#include "engine/InstallExitCode.h"
#include "engine/ZylInstallModel.h"
#include "tests/support/FakeUIController.h"

#include <windows.h>
#include <objbase.h>

#include <fstream>
#include <string>

namespace {

std::wstring Environment(const wchar_t* name)
{
    wchar_t value[MAX_PATH * 4] = {};
    const DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH * 4);
    return length > 0 && length < MAX_PATH * 4 ? std::wstring(value, length) : std::wstring();
}

// The command line without the program's own name.
std::wstring Arguments()
{
    const std::wstring line = GetCommandLineW();
    std::size_t end = line[0] == L'"' ? line.find(L'"', 1) + 1 : line.find(L' ');
    if (end == std::wstring::npos || end >= line.size()) {
        return std::wstring();
    }
    while (end < line.size() && line[end] == L' ') {
        ++end;
    }
    return line.substr(end);
}

class Report {
public:
    explicit Report(const std::wstring& path) : path(path) {}
    void Line(const std::wstring& text) { lines += text + L"\n"; }
    ~Report()
    {
        if (path.empty()) {
            return;
        }
        std::ofstream out(path.c_str(), std::ios::binary);
        out << WideToUtf8(lines);
    }

private:
    std::wstring path;
    std::wstring lines;
};

} // namespace

int main()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    Report report(Environment(L"ZYL_PROBE_REPORT"));
    ZylInstallCmdParse::Instance()->Parse(Arguments());
    IInstallModel* model = GetInstallModel();
    model->Init();

    FakeUIController controller;
    // Whatever a box asks, the answer is "cancel".
    controller.answer = 2;
    const std::wstring cancelPhase = Environment(L"ZYL_PROBE_CANCEL");
    controller.beforePump = [&] {
        const InstallState state = model->GetState();
        if ((cancelPhase == L"extracting" && state == InstallState::Extracting) ||
            (cancelPhase == L"installing" && state == InstallState::Installing)) {
            model->Cancel();
        }
    };
    model->SetUIController(&controller);

    int code = ExitNormal;
    std::wstring end = L"end completed";
    try {
        model->CheckSystem();
        model->Prepare();
        model->SetInstallPath(model->GetDefaultInstallPath());
        model->SetCreateShortcut(true);
        if (!model->CheckBeforeInstall()) {
            controller.Exit(ExitSilentCheckFailed);
        }
        model->Install();
        if (model->IsCancelled()) {
            controller.Exit(ExitCancelled);
        }
        model->Finish();
    } catch (const ExitCalled& exit) {
        code = exit.code;
        end = L"end " + std::to_wstring(code);
    }
    for (const FakeUIController::Box& box : controller.boxes) {
        report.Line(L"box " + box.kind + L" " + std::to_wstring(box.id));
    }
    report.Line(end);
    model->Cleanup();
    return code;
}
