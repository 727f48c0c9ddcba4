#include "engine/ZylInstallDeletePathWorker.h"

#include "common/FileHelpers.h"
#include "common/SharedConstants.h"
#include "common/ZylInstallLog.h"

void ZylInstallDeletePathWorker::DoWork()
{
    try {
        std::vector<std::wstring> scope = madeFolders;
        scope.insert(scope.end(), paths.begin(), paths.end());
        for (auto path = paths.rbegin(); path != paths.rend(); ++path) {
            RemoveEmptiedFolderWithin(*path, scope);
        }
    } catch (...) {
        GetInstallLog()->WriteWarning(SharedConstants::DeleteFileErrorPrefix);
    }
    WorkFinished(WorkerSucceeded);
}
