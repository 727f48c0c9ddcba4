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
    explicit ZylUninstallDeletePathWorker(std::vector<std::wstring> paths) : paths(std::move(paths)) {}
    void DoWork() override;

private:
    std::vector<std::wstring> paths;
};
