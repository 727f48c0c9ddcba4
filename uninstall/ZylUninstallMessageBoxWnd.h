#pragma once
// The uninstaller's message boxes: the installer's box layout
// "ZylInstallMessageBox.xml" read from the uninstaller's skin archive (the
// product's "Res"), dressed like their installer twins. Enter answers 6,
// so a caller that tests for Cancel takes it as a go-ahead and one that
// tests for OK as a refusal. A box destroyed without being asked to close
// ends the process with 0.
#include "toolkit/SkinMessageBoxWnd.h"

class ZylUninstallMessageBoxWnd : public SkinMessageBoxWnd {
public:
    // Creates the window at once, owned by the owner (null: none).
    ZylUninstallMessageBoxWnd(HWND owner, MessageBoxKind kind);

protected:
    const wchar_t* GetWindowClassName() const override { return L"ZylUninstallMessageBox"; }
    std::wstring GetSkinFile() override { return L"ZylInstallMessageBox.xml"; }
    std::wstring GetZIPFileName() const override;
    int EnterResult() const override { return 6; }
    void OnDestroyedUnasked() override;
};

class ZylUninstallInfoMsgBox : public ZylUninstallMessageBoxWnd {
public:
    explicit ZylUninstallInfoMsgBox(HWND owner) : ZylUninstallMessageBoxWnd(owner, MessageBoxKind::Info) {}
};

class ZylUninstallWarningMsgBox : public ZylUninstallMessageBoxWnd {
public:
    explicit ZylUninstallWarningMsgBox(HWND owner) : ZylUninstallMessageBoxWnd(owner, MessageBoxKind::Warning) {}
};

class ZylUninstallCriticalMsgBox : public ZylUninstallMessageBoxWnd {
public:
    explicit ZylUninstallCriticalMsgBox(HWND owner) : ZylUninstallMessageBoxWnd(owner, MessageBoxKind::Critical) {}
};

class ZylUninstallConfirmMsgBox : public ZylUninstallMessageBoxWnd {
public:
    explicit ZylUninstallConfirmMsgBox(HWND owner) : ZylUninstallMessageBoxWnd(owner, MessageBoxKind::Confirm) {}
};
