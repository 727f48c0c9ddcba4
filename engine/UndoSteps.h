#pragma once
// Clean-up operations of the undo steps that need nothing of the proxy:
// registry values, shared-DLL counts of removed files and the run command
// of a recorded uninstall program.
#include <string>
#include <vector>

class ZylRegKey;

// Opens the key (without creating it) in the wrapper's root and view and
// deletes the value. A key path that names the root itself does nothing.
void DeleteRegValue(ZylRegKey& key, const std::wstring& keyPath, const std::wstring& valueName);

// Deletes the file's value under HKLM SharedDLLs (default view) when it
// exists. An empty path does nothing: it would name the key's default value.
void RemoveSharedDllValue(const std::wstring& path);
// The same in the key as OpenSharedDlls left it, for many files: one
// opening of the key for all of them. A key that is not open holds nothing.
void RemoveSharedDllValue(ZylRegKey& sharedDlls, const std::wstring& path);
// Opens HKLM SharedDLLs (default view, never created) in a key made for
// HKEY_LOCAL_MACHINE with KEY_ALL_ACCESS; false when it is missing.
bool OpenSharedDlls(ZylRegKey& sharedDlls);

// RemoveSharedDllValue in the key, then the path is added to the files to
// delete when it names an existing file.
void RemoveSharedDllAndCollect(ZylRegKey& sharedDlls, const std::wstring& path, std::vector<std::wstring>& files);

// The checks of every record before its undo acts on it: a damaged log, or
// one an earlier build wrote wrongly, must not name what the removal then
// deletes. Each gives why the record is refused, empty when it may be used.
// A path: a full local path (a drive letter, ":" and "\", then names; a
// doubled "\" counts as one), not
// a root, no part "." or "..", empty or holding a character that no file
// name holds (a stream's ":" among them), and no device name (CON, NUL,
// COM1 ..., with or without an extension).
std::wstring RecordPathRefusal(const std::wstring& path);
// A shortcut record: a path as above that names a ".lnk" file.
std::wstring RecordLinkRefusal(const std::wstring& path);
// A registry record's key: a key below its root, never the root itself nor
// the list of Uninstall entries as a whole (in either view).
std::wstring RecordKeyRefusal(const std::wstring& keyPath);
// The daily log's warning for a refused record; the removal goes on.
void LogRefusedRecord(const std::wstring& kind, const std::wstring& data, const std::wstring& reason);

// How a recorded uninstall program is started at removal. A Windows
// installer package (".msi", any case) is removed by msiexec with "/x",
// quietly unless its window is shown, never opened (that would install it
// again); any other program runs as recorded.
struct RemovalCommand {
    std::wstring program;
    std::wstring parameters;
};
RemovalCommand MakeRemovalCommand(const std::wstring& program, const std::wstring& parameters, bool show);
