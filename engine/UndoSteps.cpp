/*
 * Removes registry values, drops shared-DLL entries while gathering the files behind them, and
 * builds the command for a recorded uninstall program. For many files the caller opens the
 * SharedDLLs key once with OpenSharedDlls and passes it to the functions that take a key; the
 * overload with only a path does both for a single file.
 */
#include "engine/UndoSteps.h"

#include "common/PathHelpers.h"
#include "common/SharedConstants.h"
#include "common/SystemHelpers.h"
#include "common/ZylRegKey.h"

#include <windows.h>

#include <cwchar>

void DeleteRegValue(ZylRegKey& key, const std::wstring& keyPath, const std::wstring& valueName)
{
    if (ZylRegKey::NormalizePath(keyPath).empty() || !key.Open(keyPath, false)) {
        return;
    }
    RegDeleteValueW(key.key, valueName.c_str());
    key.Close();
}

bool OpenSharedDlls(ZylRegKey& sharedDlls)
{
    return sharedDlls.Open(std::wstring(SharedConstants::CurrentVersionKeyPath) + L"\\" +
                               SharedConstants::SharedDllsKeyName,
                           false);
}

void RemoveSharedDllValue(ZylRegKey& sharedDlls, const std::wstring& path)
{
    if (!path.empty() && sharedDlls.ValueExists(path)) {
        RegDeleteValueW(sharedDlls.key, path.c_str());
    }
}

void RemoveSharedDllValue(const std::wstring& path)
{
    if (path.empty()) {
        return;
    }
    ZylRegKey key(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS);
    if (OpenSharedDlls(key)) {
        RemoveSharedDllValue(key, path);
    }
}

void RemoveSharedDllAndCollect(ZylRegKey& sharedDlls, const std::wstring& path, std::vector<std::wstring>& files)
{
    RemoveSharedDllValue(sharedDlls, path);
    // The file is collected even when it had no SharedDLLs value, since the two tests are
    // independent.
    if (!path.empty() && FileExists(path)) {
        files.push_back(path);
    }
}

RemovalCommand MakeRemovalCommand(const std::wstring& program, const std::wstring& parameters, bool show)
{
    if (_wcsicmp(GetExtension(program).c_str(), L"msi") != 0) {
        return {program, parameters};
    }
    // For "C:\a.msi" without a window this gives /x "C:\a.msi" /qn; the recorded parameters are
    // not passed on.
    return {GetSystemPath() + L"msiexec.exe", L"/x \"" + program + L"\"" + (show ? L" /qb" : L" /qn")};
}
