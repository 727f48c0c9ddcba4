#include "engine/ZylCommonDoExecuteWork.h"

#include "common/PathHelpers.h"
#include "common/SystemHelpers.h"
#include "common/ZylInstallLog.h"

#include <windows.h>

void ZylCommonDoExecuteWork::MakeCommand(const ExecuteJob& job, std::wstring& program, std::wstring& parameters)
{
    if (_wcsicmp(GetExtension(job.program).c_str(), L"msi") == 0) {
        program = SystemProgramPath(L"msiexec.exe");
        parameters = L"/I\"" + job.program + L"\"" + (job.show ? L" /qb" : L" /qn");
    } else {
        program = job.program;
        parameters = job.parameters;
    }
}

void ZylCommonDoExecuteWork::DoWork()
{
    try {
        std::wstring program;
        std::wstring parameters;
        MakeCommand(job, program, parameters);
        // The program's own folder, never ours: a folder it holds as its
        // current one could not be removed after the run.
        RunAndWait(program, parameters, job.show ? SW_SHOW : SW_HIDE, GetDirectoryPart(job.program));
    } catch (...) {
        GetInstallLog()->WriteWarning(L"execute worker: the program run failed");
    }
    WorkFinished(WorkerSucceeded);
}
