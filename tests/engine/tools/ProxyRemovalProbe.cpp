// Removes one installed component through the uninstall proxy, silently,
// in a process of its own (so the log is read as the last run left it).
//
// Usage: ProxyRemovalProbe.exe <log path> <product key> <entry ident> [alias]
// Exits with the number of boxes the removal asked for (a silent one asks
// none), 255 on a bad command line.
#include "common/Handles.h"
#include "engine/UninstallParam.h"
#include "engine/ZylUnInstallProxy.h"
#include "common/ZylInstallCmdParse.h"
#include "common/ZylUIMessageProxy.h"
#include "tests/support/FakeUIController.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

int main()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int argc = 0;
    LocalPtr<wchar_t*> argv(CommandLineToArgvW(GetCommandLineW(), &argc));
    if (!argv || argc < 4) {
        return 255;
    }
    FakeUIController controller;
    controller.answer = 2;
    ZylUIMessageProxy::Instance()->SetController(&controller);
    ZylInstallCmdParse::Instance()->silent = true;

    UninstallParam param;
    param.logPath = argv.Get()[1];
    param.productKey = argv.Get()[2];
    param.ident = argv.Get()[3];
    param.compAlias = argc > 4 ? argv.Get()[4] : L"";
    param.silent = true;
    ZylUnInstallProxy proxy(param);
    proxy.Uninstall(nullptr);
    return static_cast<int>(controller.boxes.size());
}
