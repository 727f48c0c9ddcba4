// Linked as the uninstaller links the shared engine part, and never run:
// CheckUndoLink.cmake looks at what the linker had to pull in for it.
#include "engine/InstallResultRecord.h"
#include "engine/ZylUnInstallProxy.h"

int main(int argc, char**)
{
    // Never true when the check builds it; keeps every call reachable.
    if (argc > 1000) {
        WriteInstallResultRecord(InstallResultRecord());
        ZylUnInstallProxy proxy{UninstallParam()};
        proxy.Uninstall(nullptr);
    }
    return 0;
}
