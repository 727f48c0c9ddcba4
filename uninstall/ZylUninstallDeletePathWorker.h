#pragma once
// The uninstaller's folder removal: the folders from the last to the
// first, each one progress step, each removed only when empty together
// with the parents it leaves empty. Always reports success.
#include "common/ZylCommonWorker.h"

#include <string>
#include <utility>
#include <vector>

class ZylUninstallDeletePathWorker : public ZylCommonWorker {
public:
    // madeFolders: further folders the installation made (as the engine's
    // folder worker takes them).
    ZylUninstallDeletePathWorker(std::vector<std::wstring> paths, std::vector<std::wstring> madeFolders)
        : paths(std::move(paths)), madeFolders(std::move(madeFolders))
    {
    }
    void DoWork() override;

private:
    std::vector<std::wstring> paths;
    std::vector<std::wstring> madeFolders;
};
