#include "uninstall/ZylUninstallDeletePathWorker.h"

#include "common/FileHelpers.h"
#include "uninstall/ZylUninstallProgress.h"

void ZylUninstallDeletePathWorker::DoWork()
{
    std::shared_ptr<ZylUninstallProgress> progress = ZylUninstallProgress::Instance();
    std::vector<std::wstring> scope = madeFolders;
    scope.insert(scope.end(), paths.begin(), paths.end());
    for (auto folder = paths.rbegin(); folder != paths.rend(); ++folder) {
        progress->Step();
        RemoveEmptiedFolderWithin(*folder, scope);
    }
    WorkFinished(WorkerSucceeded);
}
