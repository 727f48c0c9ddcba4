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
    explicit ZylInstallDeletePathWorker(std::vector<std::wstring> paths) : paths(std::move(paths)) {}
    void DoWork() override;

private:
    std::vector<std::wstring> paths;
};
