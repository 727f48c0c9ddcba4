#include "engine/ZylInstallDeleteFileWorker.h"

#include "common/FileHelpers.h"
#include "common/FileRemover.h"
#include "common/SharedConstants.h"
#include "common/ZylInstallLog.h"

void ZylInstallDeleteFileWorker::DoWork()
{
    try {
        FileRemover remover(madeFolders);
        for (auto path = paths.rbegin(); path != paths.rend(); ++path) {
            if (!remover.Delete(*path)) {
                MoveFileAside(*path);
            }
        }
        remover.Finish();
    } catch (...) {
        GetInstallLog()->WriteWarning(SharedConstants::DeleteFileErrorPrefix);
    }
    WorkFinished(WorkerSucceeded);
}
