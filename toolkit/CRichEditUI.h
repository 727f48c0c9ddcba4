#pragma once
// A rich edit (the system's RichEdit 2.0 control) inside a frame, with a
// vertical scroll bar; it loads RTF through StreamIn. Read-only, it shows
// no caret.
#include "toolkit/ControlFrame.h"

#include <richedit.h>

namespace DuiLib {

class CRichEditUI : public CFramedControlUI {
public:
    CRichEditUI();
    const wchar_t* GetClass() const override { return L"RichEdit"; }
    std::wstring GetText() const override;
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;
    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const { return readOnly_; }
    // EM_STREAMIN with the format (SF_RTF, SF_TEXT): the number of
    // characters read. The document goes into the native window only, made
    // for it here; a window never shown reads none (0).
    long StreamIn(int format, EDITSTREAM& stream);
    LRESULT OnNativeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

protected:
    HWND CreateInner(HWND frame, const RECT& rc) override;
    RECT InnerRect() const override;
    // Characters of the Chinese, Japanese and Korean scripts take the
    // control's own font: a document that names only a Latin font (and the
    // rich edit, which links no other) would show them as boxes.
    void ApplyFallbackFace();

    bool readOnly_ = false;
};

} // namespace DuiLib
