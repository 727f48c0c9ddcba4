/*
 * Runs the job's program and reports success in either case: an exception is only logged, never
 * passed on.
 */
#include "engine/ZylInstallDBEngineWorker.h"

#include "common/SystemHelpers.h"
#include "common/ZylInstallLog.h"

void ZylInstallDBEngineWorker::DoWork()
{
    try {
        RunProcessInDirectory(job.program, job.parameters, job.show ? SW_SHOW : SW_HIDE);
    } catch (...) {
        GetInstallLog()->WriteWarning(L"database engine worker: the program run failed");
    }
    WorkFinished(WorkerSucceeded);
}
