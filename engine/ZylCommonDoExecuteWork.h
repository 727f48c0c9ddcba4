#pragma once
// Runs a program from its own folder and waits for its end; a ".msi"
// package is installed through "msiexec.exe". Always reports -1: the
// program's exit code is not looked at.
#include "common/ZylCommonWorker.h"
#include "engine/WorkerJobs.h"

#include <utility>

class ZylCommonDoExecuteWork : public ZylCommonWorker {
public:
    explicit ZylCommonDoExecuteWork(ExecuteJob job) : job(std::move(job)) {}
    void DoWork() override;

    // The program and parameters actually started: the system's "msiexec.exe" with
    // "/I", the quoted package and " /qb" (shown) or " /qn" for an
    // extension "msi" in any case, else the job's own.
    static void MakeCommand(const ExecuteJob& job, std::wstring& program, std::wstring& parameters);

private:
    ExecuteJob job;
};
