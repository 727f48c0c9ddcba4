#pragma once
// The window messages the engine sends to the pages of both programs.
#include <windows.h>

// Posted to the window registered with a progress object. lParam 0: the
// progress changed, read it again; lParam 1: the page's work has finished.
inline constexpr UINT WM_PROGRESS_NOTIFY = WM_USER + 1;
inline constexpr LPARAM ProgressChanged = 0;
inline constexpr LPARAM ProgressFinished = 1;

// Posted to the UI controller's window after a worker reported completion,
// only to wake the controller's message pump; no window handles it.
inline constexpr UINT WM_PUMP_WAKEUP = WM_USER + 2;
