/*
 * Removes the listed folders in reverse order, reporting one progress step for each.
 */
#include "uninstall/ZylUninstallDeletePathWorker.h"

#include "common/FileHelpers.h"
#include "uninstall/ZylUninstallProgress.h"

void ZylUninstallDeletePathWorker::DoWork()
{
    std::shared_ptr<ZylUninstallProgress> progress = ZylUninstallProgress::Instance();
    // With "C:\App" listed before "C:\App\Data", Data goes first and App can then be empty.
    for (auto folder = paths.rbegin(); folder != paths.rend(); ++folder) {
        progress->Step();
        RemoveEmptyDirectoryChain(*folder);
    }
    WorkFinished(WorkerSucceeded);
}
