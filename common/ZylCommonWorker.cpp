/*
 * Runs a worker on its own thread while the calling thread pumps through the UI controller or,
 * without one, waits for the thread. The result travels through the message proxy: RunWorker
 * presets it, WorkFinished replaces it.
 */
#include "common/ZylCommonWorker.h"

#include "common/Handles.h"
#include "common/ZylInstallLog.h"
#include "common/ZylUIMessageProxy.h"

#include <process.h>
#include <windows.h>

namespace {

// An exception must not leave the thread function, since that would end the process.
unsigned __stdcall WorkerThread(void* context)
{
    try {
        static_cast<ZylCommonWorker*>(context)->DoWork();
    } catch (...) {
        // The preset result stands; the caller learns of the failure from it.
        GetInstallLog()->Warning(L"worker ended by an exception");
    }
    return 0;
}

} // namespace

void RunWorker(ZylCommonWorker& worker)
{
    ZylUIMessageProxy* proxy = ZylUIMessageProxy::Instance();
    // Preset before the thread exists, so it cannot overwrite a real report; it also stands when
    // the thread cannot be started.
    proxy->SetResult(WorkerReportedNothing, {});

    // Created suspended so that the controller holds the handle before the worker can finish.
    UniqueHandle thread(reinterpret_cast<HANDLE>(
        _beginthreadex(nullptr, 0, WorkerThread, &worker, CREATE_SUSPENDED, nullptr)));
    if (!thread) {
        GetInstallLog()->Error(L"worker thread cannot be started");
        return;
    }

    IUIController* controller = proxy->GetController();
    if (controller) {
        controller->SetWaitHandle(thread.Get());
    }
    ResumeThread(thread.Get());
    if (controller) {
        controller->PumpUntilSignalled();
    } else {
        WaitForSingleObject(thread.Get(), INFINITE);
    }
    // The thread may still be finishing; closing the handle detaches it.
}

void WorkFinished(int code, const std::vector<std::wstring>& args)
{
    ZylUIMessageProxy* proxy = ZylUIMessageProxy::Instance();
    // Stored before the pump is stopped, so the result is there when RunWorker returns.
    proxy->SetResult(code, args);
    if (IUIController* controller = proxy->GetController()) {
        controller->StopPumping();
    }
}
