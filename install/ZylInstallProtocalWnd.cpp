#include "install/ZylInstallProtocalWnd.h"

#include "common/PathHelpers.h"
#include "common/ZylInstallLog.h"
#include "engine/IInstallModel.h"
#include "install/InstallResources.h"
#include "toolkit/CPaintManagerUI.h"

namespace {

constexpr int kTitleText = 36;

// The rich edit's reader: the cookie is the open licence file.
DWORD CALLBACK ReadLicenceChunk(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG* read)
{
    auto file = reinterpret_cast<HANDLE>(cookie);
    if (file == INVALID_HANDLE_VALUE)
        return static_cast<DWORD>(cookie);
    DWORD got = 0;
    // At the end of the file ReadFile succeeds with 0 bytes, and a count of 0 with result 0 ends
    // the stream normally. A failed read returns 1, since any nonzero result makes the rich edit
    // stop.
    if (!ReadFile(file, buffer, static_cast<DWORD>(wanted), &got, nullptr)) {
        *read = 0;
        return 1;
    }
    *read = static_cast<LONG>(got);
    return 0;
}

} // namespace

std::wstring GetLicenceFilePath()
{
    IInstallModel* model = GetInstallModel();
    const std::wstring extracted = model->GetExtractPath();
    // Only the extracted path gets a backslash added; the module directory is used as it comes and
    // must end in one. An extract path C:\T with the licence a.rtf gives C:\T\a.rtf.
    const std::wstring folder = extracted.empty() ? GetModuleDirectory() : AddBackslash(extracted);
    return folder + model->GetInstallConfig().License;
}

void ZylInstallProtocalWnd::CreateLicencePage(HWND owner)
{
    const std::wstring title = GetInstallModel()->GetInstallConfig().ProjectName;
    if (!Create(owner, title.c_str(), WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU,
                WS_EX_APPWINDOW | WS_EX_STATICEDGE)) {
        // A failed build is only logged, whereas CreatePage ends the process.
        GetInstallLog()->Error(L"the licence page cannot be built from the skin %ls", GetZIPFileName().c_str());
        return;
    }
    SetIcon(IDI_INSTALL);
}

void ZylInstallProtocalWnd::InitWindow()
{
    ClearMaximizeBox();
    if (auto* title = m_PaintManager.FindControl(L"LabelTitle"))
        title->SetText(DuiLib::CPaintManagerUI::GetMultiLanguageString(kTitleText).value_or(L""));
    richEditContent = m_PaintManager.FindControl<DuiLib::CRichEditUI>(L"RichEditContent");
    if (richEditContent) {
        richEditContent->SetReadOnly(true);
        richEditContent->SetFocus();
    }
    LoadLicenceText();
}

void ZylInstallProtocalWnd::LoadLicenceText()
{
    // Opened with no sharing: if another program has the file open in a conflicting way, the open
    // fails, and while this page holds the handle nobody else can open it. The member keeps it
    // until the page object goes or another file is loaded.
    licenceFile.Reset(CreateFileW(GetLicenceFilePath().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    // A licence that cannot be read leaves the page empty.
    if (!licenceFile || !richEditContent)
        return;
    EDITSTREAM stream = {};
    // The cookie is only borrowed; licenceFile still owns the handle, which must stay open until
    // StreamIn returns.
    stream.dwCookie = reinterpret_cast<DWORD_PTR>(licenceFile.Get());
    stream.pfnCallback = ReadLicenceChunk;
    richEditContent->StreamIn(SF_RTF, stream);
}

void ZylInstallProtocalWnd::Notify(DuiLib::TNotifyUI& msg)
{
    if (_wcsicmp(msg.sType.c_str(), L"click") == 0 && msg.pSender &&
        _wcsicmp(msg.pSender->GetName().c_str(), L"ButtonClose") == 0)
        Close(1);
    ZylInstallPage::Notify(msg);
}

LRESULT ZylInstallProtocalWnd::ResponseDefaultKeyEvent(WPARAM key)
{
    // Enter presses the page's only button, as Escape does.
    if (key == VK_ESCAPE || key == VK_RETURN) {
        Close(1);
        return TRUE;
    }
    return FALSE;
}

LRESULT ZylInstallProtocalWnd::OnNcHitTest(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    return CaptionHitTest(lParam, {L"Button", L"Option", L"Text", L"Edit", L"RichEdit", L"ScrollBar", L"Label"});
}

LRESULT ZylInstallProtocalWnd::OnSysCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    if ((wParam & 0xFFF0) == SC_CLOSE) {
        Close(1);
        return 0;
    }
    handled = FALSE;
    return 0;
}
