// The uninstaller's entry point: the command line, the administrator test,
// the model's start-up, the main page and its message loop.
#include "common/FileHelpers.h"
#include "common/PathHelpers.h"
#include "common/SystemHelpers.h"
#include "common/UnexpectedFailure.h"
#include "toolkit/CPaintManagerUI.h"
#include "toolkit/CWindowWnd.h"
#include "uninstall/UninstallExitCode.h"
#include "uninstall/ZylUninstallCmdParse.h"
#include "uninstall/ZylUninstallMainFrm.h"
#include "uninstall/ZylUninstallMessageBoxWnd.h"
#include "uninstall/ZylUninstallModel.h"

#include <windows.h>
#include <objbase.h>

#include <clocale>

namespace {

constexpr UINT IconResource = 107;
constexpr int TextNotAdministrator = 56;

// Ends a run that could not show a page: the skin archive cannot be read.
int FailWithoutWindow()
{
    if (!ZylUninstallCmdParse::Instance()->IsQuiet())
        MessageBoxW(nullptr, L"The uninstaller cannot show its windows: its skin archive cannot be read.",
                    L"Uninstall", MB_OK | MB_ICONERROR);
    return UninstallExitNoWindow;
}

void ReleaseSkin()
{
    DuiLib::CPaintManagerUI::RemoveAllMultiLanguageString();
    DuiLib::CPaintManagerUI::Term();
}

int RunUninstaller(HINSTANCE instance, PWSTR commandLine)
{
    SetSafeDllSearchOrder();
    _wsetlocale(LC_ALL, L"");
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)))
        return 0;
    ZylUninstallCmdParse::Instance()->Parse(commandLine);
    const bool quiet = ZylUninstallCmdParse::Instance()->IsQuiet();
    // Quiet runs build their pages, which do the work, but never show them.
    DuiLib::CWindowWnd::SetNeverShow(quiet);
    DuiLib::CPaintManagerUI::SetInstance(instance);
    DuiLib::CPaintManagerUI::SetResourcePath(GetModuleDirectory());

    ZylUninstallModel* model = ZylUninstallModel::Instance();
    if (!IsAdministrator()) {
        // A quiet run asks nothing and tells the caller by its exit code.
        if (!quiet) {
            DuiLib::CPaintManagerUI::LoadMultiLanguageString(model->GetResName(), L"");
            ZylUninstallWarningMsgBox box(nullptr);
            box.ShowMessage(TextNotAdministrator, {});
        }
        ReleaseSkin();
        CoUninitialize();
        return quiet ? UninstallExitNotAdministrator : UninstallExitNormal;
    }

    SetAppCompatPersisted();
    ReadShellKnownFoldersInBackground();
    model->Init();
    DuiLib::CPaintManagerUI::LoadMultiLanguageString(model->GetResName(), L"");
    ZylUninstallMainFrm page;
    if (!page.Create(nullptr, model->GetDisplayName().c_str(), WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                     WS_EX_APPWINDOW | WS_EX_STATICEDGE)) {
        ReleaseSkin();
        CoUninitialize();
        return FailWithoutWindow();
    }
    page.SetIcon(IconResource);
    page.CenterWindow();
    page.ShowWindow(true);
    DuiLib::CPaintManagerUI::MessageLoop();

    ReleaseSkin();
    model->OnExit();
    CoUninitialize();
    return UninstallExitNormal;
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int)
{
    SetUnexpectedFailureExit(UninstallExitUnexpectedFailure);
    try {
        return RunUninstaller(instance, commandLine);
    } catch (...) {
        EndOnUnexpectedFailure(L"in the uninstaller");
    }
}
