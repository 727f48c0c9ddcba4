/*
 * Calls RemoveEmptyDirectoryChain for one path after another, with stopAt as the limit. An
 * exception leaves the remaining folders in place, and success is still reported.
 */
#include "engine/ZylInstallDeletePathWorker.h"

#include "common/FileHelpers.h"
#include "common/SharedConstants.h"
#include "common/ZylInstallLog.h"

void ZylInstallDeletePathWorker::DoWork()
{
    try {
        for (auto path = paths.rbegin(); path != paths.rend(); ++path) {
            RemoveEmptyDirectoryChain(*path, stopAt);
        }
    } catch (...) {
        GetInstallLog()->WriteWarning(SharedConstants::DeleteFileErrorPrefix);
    }
    WorkFinished(WorkerSucceeded);
}
