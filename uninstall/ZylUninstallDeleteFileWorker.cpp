#include "uninstall/ZylUninstallDeleteFileWorker.h"

#include "common/FileHelpers.h"
#include "uninstall/ZylUninstallProgress.h"

void ZylUninstallDeleteFileWorker::DoWork()
{
    std::shared_ptr<ZylUninstallProgress> progress = ZylUninstallProgress::Instance();
    for (auto path = paths.rbegin(); path != paths.rend(); ++path) {
        progress->Step();
        if (!DeleteFileAndEmptyParents(*path))
            MoveFileAside(*path);
    }
    WorkFinished(WorkerSucceeded);
}
