#pragma once
// The installer's message boxes: skinned windows on
// "ZylInstallMessageBox.xml" of the installer's skin archive, one class per
// kind, each dressed by its kind (icon, buttons). Enter answers 1. A box
// destroyed without being asked to close (its owner went away under it)
// ends the process with 0.
#include "toolkit/SkinMessageBoxWnd.h"

class ZylInstallMessageBoxWnd : public SkinMessageBoxWnd {
public:
    // Creates the window at once, owned by the owner (null: none).
    ZylInstallMessageBoxWnd(HWND owner, MessageBoxKind kind);

protected:
    const wchar_t* GetWindowClassName() const override { return L"ZylInstallMessageBox"; }
    std::wstring GetSkinFile() override { return L"ZylInstallMessageBox.xml"; }
    std::wstring GetZIPFileName() const override;
    int EnterResult() const override { return 1; }
    void OnDestroyedUnasked() override;
};

// One OK button (ButtonCancel dressed as OK, answering 2).
class ZylInstallInfoMsgBox : public ZylInstallMessageBoxWnd {
public:
    explicit ZylInstallInfoMsgBox(HWND owner) : ZylInstallMessageBoxWnd(owner, MessageBoxKind::Info) {}
};

class ZylInstallWarningMsgBox : public ZylInstallMessageBoxWnd {
public:
    explicit ZylInstallWarningMsgBox(HWND owner) : ZylInstallMessageBoxWnd(owner, MessageBoxKind::Warning) {}
};

class ZylInstallCriticalMsgBox : public ZylInstallMessageBoxWnd {
public:
    explicit ZylInstallCriticalMsgBox(HWND owner) : ZylInstallMessageBoxWnd(owner, MessageBoxKind::Critical) {}
};

// OK and Cancel.
class ZylInstallConfirmMsgBox : public ZylInstallMessageBoxWnd {
public:
    explicit ZylInstallConfirmMsgBox(HWND owner) : ZylInstallMessageBoxWnd(owner, MessageBoxKind::Confirm) {}
};

// OK and Cancel on the pictures of "button.png", for a program still running.
class ZylInstallCheckRunConfirmMsgBox : public ZylInstallMessageBoxWnd {
public:
    explicit ZylInstallCheckRunConfirmMsgBox(HWND owner)
        : ZylInstallMessageBoxWnd(owner, MessageBoxKind::CheckRunConfirm)
    {
    }
};
