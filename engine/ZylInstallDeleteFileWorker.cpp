#include "engine/ZylInstallDeleteFileWorker.h"

#include "common/FileHelpers.h"
#include "common/SharedConstants.h"
#include "common/ZylInstallLog.h"

void ZylInstallDeleteFileWorker::DoWork()
{
    try {
        for (auto path = paths.rbegin(); path != paths.rend(); ++path) {
            if (!DeleteFileAndEmptyParents(*path)) {
                MoveFileAside(*path);
            }
        }
    } catch (...) {
        GetInstallLog()->WriteWarning(SharedConstants::DeleteFileErrorPrefix);
    }
    WorkFinished(WorkerSucceeded);
}
