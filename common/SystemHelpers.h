#pragma once
// Questions to Windows about folders, drives, memory, rights and versions,
// edits of the machine-wide environment variables, and starting programs.
//
// Failures come back as an empty text, false or 0. The folder getters keep
// a non-empty answer for the rest of the process and ask again while it is
// empty; those whose failure matters log it at error level.
//
// windows.h comes first on purpose: it turns GetTempPath into GetTempPathW
// for every user of this header alike.
#include <windows.h>

#include <cstdint>
#include <string>

// Folder getters, cached. Those marked "\" end with a backslash.
std::wstring getUserName();
std::wstring GetSystemPath();          // "\"
std::wstring GetWindowsPath();         // "\"
std::wstring GetTempPath();            // "\"
std::wstring GetSystemRootPath();      // "\" (C:\)
std::wstring GetCommonAppDataPath();
std::wstring GetUserAppDataPath();
std::wstring GetCommonDocumentsPath();
std::wstring GetUserDocumentsPath();
// The desktop of all users.
std::wstring GetDesktopPath();
// From HKLM "Software\Microsoft\Windows\CurrentVersion" in the programs'
// own 32-bit view, all "\": "ProgramFilesDir (x86)" (else "ProgramFilesDir"),
// "ProgramFilesDir", "ProgramW6432Dir", "CommonFilesDir".
std::wstring GetProgramFilesX86Path();
std::wstring GetProgramFilesPath();
std::wstring GetProgramFilesX64Path();
std::wstring GetCommonFilesPath();

// SHGetFolderPathW of a CSIDL, its default or its current path; not cached.
std::wstring GetShellFolderPath(int csidl, bool defaultPath);

// The machine environment variable's text (unexpanded) and its RegValueKind.
std::wstring GetSystemEnvironmentValue(const std::wstring& name, int& kind);
// True when one of the machine variable's ";"-separated elements equals the
// entry (case ignored).
bool HasSystemEnvironmentEntry(const std::wstring& name, const std::wstring& entry);
// Puts the entry and ";" in front of the machine variable unless one of its
// ";"-separated elements equals the entry (case ignored); keeps the value's
// type and tells running programs. A value that exists but cannot be read
// is left alone. False when the variable could not be read or written.
bool AddSystemEnvironmentEntry(const std::wstring& name, const std::wstring& entry);
// Takes the first element equal to the entry (case ignored) out of the
// machine variable, deleting the variable when nothing else is left in it
// (the installer's "entry;" included); the same guarantees as above.
bool RemoveSystemEnvironmentEntry(const std::wstring& name, const std::wstring& entry);

// Libraries are looked up in the system folder only, never in the
// program's folder or the current one (which may be a download folder
// holding anything); both programs call it first thing.
void SetSafeDllSearchOrder();
// A library of the system folder, loaded by its full path; null on failure.
HMODULE LoadSystemLibrary(const wchar_t* name);
// The library's entry point of that name as the call type; false when the
// library lacks it.
template <typename Call>
bool FindProcedure(HMODULE library, const char* name, Call& call)
{
    call = reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(library, name)));
    return call != nullptr;
}
// The full path of a program of the system folder (cmd.exe, msiexec.exe...),
// so that none is taken from the program's or the current folder.
std::wstring SystemProgramPath(const wchar_t* name);

// Starts the program (its path quoted; by this path only, never through the
// search path) with the parameters and waits for its end without limit, in
// the given folder or, when that is empty, the caller's. Its exit code; 0
// when it cannot be started.
DWORD RunAndWait(const std::wstring& program, const std::wstring& parameters, int showCmd,
                 const std::wstring& directory = std::wstring());
// Starts the application in its own folder with its quoted path and the
// parameters as command line, and waits at most 10 seconds. Its exit code;
// 0 when it cannot be started or still runs (it is left running).
DWORD RunProcessInDirectory(const std::wstring& application, const std::wstring& parameters,
                            int showCmd);
// GetShortPathNameW; empty when it fails or the result exceeds MAX_PATH.
std::wstring GetShortPath(const std::wstring& path);

// Bytes free to the caller on the drive named by the path's first letter;
// 0 for a path that does not begin with a drive letter.
std::uint64_t GetDriveFreeBytes(const std::wstring& path);
// GetDriveTypeW of the path's drive; DRIVE_UNKNOWN for an empty path.
UINT GetDriveTypeOfPath(const std::wstring& path);
// For a drive root (C:): 1 removable drive with a readable medium, 2 fixed
// drive on the USB bus, 3 fixed drive on the SATA bus, else 0.
int GetDriveKind(const std::wstring& root);
// For a drive root with backslash (C:\): 2 USB bus, 3 SATA bus, else 0.
int GetStorageBusKind(const std::wstring& root);

bool Is64BitWindows();
// GetVersionExW with the major, minor and build numbers that ntdll reports
// (build cut to 16 bits); false only when GetVersionExW fails.
bool GetOsVersion(OSVERSIONINFOEXW& info);
// The system locale's abbreviated language name, such as "CHS".
std::wstring GetSystemLanguageAbbrev();
// Total physical memory in bytes; 0 on failure.
std::uint64_t GetTotalPhysMemory();
// Whether the caller's token is an enabled member of BUILTIN\Administrators.
bool IsAdministrator();
// False only when an installed ZylDP 2.0 reports a version below 2.8.8.830.
bool IsZylDPVersionSupported();
// Records the running program in the compatibility assistant's "Persisted"
// list (an existing key only). True when the value was written.
bool SetAppCompatPersisted();
