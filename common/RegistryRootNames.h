#pragma once
// Names of the registry's root keys as package descriptions and uninstall
// logs write them ("HKEY_LOCAL_MACHINE" ...). Names are compared exactly,
// case included.
#include <windows.h>

#include <map>
#include <string>

// The seven root names and their predefined handles.
std::map<std::wstring, HKEY> BuildRegistryRootNames();
// The table, built once on first use and read-only afterwards.
const std::map<std::wstring, HKEY>& RegistryRootNames();

// The handle of a root name; false when the name is not in the table.
bool FindRegistryRoot(const std::wstring& name, HKEY& root);
// The name of a root handle; "HKEY_CLASSES_ROOT" when it is not in the table.
std::wstring GetRootKeyName(HKEY root);
