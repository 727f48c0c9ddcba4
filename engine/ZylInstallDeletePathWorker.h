#pragma once
// Removes folders, from the last to the first, each only when it is empty,
// then the parents it leaves empty, as far as they are among the folders
// given or inside the outermost of them that holds them (never a shell known
// folder); folders that still hold something stay. Always reports -1.
#include "common/ZylCommonWorker.h"

#include <string>
#include <utility>
#include <vector>

class ZylInstallDeletePathWorker : public ZylCommonWorker {
public:
    // madeFolders: further folders the installation made, such as its
    // install folder, up to which emptied parents go.
    ZylInstallDeletePathWorker(std::vector<std::wstring> paths, std::vector<std::wstring> madeFolders)
        : paths(std::move(paths)), madeFolders(std::move(madeFolders))
    {
    }
    // Folders inside stopAt, which goes too when emptied.
    ZylInstallDeletePathWorker(std::vector<std::wstring> paths, std::wstring stopAt)
        : paths(std::move(paths)), madeFolders{std::move(stopAt)}
    {
    }
    void DoWork() override;

private:
    std::vector<std::wstring> paths;
    std::vector<std::wstring> madeFolders;
};
