#include "toolkit/CRichEditUI.h"

#include "common/SystemHelpers.h"
#include "toolkit/CPaintManagerUI.h"


namespace DuiLib {

CRichEditUI::CRichEditUI()
{
    bkColor_ = 0xFFFFFFFF;
    textPadding_ = {8, 6, 2, 6};
}

HWND CRichEditUI::CreateInner(HWND frame, const RECT& rc)
{
    // The library stays loaded for the process: its window class must
    // outlive every rich edit. Only the system's copy, whatever lies beside
    // the program.
    static const HMODULE library = LoadSystemLibrary(L"riched20.dll");
    if (!library)
        return nullptr;
    DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_NOHIDESEL;
    if (readOnly_)
        style |= ES_READONLY;
    HWND edit = CreateWindowExW(0, RICHEDIT_CLASSW, text_.c_str(), style, rc.left, rc.top, rc.right - rc.left,
                                rc.bottom - rc.top, frame, nullptr, CPaintManagerUI::GetInstance(), nullptr);
    if (edit)
        SendMessageW(edit, EM_SETBKGNDCOLOR, 0, ToColorRef(bkColor_));
    return edit;
}

RECT CRichEditUI::InnerRect() const
{
    return RECT{textPadding_.left, textPadding_.top, pos_.right - pos_.left - textPadding_.right,
                pos_.bottom - pos_.top - textPadding_.bottom};
}

std::wstring CRichEditUI::GetText() const
{
    return NativeText();
}

void CRichEditUI::SetAttribute(const std::wstring& name, const std::wstring& value)
{
    if (name == L"readonly")
        SetReadOnly(ParseBool(value));
    else
        CFramedControlUI::SetAttribute(name, value);
}

void CRichEditUI::SetReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    if (hwnd_)
        SendMessageW(hwnd_, EM_SETREADONLY, readOnly, 0);
}

long CRichEditUI::StreamIn(int format, EDITSTREAM& stream)
{
    if (!hwnd_)
        return 0;
    return static_cast<long>(SendMessageW(hwnd_, EM_STREAMIN, static_cast<WPARAM>(format),
                                          reinterpret_cast<LPARAM>(&stream)));
}

} // namespace DuiLib
