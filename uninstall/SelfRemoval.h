#pragma once
// The uninstaller's removal of itself: a running program cannot delete its
// own file, so a hidden batch file does it once the process has ended, and
// then removes the information folder and the folder above it when they
// are left empty.
#include <string>

// The batch lines (OEM text, CR LF) that delete the program, trying again
// after a pause of about a second while it still runs, at most
// SelfRemovalTries times; then remove the program's folder when it is
// named by the product key, and that folder's parent when it is the
// edition's "... Installation Information" folder; each only when empty.
// False when a path cannot be written into a batch file.
bool BuildSelfRemovalScript(const std::wstring& program, const std::wstring& productKey, bool international,
                            std::string& lines);

// Renames the program to a fresh name in its folder, which a running
// program allows, and has the batch file started for that name; true when
// it runs. False, logged, with the program left under its own name, when it
// cannot be renamed or the batch file cannot be started.
bool StartSelfRemoval(const std::wstring& program, const std::wstring& productKey, bool international);

// Clears the running program's read-only, hidden and system marks, starts
// its removal and ends the process with the code; returns when the batch
// file could not be started, so that the caller ends the process itself.
void RemoveSelf(const std::wstring& productKey, bool international, int exitCode = 0);

inline constexpr int SelfRemovalTries = 60;
