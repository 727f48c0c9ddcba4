#pragma once
// The uninstaller's answer to a close while it removes. A close of a page
// (WM_CLOSE, the close command) and the question of the session's end are
// refused; when the session ends all the same, the running step is waited
// for and the process ends with UninstallExitInterrupted, so a removal cut
// short never reports success, and the entry and the logs keep what is left
// for the next run.
#include <windows.h>

// True when the message is such a close during the removal: result is then
// the page's answer.
bool HandleCloseDuringRemoval(UINT message, WPARAM wParam, LRESULT& result);
