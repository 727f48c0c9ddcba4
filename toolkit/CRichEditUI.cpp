/*
 * Runs the system's rich edit inside a frame and keeps a chosen font and caret behaviour on it.
 * Text, colour and read-only state set before the native window exists are held in fields and
 * applied when CreateInner makes it; afterwards the setters reach the window directly. StreamIn
 * needs the window, so it asks the manager to create it, and ends by giving East Asian characters
 * the control's own face. Each message of a read-only edit is passed on to the control first, and
 * the caret is removed afterwards.
 */
#include "toolkit/CRichEditUI.h"

#include "common/SystemHelpers.h"
#include "toolkit/CPaintManagerUI.h"
#include "toolkit/CommonControls.h"

#include <commctrl.h>

#include <string>


namespace DuiLib {

namespace {

// Ideographs, kana, hangul and their punctuation and full-width forms.
bool IsEastAsian(wchar_t c)
{
    // Tests one UTF-16 unit at a time: 0x4E2D lies in the first range and is matched, 0x00E9 lies
    // in none and is left with the document's font.
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF);
}

} // namespace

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
    // ES_NOHIDESEL keeps the selection visible while the focus is elsewhere.
    DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_NOHIDESEL;
    if (readOnly_)
        style |= ES_READONLY;
    HWND edit = CreateWindowExW(0, RICHEDIT_CLASSW, text_.c_str(), style, rc.left, rc.top, rc.right - rc.left,
                                rc.bottom - rc.top, frame, nullptr, CPaintManagerUI::GetInstance(), nullptr);
    // The zero in wParam tells the control to take the colour from lParam instead of the system's
    // window colour.
    if (edit)
        SendMessageW(edit, EM_SETBKGNDCOLOR, 0, ToColorRef(bkColor_));
    return edit;
}

// The edit's place inside the frame, in the frame's own coordinates, hence only the size of pos_
// is used. With the default padding a control of 200 by 100 gives {8, 6, 198, 94}.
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

// Before the window exists only the flag is kept, and CreateInner turns it into ES_READONLY.
void CRichEditUI::SetReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    if (hwnd_)
        SendMessageW(hwnd_, EM_SETREADONLY, readOnly, 0);
}

long CRichEditUI::StreamIn(int format, EDITSTREAM& stream)
{
    // The document is read into the native window only.
    if (!hwnd_ && manager_)
        manager_->CreateNativeWindows();
    if (!hwnd_)
        return 0;
    const auto read = static_cast<long>(SendMessageW(hwnd_, EM_STREAMIN, static_cast<WPARAM>(format),
                                                     reinterpret_cast<LPARAM>(&stream)));
    // This has to follow the streaming: the document brings its own fonts, which would replace a
    // face set earlier.
    ApplyFallbackFace();
    return read;
}

// Finds each unbroken run of East Asian characters, selects it and changes its face and character
// set; size, weight and colour stay as the document set them. Without a manager or a font nothing
// is changed.
void CRichEditUI::ApplyFallbackFace()
{
    HFONT font = manager_ ? manager_->GetFont(font_) : nullptr;
    LOGFONTW face = {};
    if (!font || !GetObjectW(font, sizeof face, &face))
        return;
    // The text as the control counts its characters (a paragraph's end is
    // one).
    GETTEXTLENGTHEX length = {GTL_NUMCHARS | GTL_PRECISE, 1200};
    const auto count = static_cast<std::size_t>(
        SendMessageW(hwnd_, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length), 0));
    std::wstring text(count + 1, L'\0');
    // The buffer size is in bytes and includes the terminator. GT_DEFAULT leaves paragraph ends as
    // one character, so an index into the text is also a character position in the control; with
    // CR LF pairs each paragraph would shift the runs by one.
    GETTEXTEX request = {static_cast<DWORD>((count + 1) * sizeof(wchar_t)), GT_DEFAULT, 1200, nullptr, nullptr};
    text.resize(static_cast<std::size_t>(SendMessageW(hwnd_, EM_GETTEXTEX, reinterpret_cast<WPARAM>(&request),
                                                      reinterpret_cast<LPARAM>(&text[0]))));
    CHARFORMAT2W format = {};
    format.cbSize = sizeof format;
    // Only the attributes named in the mask are applied.
    format.dwMask = CFM_FACE | CFM_CHARSET;
    format.bCharSet = DEFAULT_CHARSET;
    // The structure was zeroed, so copying one character less than the field holds leaves the name
    // terminated.
    wcsncpy(format.szFaceName, face.lfFaceName, LF_FACESIZE - 1);
    // Formatting works through the selection, so the user's own is saved here and put back after
    // the last run.
    CHARRANGE kept = {};
    SendMessageW(hwnd_, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&kept));
    for (std::size_t from = 0; from < text.size();) {
        if (!IsEastAsian(text[from])) {
            ++from;
            continue;
        }
        std::size_t to = from;
        while (to < text.size() && IsEastAsian(text[to]))
            ++to;
        // The end is exclusive: in a text of two Latin letters, two ideographs and one more letter
        // the run is 2 to 4, and the search goes on at 4.
        CHARRANGE run = {static_cast<LONG>(from), static_cast<LONG>(to)};
        SendMessageW(hwnd_, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&run));
        SendMessageW(hwnd_, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
        from = to;
    }
    SendMessageW(hwnd_, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&kept));
}

LRESULT CRichEditUI::OnNativeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    LRESULT result = CFramedControlUI::OnNativeMessage(hwnd, message, wParam, lParam, handled);
    if (handled || hwnd != hwnd_ || !readOnly_)
        return result;
    // The control makes its caret again whenever it moves it: it goes
    // once the control has handled the message.
    result = comctl::DefSubclass(hwnd, message, wParam, lParam);
    // The control has already processed the message through DefSubclass, so the caller must not
    // pass it on again.
    handled = true;
    if (GetFocus() == hwnd)
        DestroyCaret();
    return result;
}

} // namespace DuiLib
