#include "engine/UndoSteps.h"

#include "common/PathHelpers.h"
#include "common/SharedConstants.h"
#include "common/SystemHelpers.h"
#include "common/ZylInstallLog.h"
#include "common/ZylRegKey.h"
#include "engine/UninstallEntryValues.h"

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

namespace {

bool IsDeviceName(const std::wstring& name)
{
    std::wstring base = name.substr(0, name.find(L'.'));
    while (!base.empty() && (base.back() == L' ' || base.back() == L'.')) {
        base.pop_back();
    }
    for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$", L"CLOCK$"}) {
        if (_wcsicmp(base.c_str(), device) == 0) {
            return true;
        }
    }
    return base.size() == 4 && (_wcsnicmp(base.c_str(), L"COM", 3) == 0 || _wcsnicmp(base.c_str(), L"LPT", 3) == 0) &&
           base[3] >= L'0' && base[3] <= L'9';
}

} // namespace

std::wstring RecordPathRefusal(const std::wstring& path)
{
    const bool letter = path.size() >= 3 && ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'));
    if (!letter || path[1] != L':' || path[2] != L'\\') {
        return L"not a full local path";
    }
    const std::wstring rest = RemoveBackslash(path.substr(3));
    if (rest.empty()) {
        return L"a root";
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = rest.find(L'\\', start);
        const std::wstring part = rest.substr(start, end == std::wstring::npos ? end : end - start);
        // A doubled separator, as a folder variable followed by "\" makes
        // it, names the same path.
        if (part.empty() && end != std::wstring::npos) {
            start = end + 1;
            continue;
        }
        if (part == L"." || part == L"..") {
            return L"a \".\" or \"..\" part";
        }
        if (!IsPlainFileName(part)) {
            return L"a part that no file name can be";
        }
        if (IsDeviceName(part)) {
            return L"a device name";
        }
        if (end == std::wstring::npos) {
            return {};
        }
        start = end + 1;
    }
}

std::wstring RecordLinkRefusal(const std::wstring& path)
{
    const std::wstring refusal = RecordPathRefusal(path);
    if (!refusal.empty()) {
        return refusal;
    }
    return _wcsicmp(GetExtension(path).c_str(), L"lnk") == 0 ? std::wstring() : L"not a shortcut";
}

std::wstring RecordKeyRefusal(const std::wstring& keyPath)
{
    const std::wstring key = ZylRegKey::NormalizePath(keyPath);
    if (key.empty()) {
        return L"a registry root";
    }
    const std::wstring uninstall = RemoveBackslash(SharedConstants::UninstallKeyPath);
    const std::wstring wow = L"Software\\Wow6432Node" + uninstall.substr(std::wstring(L"Software").size());
    if (_wcsicmp(key.c_str(), uninstall.c_str()) == 0 || _wcsicmp(key.c_str(), wow.c_str()) == 0) {
        return L"the list of Uninstall entries";
    }
    return {};
}

void LogRefusedRecord(const std::wstring& kind, const std::wstring& data, const std::wstring& reason)
{
    GetInstallLog()->WriteWarning(L"record skipped, " + reason + L": " + kind + L" " + data);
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
