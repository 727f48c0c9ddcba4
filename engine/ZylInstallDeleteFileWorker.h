#pragma once
// Deletes files, from the last to the first, with the folders they leave
// empty; a file that cannot be deleted is moved aside and deleted at the
// next restart. Always reports -1.
#include "common/ZylCommonWorker.h"

#include <string>
#include <utility>
#include <vector>

class ZylInstallDeleteFileWorker : public ZylCommonWorker {
public:
    explicit ZylInstallDeleteFileWorker(std::vector<std::wstring> paths) : paths(std::move(paths)) {}
    void DoWork() override;

private:
    std::vector<std::wstring> paths;
};
