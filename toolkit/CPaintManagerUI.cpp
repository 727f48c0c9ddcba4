#include "toolkit/CPaintManagerUI.h"

#include "common/PathHelpers.h"
#include "common/SystemHelpers.h"
#include "common/ZylInstallLog.h"
#include "toolkit/CButtonUI.h"
#include "toolkit/CEditUI.h"
#include "toolkit/CLabelUI.h"
#include "toolkit/COptionUI.h"
#include "toolkit/CProgressUI.h"
#include "toolkit/CRichEditUI.h"
#include "toolkit/CTreeViewUI.h"
#include "toolkit/CWindowWnd.h"
#include "toolkit/CommonControls.h"
#include "toolkit/LayoutNameProperty.h"
#include "toolkit/SkinArchive.h"
#include "toolkit/SkinImage.h"
#include "toolkit/SkinStringTable.h"

#include <commctrl.h>

#include <algorithm>
#include <cwchar>
#include <set>

namespace DuiLib {

HINSTANCE CPaintManagerUI::instance_ = nullptr;
std::wstring CPaintManagerUI::resourcePath_;

namespace {

// Links the top-level window to its manager: Init sets the property, and the static
// TranslateMessage reads it back to find the key handler.
constexpr wchar_t kManagerProperty[] = L"ZylPaintManager";

std::map<std::wstring, std::shared_ptr<SkinArchive>>& Archives()
{
    static std::map<std::wstring, std::shared_ptr<SkinArchive>> archives;
    return archives;
}

// Keyed by archive path and file name in lower case. A null entry records a picture that could not
// be read.
std::map<std::wstring, std::shared_ptr<SkinBitmap>>& Images()
{
    static std::map<std::wstring, std::shared_ptr<SkinBitmap>> images;
    return images;
}

std::map<int, std::wstring>& Strings()
{
    static std::map<int, std::wstring> strings;
    return strings;
}

UINT WindowInitMessage()
{
    // The number is assigned at run time and is the same for each registration of this string, so
    // it cannot clash with a WM_USER or WM_APP message.
    static const UINT message = RegisterWindowMessageW(L"ZylWindowInit");
    return message;
}

std::wstring Lower(std::wstring text)
{
    if (!text.empty())
        CharLowerBuffW(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

int CALLBACK FontFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found)
{
    *reinterpret_cast<bool*>(found) = true;
    // Returning 0 ends the enumeration; one match is enough.
    return 0;
}

bool IsFontInstalled(const std::wstring& face)
{
    // LF_FACESIZE counts the terminator, so a longer name could not fit in lfFaceName and would be
    // cut to a different face.
    if (face.empty() || face.size() >= LF_FACESIZE)
        return false;
    LOGFONTW font = {};
    // With DEFAULT_CHARSET the face is found whatever character sets it supports.
    font.lfCharSet = DEFAULT_CHARSET;
    wcsncpy(font.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    bool found = false;
    HDC dc = GetDC(nullptr);
    EnumFontFamiliesExW(dc, &font, FontFound, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, dc);
    return found;
}

// The first installed face of a ";"-separated list, else the last one.
std::wstring ChooseFace(const std::wstring& names)
{
    std::wstring last;
    std::size_t from = 0;
    // For "A;B" the passes take A (from 0, end 1) and B (from 2, end 3), then from becomes 4,
    // beyond the size of 3, and the loop stops. An empty list makes one pass and returns an empty
    // name.
    while (from <= names.size()) {
        std::size_t end = names.find(L';', from);
        if (end == std::wstring::npos)
            end = names.size();
        const std::wstring face = names.substr(from, end - from);
        if (!face.empty()) {
            if (IsFontInstalled(face))
                return face;
            last = face;
        }
        from = end + 1;
    }
    return last;
}

} // namespace

CPaintManagerUI::~CPaintManagerUI()
{
    ReleaseControls();
}

HINSTANCE CPaintManagerUI::GetInstance()
{
    // Without SetInstance this is the module of the running executable, not of a DLL that may
    // contain this code.
    return instance_ ? instance_ : GetModuleHandleW(nullptr);
}

void CPaintManagerUI::SetResourcePath(const std::wstring& folder)
{
    // An empty folder stays empty instead of turning into a lone backslash, since GetArchive takes
    // empty to mean the module's directory.
    resourcePath_ = folder.empty() ? folder : AddBackslash(folder);
}

std::shared_ptr<SkinArchive> CPaintManagerUI::GetArchive(const std::wstring& zipFileName)
{
    const std::wstring folder = resourcePath_.empty() ? GetModuleDirectory() : resourcePath_;
    const std::wstring path = folder + zipFileName;
    auto& archives = Archives();
    // Lower case makes spellings of one path share an entry, as Windows file names ignore case. A
    // failed load is not stored, so the next call tries the file again.
    const auto known = archives.find(Lower(path));
    if (known != archives.end())
        return known->second;
    auto archive = std::make_shared<SkinArchive>();
    if (!archive->Load(path))
        return nullptr;
    archives[Lower(path)] = archive;
    return archive;
}

bool CPaintManagerUI::LoadMultiLanguageString(const std::wstring& zipFileName, const std::wstring& languageCode)
{
    // Cleared before anything can fail, so strings of the previous language never remain after a
    // failed load.
    Strings().clear();
    std::shared_ptr<SkinArchive> archive = GetArchive(zipFileName);
    if (!archive)
        return false;
    const std::wstring code = languageCode.empty() ? GetSystemLanguageAbbrev() : languageCode;
    const std::string* table = archive->Find(SkinLanguageFile(code));
    if (!table)
        table = archive->Find(SkinLanguageFile(SkinFallbackLanguage));
    if (!table) {
        GetInstallLog()->Error(L"skin archive %ls holds no string table", archive->Path().c_str());
        return false;
    }
    std::wstring error;
    if (!ParseSkinStringTable(*table, Strings(), error)) {
        GetInstallLog()->Error(L"string table of %ls: %ls", archive->Path().c_str(), error.c_str());
        // Drops any entries the parser stored before it met the error.
        Strings().clear();
        return false;
    }
    return true;
}

std::optional<std::wstring> CPaintManagerUI::GetMultiLanguageString(int id)
{
    const auto found = Strings().find(id);
    if (found == Strings().end())
        return std::nullopt;
    return found->second;
}

void CPaintManagerUI::AddMultiLanguageString(int id, const std::wstring& text)
{
    Strings()[id] = text;
}

void CPaintManagerUI::RemoveAllMultiLanguageString()
{
    Strings().clear();
}

bool CPaintManagerUI::TranslateMessage(const MSG* msg)
{
    if (msg->message != WM_KEYDOWN || !msg->hwnd)
        return false;
    HWND root = GetAncestor(msg->hwnd, GA_ROOT);
    auto* manager = static_cast<CPaintManagerUI*>(GetPropW(root, kManagerProperty));
    if (!manager || !IsWindowEnabled(root))
        return false;
    manager->ShowKeyboardCues();
    if (msg->wParam == VK_TAB)
        return manager->MoveFocus(msg->hwnd, GetKeyState(VK_SHIFT) >= 0);
    if ((msg->wParam != VK_RETURN && msg->wParam != VK_ESCAPE) || !manager->keyHandler_)
        return false;
    return manager->keyHandler_(msg->wParam);
}

bool CPaintManagerUI::IsTabStop(const CControlUI& control) const
{
    HWND hwnd = control.GetHWND();
    // The caption's buttons stand for a title bar's: Alt+F4 and Escape
    // reach them.
    return control.IsTabStop() && control.IsVisible() && control.IsEnabled() && hwnd && IsWindowVisible(hwnd) &&
           IsWindowEnabled(hwnd) && control.GetPos().bottom > caption_.bottom;
}

bool CPaintManagerUI::MoveFocus(HWND from, bool forward)
{
    std::vector<CControlUI*> stops;
    for (const auto& control : controls_) {
        if (IsTabStop(*control))
            stops.push_back(control.get());
    }
    if (stops.empty())
        return true;
    const std::size_t count = stops.size();
    const auto at = std::find(stops.begin(), stops.end(), ControlOf(from));
    std::size_t next = forward ? 0 : count - 1;
    if (at != stops.end()) {
        const std::size_t index = static_cast<std::size_t>(at - stops.begin());
        next = forward ? (index + 1) % count : (index + count - 1) % count;
    }
    stops[next]->SetFocus();
    // As in a dialog, an edit reached by Tab has its text selected.
    if (dynamic_cast<CEditUI*>(stops[next]))
        SendMessageW(stops[next]->GetHWND(), EM_SETSEL, 0, -1);
    return true;
}

void CPaintManagerUI::ShowKeyboardCues()
{
    if (keyboardCues_)
        return;
    keyboardCues_ = true;
    if (focused_)
        focused_->Invalidate();
}

bool CPaintManagerUI::RestoreFocus()
{
    if (!focused_ || !focused_->GetHWND() || !IsWindowVisible(focused_->GetHWND()) ||
        !IsWindowEnabled(focused_->GetHWND()))
        return false;
    focused_->SetFocus();
    return true;
}

void CPaintManagerUI::MessageLoop()
{
    MSG msg;
    // GetMessageW returns 0 for WM_QUIT and -1 on an error; the comparison ends the loop in both
    // cases.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // A key taken by the handler is neither translated nor dispatched, so the focused control
        // gets no WM_KEYDOWN and no WM_CHAR from it.
        if (!TranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

void CPaintManagerUI::Term()
{
    // The picture map is emptied before ShutdownSkinImages, so it holds no picture past that call.
    // Pointers from GetImage must not be used afterwards. An archive that a manager still holds in
    // archive_ lives on through its shared_ptr.
    Images().clear();
    Archives().clear();
    ShutdownSkinImages();
}

void CPaintManagerUI::Init(HWND hwnd)
{
    hwnd_ = hwnd;
    SetPropW(hwnd, kManagerProperty, this);
    // A box opened from the keyboard shows its focus at once.
    if (HWND owner = GetWindow(hwnd, GW_OWNER)) {
        const auto* ownerManager = static_cast<const CPaintManagerUI*>(GetPropW(GetAncestor(owner, GA_ROOT), kManagerProperty));
        keyboardCues_ = ownerManager && ownerManager->keyboardCues_;
    }
}

bool CPaintManagerUI::LoadLayout(const std::wstring& zipFileName, const std::wstring& layoutFile)
{
    archive_ = GetArchive(zipFileName);
    if (!archive_)
        return false;
    const std::string* text = archive_->Find(layoutFile);
    if (!text) {
        GetInstallLog()->Error(L"skin archive %ls has no layout %ls", archive_->Path().c_str(), layoutFile.c_str());
        return false;
    }
    SkinLayout layout;
    std::wstring error;
    if (!SkinLayout::Parse(*text, layout, error)) {
        GetInstallLog()->Error(L"layout %ls: %ls", layoutFile.c_str(), error.c_str());
        return false;
    }
    ApplyWindowAttributes(layout);
    CreateFonts(layout);
    for (const LayoutControl& description : layout.controls)
        controls_.push_back(CreateControl(description));
    SetLayoutName(hwnd_, layoutFile);
    return true;
}

void CPaintManagerUI::CreateNativeWindows()
{
    if (nativesMade_ || !hwnd_ || CWindowWnd::IsNeverShow())
        return;
    nativesMade_ = true;
    for (const auto& control : controls_)
        control->CreateNative(hwnd_);
    // Later controls lie above earlier ones.
    for (const auto& control : controls_) {
        HWND top = control->GetHWND();
        if (auto* framed = dynamic_cast<CFramedControlUI*>(control.get()))
            top = framed->GetFrame();
        if (top)
            SetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    for (const auto& control : controls_) {
        if (!control->GetToolTip().empty())
            UpdateToolTip(control.get());
    }
}

void CPaintManagerUI::ApplyWindowAttributes(const SkinLayout& layout)
{
    RECT rect = {};
    if (ParseRect(FindAttribute(layout.window, L"size") + L",0,0", rect))
        size_ = {rect.left, rect.top};
    ParseRect(FindAttribute(layout.window, L"caption"), caption_);
    ParseRect(FindAttribute(layout.window, L"sizebox"), sizeBox_);
    const std::wstring bkColor = FindAttribute(layout.window, L"bkcolor");
    if (!bkColor.empty())
        bkColor_ = ParseUIColor(bkColor);
    const std::wstring borderColor = FindAttribute(layout.window, L"bordercolor");
    if (!borderColor.empty())
        borderColor_ = ParseUIColor(borderColor);
    bkImage_ = FindAttribute(layout.window, L"bkimage");
    const std::wstring focusColor = FindAttribute(layout.window, L"focusbordercolor");
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    focusColor_ = !focusColor.empty() ? ParseUIColor(focusColor)
                                      : 0xFF000000 | (GetRValue(highlight) << 16) | (GetGValue(highlight) << 8) |
                                            GetBValue(highlight);
}

void CPaintManagerUI::CreateFonts(const SkinLayout& layout)
{
    for (const LayoutFont& font : layout.fonts) {
        const std::wstring face = ChooseFace(font.name);
        // A negative height asks for the character height without internal leading; a size of 14
        // is passed as -14.
        HFONT handle = CreateFontW(-font.size, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, font.italic, font.underline,
                                   FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                   ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.c_str());
        if (!handle)
            continue;
        // A repeated id replaces the earlier font, whose handle is deleted first so that it does
        // not leak. If creation fails, the earlier font stays.
        if (fonts_.count(font.id))
            DeleteObject(fonts_[font.id]);
        fonts_[font.id] = handle;
    }
}

std::unique_ptr<CControlUI> CPaintManagerUI::CreateControl(const LayoutControl& description)
{
    std::unique_ptr<CControlUI> control;
    const std::wstring& kind = description.kind;
    if (kind == L"Label")
        control = std::make_unique<CLabelUI>();
    else if (kind == L"Text")
        control = std::make_unique<CTextUI>();
    else if (kind == L"Button")
        control = std::make_unique<CButtonUI>();
    else if (kind == L"Option")
        control = std::make_unique<COptionUI>();
    else if (kind == L"CheckBox")
        control = std::make_unique<CCheckBoxUI>();
    else if (kind == L"Edit")
        control = std::make_unique<CEditUI>();
    else if (kind == L"RichEdit")
        control = std::make_unique<CRichEditUI>();
    else if (kind == L"Progress")
        control = std::make_unique<CProgressUI>();
    else if (kind == L"TreeView")
        control = std::make_unique<CTreeViewUI>();
    else
        control = std::make_unique<CControlUI>();
    control->Attach(this);
    for (const auto& attribute : description.attributes) {
        if (attribute.first == L"textid" || attribute.first == L"tooltipid") {
            const auto text = GetMultiLanguageString(static_cast<int>(std::wcstol(attribute.second.c_str(), nullptr, 10)));
            if (text)
                control->SetAttribute(attribute.first == L"textid" ? L"text" : L"tooltip", *text);
        } else {
            control->SetAttribute(attribute.first, attribute.second);
        }
    }
    control->DoInit();
    return control;
}

CControlUI* CPaintManagerUI::FindControl(const std::wstring& name) const
{
    // With duplicate names the first in layout order is returned; the comparison is
    // case-sensitive.
    for (const auto& control : controls_) {
        if (control->GetName() == name)
            return control.get();
    }
    return nullptr;
}

CControlUI* CPaintManagerUI::FindControl(POINT point) const
{
    // Searches from the last control, the uppermost, to the first. PtInRect leaves out the right
    // and bottom edges, so adjoining controls do not both claim a shared edge.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        if ((*it)->IsVisible() && PtInRect(&(*it)->GetPos(), point))
            return it->get();
    }
    return nullptr;
}

CControlUI* CPaintManagerUI::ControlOf(HWND hwnd) const
{
    // The root check keeps out windows that belong to another top-level window. A null handle, or
    // a child without the property, gives null.
    return hwnd && GetAncestor(hwnd, GA_ROOT) == hwnd_ ? static_cast<CControlUI*>(GetPropW(hwnd, L"ZylControl"))
                                                      : nullptr;
}

void CPaintManagerUI::SendNotify(CControlUI* sender, const wchar_t* type, WPARAM wParam, LPARAM lParam)
{
    TNotifyUI msg;
    msg.sType = type;
    msg.pSender = sender;
    msg.wParam = wParam;
    msg.lParam = lParam;
    // A sender whose OnNotify returns false keeps the message from the notifier. Messages without
    // a sender, such as "windowinit", go straight to it. The message lives on the stack, so
    // receivers must not keep its address.
    if (sender && !sender->OnNotify(&msg))
        return;
    if (notifier_)
        notifier_->Notify(msg);
}

HFONT CPaintManagerUI::GetFont(int id) const
{
    // An unknown id falls back to font 0, then to the stock GUI font. The manager keeps ownership,
    // so callers must not delete the handle.
    auto found = fonts_.find(id);
    if (found == fonts_.end())
        found = fonts_.find(0);
    return found != fonts_.end() ? found->second : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

const SkinBitmap* CPaintManagerUI::GetImage(const std::wstring& file) const
{
    if (!archive_ || file.empty())
        return nullptr;
    // The bar cannot occur in a Windows file name, so it clearly parts archive from picture:
    // "C:\Skin.zip" and "Btn.png" give "c:\skin.zip|btn.png". The map owns the picture, and
    // callers only borrow the pointer.
    const std::wstring key = Lower(archive_->Path() + L"|" + file);
    auto& images = Images();
    const auto known = images.find(key);
    if (known != images.end())
        return known->second.get();
    const std::string* bytes = archive_->Find(file);
    std::shared_ptr<SkinBitmap> bitmap = bytes ? SkinBitmap::Decode(*bytes) : nullptr;
    if (!bitmap)
        GetInstallLog()->Warning(L"skin picture %ls cannot be read from %ls", file.c_str(), archive_->Path().c_str());
    // A picture that cannot be read is not tried again.
    images[key] = bitmap;
    return bitmap.get();
}

void CPaintManagerUI::PaintBackground(HDC dc, const RECT& rc, const CControlUI* upTo) const
{
    // Saved so that the clip set next ends with this call and does not limit what the caller draws
    // later.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, rc.left, rc.top, rc.right, rc.bottom);
    // UIColor holds red above green above blue, while a COLORREF has red lowest, so the bytes are
    // taken apart: 0xFF2F6FEB becomes RGB(0x2F, 0x6F, 0xEB). The top byte is ignored.
    HBRUSH brush = CreateSolidBrush(RGB((bkColor_ >> 16) & 0xFF, (bkColor_ >> 8) & 0xFF, bkColor_ & 0xFF));
    FillRect(dc, &rc, brush);
    DeleteObject(brush);
    if (!bkImage_.empty()) {
        const ImageDescription image = ImageDescription::Parse(bkImage_);
        if (const SkinBitmap* bitmap = GetImage(image.file)) {
            // The picture is laid out over the whole client area and merely clipped to rc, so a
            // partial repaint lines up with what is already on the window.
            RECT client = {};
            GetClientRect(hwnd_, &client);
            DrawSkinImage(dc, client, *bitmap, image);
        }
    }
    for (const auto& control : controls_) {
        // Stops at the control being composed, as later ones lie above it. A null upTo matches
        // none, so the whole list is considered.
        if (control.get() == upTo)
            break;
        // Only what the toolkit draws and the mouse passes through lies
        // beneath others: pictures and texts.
        RECT overlap;
        if (control->IsVisible() && control->IsDrawnByToolkit() && control->IsHitTransparent() &&
            IntersectRect(&overlap, &rc, &control->GetPos()))
            control->Paint(dc);
    }
    RestoreDC(dc, saved);
}

void CPaintManagerUI::ComposeControl(HDC dc, const RECT& area, POINT origin, CControlUI* control) const
{
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    if (width <= 0 || height <= 0)
        return;
    HDC memory = CreateCompatibleDC(dc);
    // Made compatible with dc, not with memory: a new memory DC holds a monochrome bitmap, and a
    // bitmap compatible with it would be monochrome too.
    HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // Draw in page coordinates.
    SetViewportOrgEx(memory, -(origin.x + area.left), -(origin.y + area.top), nullptr);
    // For a window at (100,50) in the page and an area of (0,10)-(80,30), page is
    // (100,60)-(180,80), and the origin set above puts page point (100,60) on pixel (0,0) of the
    // bitmap.
    const RECT page = {origin.x + area.left, origin.y + area.top, origin.x + area.right, origin.y + area.bottom};
    PaintBackground(memory, page, control);
    const int saved = SaveDC(memory);
    // PaintBackground has undone its own clip, so the control needs one of its own.
    IntersectClipRect(memory, page.left, page.top, page.right, page.bottom);
    control->Paint(memory);
    RestoreDC(memory, saved);
    // With the origin back at zero, the source corner 0,0 of BitBlt is the bitmap's first pixel.
    SetViewportOrgEx(memory, 0, 0, nullptr);
    BitBlt(dc, area.left, area.top, width, height, memory, 0, 0, SRCCOPY);
    // The bitmap must leave the DC before it is deleted, because GDI does not delete a bitmap that
    // is still selected.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
}

void CPaintManagerUI::PaintNativeWindow(HWND hwnd, CControlUI* control)
{
    PAINTSTRUCT paint;
    // BeginPaint also validates the update region; without it Windows would keep sending WM_PAINT.
    HDC dc = BeginPaint(hwnd, &paint);
    POINT origin = {0, 0};
    MapWindowPoints(hwnd, hwnd_, &origin, 1);
    ComposeControl(dc, paint.rcPaint, origin, control);
    EndPaint(hwnd, &paint);
}

void CPaintManagerUI::DrawItem(const DRAWITEMSTRUCT& item)
{
    CControlUI* control = ControlOf(item.hwndItem);
    if (!control)
        return;
    // Set before composing, so that the control is painted with the button state Windows reports
    // for this drawing.
    control->SetPushed((item.itemState & ODS_SELECTED) != 0);
    POINT origin = {0, 0};
    MapWindowPoints(item.hwndItem, hwnd_, &origin, 1);
    ComposeControl(item.hDC, item.rcItem, origin, control);
}

void CPaintManagerUI::PaintWindow()
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd_, &paint);
    const RECT& area = paint.rcPaint;
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    if (width > 0 && height > 0) {
        HDC memory = CreateCompatibleDC(dc);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
        HGDIOBJ old = SelectObject(memory, bitmap);
        // The bitmap covers only the invalid area, so the origin shifts by that area's corner and
        // painting can go on in client coordinates.
        SetViewportOrgEx(memory, -area.left, -area.top, nullptr);
        PaintBackground(memory, area, nullptr);
        SetViewportOrgEx(memory, 0, 0, nullptr);
        BitBlt(dc, area.left, area.top, width, height, memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
    }
    EndPaint(hwnd_, &paint);
}

void CPaintManagerUI::UpdateToolTip(CControlUI* control)
{
    if (!hwnd_)
        return;
    if (!toolTip_) {
        comctl::Load();
        toolTip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr,
                                   GetInstance(), nullptr);
        if (!toolTip_)
            return;
        SendMessageW(toolTip_, TTM_SETMAXTIPWIDTH, 0, 420);
        // The skin's font, which also has the Chinese characters.
        SendMessageW(toolTip_, WM_SETFONT, reinterpret_cast<WPARAM>(GetFont(0)), FALSE);
    }
    TOOLINFOW tool = {};
    tool.cbSize = sizeof tool;
    tool.hwnd = hwnd_;
    // Texts and pictures let the mouse through to the page: their tip
    // belongs to the page's area under them.
    if (control->IsHitTransparent()) {
        tool.uFlags = TTF_SUBCLASS;
        tool.uId = reinterpret_cast<UINT_PTR>(control);
        tool.rect = control->GetPos();
    } else {
        tool.uFlags = TTF_SUBCLASS | TTF_IDISHWND;
        tool.uId = reinterpret_cast<UINT_PTR>(control->GetHWND());
    }
    SendMessageW(toolTip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    if (control->GetToolTip().empty())
        return;
    std::wstring text = control->GetToolTip();
    tool.lpszText = &text[0];
    SendMessageW(toolTip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

bool CPaintManagerUI::MessageHandler(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // Tested ahead of the switch because a registered message number is not a compile-time
    // constant and cannot be a case label.
    if (message == WindowInitMessage()) {
        SendNotify(nullptr, L"windowinit");
        result = 0;
        return true;
    }
    switch (message) {
    case WM_PAINT:
        PaintWindow();
        // The first paint of a shown window starts its work.
        if (!windowInitSent_ && IsWindowVisible(hwnd_)) {
            // Posted, not sent, so "windowinit" arrives after this paint has returned. The flag
            // limits it to once per manager.
            windowInitSent_ = true;
            PostMessageW(hwnd_, WindowInitMessage(), 0, 0);
        }
        result = 0;
        return true;
    case WM_ERASEBKGND:
        // Claims the background as erased, since PaintWindow covers the whole invalid area;
        // erasing first would cause flicker.
        result = 1;
        return true;
    case WM_DRAWITEM:
        DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        result = TRUE;
        return true;
    case WM_COMMAND:
        // Menu and accelerator commands carry a null lParam, for which ControlOf gives null, so
        // they remain unhandled here.
        if (CControlUI* control = ControlOf(reinterpret_cast<HWND>(lParam))) {
            control->OnCommand(HIWORD(wParam));
            result = 0;
            return true;
        }
        return false;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (CControlUI* control = ControlOf(header->hwndFrom)) {
            bool handled = false;
            result = control->OnNotifyMessage(header, handled);
            return handled;
        }
        return false;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        if (CControlUI* control = ControlOf(reinterpret_cast<HWND>(lParam))) {
            // A null brush means the control has no colours of its own, and the message is left to
            // the default handling.
            if (HBRUSH brush = control->OnCtlColor(reinterpret_cast<HDC>(wParam))) {
                result = reinterpret_cast<LRESULT>(brush);
                return true;
            }
        }
        return false;
    default:
        return false;
    }
}

void CPaintManagerUI::ReleaseControls()
{
    for (const auto& control : controls_)
        control->DetachNative();
    focused_ = nullptr;
    nativesMade_ = false;
    controls_.clear();
    for (const auto& font : fonts_)
        DeleteObject(font.second);
    fonts_.clear();
    toolTip_ = nullptr;
    hwnd_ = nullptr;
    archive_.reset();
}

void CPaintManagerUI::RemoveWindowProperties()
{
    // Has to run before ReleaseControls, which clears hwnd_ and would turn this into a no-op.
    if (hwnd_ && IsWindow(hwnd_)) {
        RemovePropW(hwnd_, kManagerProperty);
        RemoveLayoutName(hwnd_);
    }
}

} // namespace DuiLib
