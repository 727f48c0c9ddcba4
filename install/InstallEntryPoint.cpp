#include "install/InstallEntryPoint.h"

#include "common/FileHelpers.h"
#include "common/PathHelpers.h"
#include "common/SharedConstants.h"
#include "common/SystemHelpers.h"
#include "common/UnexpectedFailure.h"
#include "common/ZylInstallCmdParse.h"
#include "common/ZylInstallLog.h"
#include "engine/IInstallModel.h"
#include "engine/InstallExitCode.h"
#include "install/InstallResources.h"
#include "install/InstallSkin.h"
#include "install/ZylInstallLoading.h"
#include "install/ZylInstallUIController.h"
#include "install/ZylUXClient.h"
#include "toolkit/CPaintManagerUI.h"

#include <objbase.h>

#include <clocale>

namespace {

// The refusal of a user without administrator rights, in Chinese on a
// Chinese system (the program's string resources), else in English.
void ShowAdministratorMessage(HINSTANCE instance)
{
    wchar_t text[512] = {};
    wchar_t caption[16] = {};
    wcscpy_s(text, L"Please switch to administrator privilege to install");
    wcscpy_s(caption, L"error");
    if (GetSystemLanguageAbbrev() == L"CHS") {
        // LoadStringW cuts the text to the size passed, terminator included, so 512 and 16 must
        // follow the arrays above.
        LoadStringW(instance, IDS_ADMINISTRATOR_REQUIRED, text, 512);
        LoadStringW(instance, IDS_ADMINISTRATOR_CAPTION, caption, 16);
    }
    MessageBoxW(nullptr, text, caption, MB_OK);
}

int RunInstaller(HINSTANCE instance, const std::wstring& commandLine)
{
    _wsetlocale(LC_ALL, L"");
    GetInstallCmdParse()->Parse(commandLine);
    const bool silent = GetInstallCmdParse()->IsSilent();
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)))
        return silent ? ExitComFailed : ExitNormal;
    ZylInstallLog::WriteDebug(L"Install start");

    const bool reportable = IsZylDPVersionSupported();
    ZylUXClient usage;
    if (usage.Create() && reportable)
        usage.ReportTool(L"ZylInstall", SharedConstants::EngineVersion);

    if (!IsAdministrator()) {
        if (!silent)
            ShowAdministratorMessage(instance);
        usage.Release();
        CoUninitialize();
        return silent ? ExitNotAdministrator : ExitNormal;
    }
    SetAppCompatPersisted();
    ReadShellKnownFoldersInBackground();

    IInstallModel* model = GetInstallModel();
    model->Init();

    DuiLib::CPaintManagerUI::SetInstance(instance);
    const std::wstring extracted = model->GetExtractPath();
    DuiLib::CPaintManagerUI::SetResourcePath(extracted.empty() ? GetModuleDirectory() : extracted);
    DuiLib::CPaintManagerUI::LoadMultiLanguageString(GetInstallSkinArchive(), GetInstallSkinLanguage());
    // Silent runs build and run every page but never show one.
    DuiLib::CWindowWnd::SetNeverShow(silent);

    ZylInstallUIController* controller = ZylInstallUIController::Instance();
    controller->SetOwnerWindow(nullptr);
    model->SetUIController(controller);
    model->CheckSystem();

    ZylInstallLoading loading;
    loading.CreatePage(nullptr);
    loading.CenterWindow();
    loading.ShowWindow(true, true);
    DuiLib::CPaintManagerUI::MessageLoop();

    DuiLib::CPaintManagerUI::RemoveAllMultiLanguageString();
    DuiLib::CPaintManagerUI::Term();
    model->Cleanup();
    usage.Release();
    CoUninitialize();
    return ExitNormal;
}

} // namespace

int InstallMain(HINSTANCE instance, const std::wstring& commandLine)
{
    SetUnexpectedFailureExit(ExitUnexpectedFailure);
    try {
        return RunInstaller(instance, commandLine);
    } catch (...) {
        EndOnUnexpectedFailure(L"in the installer");
    }
}
