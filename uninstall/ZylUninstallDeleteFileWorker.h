#pragma once
// The uninstaller's file deletion: the files from the last to the first,
// each one progress step, with the folders they leave empty; a file that
// cannot be deleted is moved aside and deleted at the next restart.
// Always reports success.
#include "common/ZylCommonWorker.h"

#include <string>
#include <utility>
#include <vector>

class ZylUninstallDeleteFileWorker : public ZylCommonWorker {
public:
    // madeFolders: the folders the installation made, within which emptied
    // folders are removed.
    ZylUninstallDeleteFileWorker(std::vector<std::wstring> paths, std::vector<std::wstring> madeFolders)
        : paths(std::move(paths)), madeFolders(std::move(madeFolders))
    {
    }
    void DoWork() override;

private:
    std::vector<std::wstring> paths;
    std::vector<std::wstring> madeFolders;
};
