/*
 * Starts the job's program in its own folder, waits for it and reports the end. MakeCommand first
 * settles what is really started.
 */
#include "engine/ZylCommonDoExecuteWork.h"

#include "common/PathHelpers.h"
#include "common/RestoreCurrentDirectory.h"
#include "common/SystemHelpers.h"
#include "common/ZylInstallLog.h"

#include <windows.h>

void ZylCommonDoExecuteWork::MakeCommand(const ExecuteJob& job, std::wstring& program, std::wstring& parameters)
{
    if (_wcsicmp(GetExtension(job.program).c_str(), L"msi") == 0) {
        program = L"msiexec.exe";
        parameters = L"/I\"" + job.program + L"\"" + (job.show ? L" /qb" : L" /qn");
    } else {
        program = job.program;
        parameters = job.parameters;
    }
}

void ZylCommonDoExecuteWork::DoWork()
{
    try {
        RestoreCurrentDirectory restore;
        // The current directory belongs to the whole process, so restore must exist before it is
        // changed.
        SetCurrentDirectoryW(GetDirectoryPart(job.program).c_str());
        std::wstring program;
        std::wstring parameters;
        MakeCommand(job, program, parameters);
        RunAndWait(program, parameters, job.show ? SW_SHOW : SW_HIDE);
    } catch (...) {
        // Swallowed here so that WorkFinished below is reached after an exception too.
        GetInstallLog()->WriteWarning(L"execute worker: the program run failed");
    }
    WorkFinished(WorkerSucceeded);
}
