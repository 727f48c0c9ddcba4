#pragma once
// Notifications from the controls to their window: "windowinit" once after
// the window's first paint, "click" when a button, option or a tree item's
// check box is pressed, "selectchanged" after an option flipped, and
// "textchanged" when an edit's text changed.
#include <windows.h>

#include <string>

namespace DuiLib {

class CControlUI;

struct TNotifyUI {
    std::wstring sType;
    // The control the notification is about; null for "windowinit".
    CControlUI* pSender = nullptr;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

class INotifyUI {
public:
    virtual void Notify(TNotifyUI& msg) = 0;

protected:
    ~INotifyUI() = default;
};

} // namespace DuiLib
