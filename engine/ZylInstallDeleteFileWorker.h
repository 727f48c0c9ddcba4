#pragma once
// Deletes files, from the last to the first, with the folders they leave
// empty within the folders the installation made; a file that cannot be deleted is moved aside and deleted at the
// next restart. Always reports -1.
#include "common/ZylCommonWorker.h"

#include <string>
#include <utility>
#include <vector>

class ZylInstallDeleteFileWorker : public ZylCommonWorker {
public:
    // madeFolders: the folders the installation made, within which emptied
    // folders are removed.
    ZylInstallDeleteFileWorker(std::vector<std::wstring> paths, std::vector<std::wstring> madeFolders)
        : paths(std::move(paths)), madeFolders(std::move(madeFolders))
    {
    }
    void DoWork() override;

private:
    std::vector<std::wstring> paths;
    std::vector<std::wstring> madeFolders;
};
