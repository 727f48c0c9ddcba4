#pragma once
// Copies a file group's files into one target folder, moving locked targets
// aside, and reports the component's progress every few files.
//
// Results: -1; 27 with [target file, decimal Windows error code] when a
// file cannot be copied (the files after it are not copied).
#include "common/ZylCommonWorker.h"
#include "engine/WorkerJobs.h"

#include <string>
#include <utility>
#include <vector>

class ZylInstallCopyFileWorker : public ZylCommonWorker {
public:
    explicit ZylInstallCopyFileWorker(CopyFileJob job) : job(std::move(job)) {}
    void DoWork() override;

private:
    int Copy(std::vector<std::wstring>& args);

    CopyFileJob job;
};
