#pragma once
// Installs a database-engine prerequisite: starts its program in the
// program's folder and waits at most 10 seconds. Always reports -1.
#include "common/ZylCommonWorker.h"
#include "engine/WorkerJobs.h"

#include <utility>

class ZylInstallDBEngineWorker : public ZylCommonWorker {
public:
    explicit ZylInstallDBEngineWorker(ExecuteJob job) : job(std::move(job)) {}
    void DoWork() override;

private:
    ExecuteJob job;
};
