#pragma once
// The installer's start-up, in its fixed order: the command line (read
// before anything can show a box), COM, the usage-statistics client, the
// administrator test, the compatibility list, the model's start-up, the
// skin, the UI controller, the system check, then the loading page and the
// message loop, from which the pages lead the rest of the run.
#include <windows.h>

#include <string>

// The command line without the program's name. Returns the exit code of
// the runs that end here: 0 after the message loop, and for the start-ups
// refused before the model starts (in silent runs 14 without administrator
// rights and 15 without COM, so that they never report success). Every
// other end of the process comes from the model's steps or the pages.
int InstallMain(HINSTANCE instance, const std::wstring& commandLine);
