/*
 * Translates registry root names to handles and back, both ways from one shared table.
 */
#include "common/RegistryRootNames.h"

std::map<std::wstring, HKEY> BuildRegistryRootNames()
{
    return {
        {L"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
        {L"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
        {L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
        {L"HKEY_USERS", HKEY_USERS},
        {L"HKEY_PERFORMANCE_DATA", HKEY_PERFORMANCE_DATA},
        {L"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
        {L"HKEY_DYN_DATA", HKEY_DYN_DATA},
    };
}

const std::map<std::wstring, HKEY>& RegistryRootNames()
{
    // A local static is initialised once even when several threads arrive together.
    static const std::map<std::wstring, HKEY> table = BuildRegistryRootNames();
    return table;
}

bool FindRegistryRoot(const std::wstring& name, HKEY& root)
{
    const auto& table = RegistryRootNames();
    const auto found = table.find(name);
    // On a miss the caller's root keeps its earlier value.
    if (found == table.end()) {
        return false;
    }
    root = found->second;
    return true;
}

std::wstring GetRootKeyName(HKEY root)
{
    // The map is ordered by name, so finding a handle means walking the entries.
    for (const auto& entry : RegistryRootNames()) {
        if (entry.second == root) {
            return entry.first;
        }
    }
    return L"HKEY_CLASSES_ROOT";
}
