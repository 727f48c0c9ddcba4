#pragma once
// Long steps run as workers: RunWorker runs one worker's DoWork on a thread
// of its own while the UI thread keeps the windows alive, and the worker
// ends with WorkFinished, which hands its result to the UI thread through
// the message proxy. One worker runs at a time.
#include <string>
#include <vector>

// The result code of a worker that succeeded.
inline constexpr int WorkerSucceeded = -1;
// The result a worker's run starts with: a worker that ends without
// reporting (its thread ended, or it threw) counts as failed, and the
// caller shows this number's text.
inline constexpr int WorkerReportedNothing = 100;

class ZylCommonWorker {
public:
    // Runs on the worker thread and ends with WorkFinished on every path;
    // after that call it touches neither the worker nor anything of its
    // caller.
    virtual void DoWork() = 0;

protected:
    // Workers are stack objects of the step that runs them.
    ~ZylCommonWorker() = default;
};

// Runs the worker on a new thread and returns once it has reported or its
// thread has ended; then ZylUIMessageProxy holds its result. UI thread only,
// with the UI controller set.
void RunWorker(ZylCommonWorker& worker);

// The worker's report, its last action: stores the result in the message
// proxy, then wakes the UI controller's pump.
void WorkFinished(int code, const std::vector<std::wstring>& args = {});
