#pragma once
// Calls that the run need not wait for: each of them starts another process
// (a hidden shell, the shell's notification helper) or reads what the run
// needs only later (the shell's known folders), which under Wine costs tens
// of milliseconds. They run in order on one thread of their own, with COM
// initialised there, and the process waits for the last of them on its way
// out: std::exit and a return from the entry point through the runtime's
// exit handlers, the controllers' ExitProcess through WaitForBackgroundCalls.
#include <functional>

// Queues the call; the first one starts the thread.
void RunInBackground(std::function<void()> call);

// Returns once every queued call has returned; later calls start the thread
// again.
void WaitForBackgroundCalls();
