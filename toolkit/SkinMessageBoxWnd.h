#pragma once
// The message box of both programs, on the installer's layout
// "ZylInstallMessageBox.xml" (ButtonOk, ButtonCancel, ButtonClose,
// LabelIcon, LabelContent). Its text is a number of the skin's string table
// with "%s" places filled by arguments; a number missing from the table
// shows "Error, code:" and the number.
//
// Results: 1 for ButtonOk, 2 for ButtonCancel, ButtonClose, Escape and the
// close command, EnterResult for Enter. The boxes with a single button show
// ButtonCancel dressed as the OK button, so that button answers 2.
//
// A program's box class derives from this one, gives the window class, the
// archive, the Enter result and what an unasked destruction means, and
// creates its window in its constructor with CreateBox.
#include "toolkit/COptionUI.h"
#include "toolkit/WindowImplBase.h"

#include <string>
#include <vector>

enum class MessageBoxKind {
    Info,
    Warning,
    Critical,
    Confirm,
    CheckRunConfirm,
};

class SkinMessageBoxWnd : public DuiLib::WindowImplBase {
public:
    // Shows the box modally and returns its result. When the window could
    // not be built (no skin), a system message box with the same text
    // stands in; in silent runs (windows never shown) nothing is shown, the
    // text is logged and the answer is 2.
    int ShowMessage(int id, const std::vector<std::wstring>& args);
    // Gives LabelContent the text and the same text as its tooltip.
    void SetMessage(int id, const std::vector<std::wstring>& args);

    // The text of the number with its places filled.
    static std::wstring FormMessageText(int id, const std::vector<std::wstring>& args);

protected:
    explicit SkinMessageBoxWnd(MessageBoxKind kind) : kind_(kind) {}

    // Creates the window owned by the owner (null: no owner) and dresses it
    // for its kind.
    void CreateBox(HWND owner);
    virtual int EnterResult() const = 0;
    // The box is being destroyed without having been asked to close: its
    // owner went away under it.
    virtual void OnDestroyedUnasked() = 0;

    void InitWindow() override;
    void Notify(DuiLib::TNotifyUI& msg) override;
    LRESULT ResponseDefaultKeyEvent(WPARAM key) override;
    LRESULT OnClose(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    LRESULT OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    LRESULT OnNcHitTest(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    LRESULT OnSysCommand(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    void OnClick(DuiLib::TNotifyUI& msg);

    DuiLib::CButtonUI* buttonOk = nullptr;
    DuiLib::CButtonUI* buttonCancel = nullptr;
    DuiLib::CButtonUI* buttonClose = nullptr;
    DuiLib::CControlUI* labelIcon = nullptr;
    DuiLib::CControlUI* labelContent = nullptr;
    bool closeRequested = false;

private:
    void Dress();
    int ShowSystemBox(const std::wstring& text) const;

    MessageBoxKind kind_;
    HWND owner_ = nullptr;
};
