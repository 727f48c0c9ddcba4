#pragma once
// A rich edit (the system's RichEdit 2.0 control) inside a frame, with a
// vertical scroll bar; it loads RTF through StreamIn.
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
    // characters read.
    long StreamIn(int format, EDITSTREAM& stream);

protected:
    HWND CreateInner(HWND frame, const RECT& rc) override;
    RECT InnerRect() const override;

    bool readOnly_ = false;
};

} // namespace DuiLib
