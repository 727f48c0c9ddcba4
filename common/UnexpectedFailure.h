#pragma once
// The last stop of either program: whatever no reader or page turned into
// its ordinary refusal (an exception nobody caught, a fault) is logged and
// ends the process with the program's own exit code, never with a code that
// means something else and never with the system's crash dialog, which
// would hold a silent run.

// Makes a terminate (an exception no one catches, on any thread) and an
// unhandled fault end the process with exitCode after a log line.
void SetUnexpectedFailureExit(int exitCode);

// From a catch block: logs what is being handled and where, then ends the
// process with the code given to SetUnexpectedFailureExit.
[[noreturn]] void EndOnUnexpectedFailure(const wchar_t* where);
