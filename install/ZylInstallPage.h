#pragma once
// What every page of the installer shares: the skin archive of the
// configuration, the maximise box taken away as the page starts, and the
// way a page opens the next one.
#include "toolkit/WindowImplBase.h"

#include <windows.h>

class ZylInstallPage : public DuiLib::WindowImplBase {
public:
    // Creates the page as a top-level window owned by the owner (null: none),
    // with the product's name as its title, the installer's icon and the
    // style of the pages. A page that cannot be built (its skin is missing
    // or broken) ends the process with 3, after a plain message box unless
    // the run is silent: without its pages the installer cannot go on.
    void CreatePage(HWND owner);
    // Creates the page centred over its owner and runs it modally; the
    // result given to Close.
    UINT RunModal(HWND owner);

protected:
    std::wstring GetZIPFileName() const override;
    // The pages cannot be maximised.
    void ClearMaximizeBox();
    void Minimize();
};
