#pragma once
// Calls that the run need not wait for: each of them starts another process
// (a hidden shell, the shell's notification helper), saves a shortcut or
// reads what the run needs only later (the shell's known folders), which
// under Wine costs tens of milliseconds. None depends on another: they run
// side by side, each on a thread of its own with COM initialised there (at
// the end of a run they would otherwise take longer, one after the other,
// than the pages left to close), and the process waits for all of them on
// its way out: std::exit and a return from the entry point through the
// runtime's exit handlers, the controllers' ExitProcess through
// WaitForBackgroundCalls.
#include <functional>

// Starts the call on a thread of its own.
void RunInBackground(std::function<void()> call);

// Returns once every call started so far, and every call those started,
// has returned.
void WaitForBackgroundCalls();
