#include "uninstall/ZylUninstallDeleteFileWorker.h"

#include "common/FileHelpers.h"
#include "common/FileRemover.h"
#include "uninstall/ZylUninstallProgress.h"

void ZylUninstallDeleteFileWorker::DoWork()
{
    std::shared_ptr<ZylUninstallProgress> progress = ZylUninstallProgress::Instance();
    FileRemover remover(madeFolders);
    for (auto path = paths.rbegin(); path != paths.rend(); ++path) {
        progress->Step();
        if (!remover.Delete(*path))
            MoveFileAside(*path);
    }
    remover.Finish();
    WorkFinished(WorkerSucceeded);
}
