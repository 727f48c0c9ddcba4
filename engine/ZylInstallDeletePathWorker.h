#pragma once
// Removes folders, from the last to the first, each only when it is empty,
// then the parents it leaves empty; folders that still hold something
// stay. Always reports -1.
#include "common/ZylCommonWorker.h"

#include <string>
#include <utility>
#include <vector>

class ZylInstallDeletePathWorker : public ZylCommonWorker {
public:
    // With stopAt, no folder above that one is removed.
    explicit ZylInstallDeletePathWorker(std::vector<std::wstring> paths, std::wstring stopAt = std::wstring())
        : paths(std::move(paths)), stopAt(std::move(stopAt))
    {
    }
    void DoWork() override;

private:
    std::vector<std::wstring> paths;
    std::wstring stopAt;
};
