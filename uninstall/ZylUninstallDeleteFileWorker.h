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
    explicit ZylUninstallDeleteFileWorker(std::vector<std::wstring> paths) : paths(std::move(paths)) {}
    void DoWork() override;

private:
    std::vector<std::wstring> paths;
};
