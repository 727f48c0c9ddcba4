/*
 * Runs one program to its end, then reports success without checking any result.
 */
#include "uninstall/ZylUninstallDoExecuteWorker.h"

#include "common/SystemHelpers.h"

void ZylUninstallDoExecuteWorker::DoWork()
{
    RunAndWait(program, parameters, showCommand);
    WorkFinished(WorkerSucceeded);
}
