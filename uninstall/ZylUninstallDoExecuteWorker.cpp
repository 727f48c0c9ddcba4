#include "uninstall/ZylUninstallDoExecuteWorker.h"

#include "common/PathHelpers.h"
#include "common/SystemHelpers.h"

void ZylUninstallDoExecuteWorker::DoWork()
{
    RunAndWait(program, parameters, showCommand, GetDirectoryPart(program));
    WorkFinished(WorkerSucceeded);
}
