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

// How a recorded uninstall program is started at removal. A Windows
// installer package (".msi", any case) is removed by msiexec with "/x",
// quietly unless its window is shown, never opened (that would install it
// again); any other program runs as recorded.
struct RemovalCommand {
    std::wstring program;
    std::wstring parameters;
};
RemovalCommand MakeRemovalCommand(const std::wstring& program, const std::wstring& parameters, bool show);
