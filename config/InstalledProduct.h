#pragma once
// What an earlier installation left on this machine, and acting on the
// installed product as a whole: the version comparison with an installed
// component, the product's uninstall log found through its Uninstall
// registry entry, the database-engine prerequisites already run, the
// uninstaller's language files and the programs run before and after
// installing. Nothing here keeps state, logs or asks the user; registry
// failures read as "not found".
#include <string>

class ZylInstallNode;

// HKEY_LOCAL_MACHINE path of the product's Uninstall entry.
std::wstring GetUninstallEntryPath(const std::wstring& productKey);

// The "UninstallString" text for the uninstaller: its path in double quotes,
// since it lies below "Program Files (x86)".
std::wstring QuoteUninstallString(const std::wstring& programPath);
// The uninstaller's path from an "UninstallString" text, quoted (arguments
// after the closing quote are dropped) or not (the whole text is the path).
std::wstring GetUninstallProgramPath(const std::wstring& uninstallString);

// Compares the installed version of the node's product with the package's:
// -1 the installed version is older, 1 equal, 2 newer, 0 nothing comparable.
// Each key of the node's OldVerKey (";"-separated, below HKEY_LOCAL_MACHINE)
// is looked up in the 32-bit view and then the 64-bit view, or with
// CheckSingleRegForOldVersion only in the view its IsX64 names. The first
// parsable "Version" value decides; installedVersion receives the text read
// (empty after an unparsable one) and is left alone when none is found.
int CompareInstalledVersion(const ZylInstallNode& node, std::wstring& installedVersion);

// The "Version" text of the first of the ";"-separated keys (below
// HKEY_LOCAL_MACHINE) that has one, each key looked up in the 32-bit and
// then the 64-bit view as CompareInstalledVersion does; empty when none has.
std::wstring ReadVersionFromKeys(const std::wstring& oldVerKey);

// Reads the product's Uninstall entry (32-bit view, else the 64-bit view)
// and finds its uninstall log beside the uninstaller: the ".isu" path when
// the ".isu" or its ".bak" twin exists, else the ".xml" path. True when a log
// was found and the uninstaller exists. Both outputs stay unchanged when no
// entry is found; logPath may be set even when false is returned.
bool GetUninstallLogPath(const std::wstring& productKey, std::wstring& installPath, std::wstring& logPath);

// Whether the product's "DBEngine" value holds the engine's "[name]" token
// (case-sensitive).
bool IsDBEngineRecorded(const std::wstring& engineName, const std::wstring& productKey);
// Appends the engine's "[name]" token to "DBEngine" unless it is there,
// creating the product's entry when missing.
void AddDBEngineRecord(const std::wstring& engineName, const std::wstring& productKey);

// Copies every file of the source folder whose base name is exactly
// "Uninstall" into the target folder as the product key with the file's own
// extension. Files with the extension of an uninstall log (".isu", ".bak",
// ".xml") are left out: their copies would replace the product's own logs.
// Copy failures are logged by the copy itself.
void CopyUninstallerFiles(const std::wstring& sourceFolder, const std::wstring& productKey,
                          const std::wstring& targetFolder);

// Starts a configured program from its own folder, with " /silent" appended
// to the parameters in silent runs; with wait the call returns when the
// program has ended. A missing file starts nothing. The current folder is
// restored afterwards.
void RunProgram(const std::wstring& file, const std::wstring& parameters, bool show, bool wait, bool silent);
