#include "config/InstalledProduct.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <vector>

#include "common/ConfigKeys.h"
#include "common/FileHelpers.h"
#include "common/Handles.h"
#include "common/PathHelpers.h"
#include "common/RestoreCurrentDirectory.h"
#include "common/SharedConstants.h"
#include "common/StringHelpers.h"
#include "common/SystemHelpers.h"
#include "common/VersionHelpers.h"
#include "common/ZylRegKey.h"
#include "config/ZylInstallNode.h"

namespace {

constexpr wchar_t kDBEngineValue[] = L"DBEngine";
constexpr wchar_t kVersionValue[] = L"Version";
constexpr wchar_t kUninstallerBaseName[] = L"Uninstall";
constexpr wchar_t kSilentArgument[] = L" /silent";

// The brackets mark both ends of a name, so searching for "[SQL]" does not match inside "[SQL2]",
// as a search for the bare name would.
std::wstring MakeToken(const std::wstring& name)
{
    return L"[" + name + L"]";
}

// The comparison in one view, or 0 when the key or its "Version" is missing
// or the version cannot be read.
int CompareInView(const std::wstring& keyPath, REGSAM view, std::int64_t packageVersion,
                  std::wstring& installedVersion)
{
    ZylRegKey key(HKEY_LOCAL_MACHINE, KEY_READ | view);
    if (!key.OpenForRead(keyPath) || !key.ValueExists(kVersionValue)) {
        return 0;
    }
    installedVersion = key.GetString(kVersionValue);
    std::int64_t installed = 0;
    // A version that cannot be parsed counts as nothing found, so CompareInstalledVersion goes on
    // with the next view or key. The text is cleared so that it is not taken for a version that
    // was compared.
    if (!ParseVersion(installedVersion, installed)) {
        installedVersion.clear();
        return 0;
    }
    // With a parsed installed value of 5, a package value of 7 gives -1, 5 gives 1 and 3 gives 2.
    // None of these is 0, which the caller relies on to tell an answer from a miss.
    if (installed < packageVersion) {
        return -1;
    }
    return installed == packageVersion ? 1 : 2;
}

} // namespace

std::wstring GetUninstallEntryPath(const std::wstring& productKey)
{
    return SharedConstants::UninstallKeyPath + productKey;
}

std::wstring QuoteUninstallString(const std::wstring& programPath)
{
    return L"\"" + programPath + L"\"";
}

std::wstring GetUninstallProgramPath(const std::wstring& uninstallString)
{
    const std::size_t first = uninstallString.find_first_not_of(L" \t");
    if (first == std::wstring::npos) {
        return std::wstring();
    }
    if (uninstallString[first] == L'"') {
        const std::size_t close = uninstallString.find(L'"', first + 1);
        const std::size_t end = close == std::wstring::npos ? uninstallString.size() : close;
        return uninstallString.substr(first + 1, end - first - 1);
    }
    // This search cannot fail, because the one above already found a character that is not blank.
    // Inner blanks stay, so an unquoted path may contain them.
    const std::size_t last = uninstallString.find_last_not_of(L" \t");
    return uninstallString.substr(first, last - first + 1);
}

int CompareInstalledVersion(const ZylInstallNode& node, std::wstring& installedVersion)
{
    if (node.OldVerKey.empty()) {
        return 0;
    }
    std::int64_t packageVersion = 0;
    // The package's version is parsed before the registry is touched: without it there is nothing
    // to compare with, and installedVersion keeps the caller's text.
    if (!ParseVersion(node.Version, packageVersion)) {
        return 0;
    }
    const bool singleView = node.CheckSingleRegForOldVersion;
    // With CheckSingleRegForOldVersion off both flags are true. With it on, exactly one is: IsX64
    // true gives search32 false and search64 true, IsX64 false the reverse.
    const bool search32 = !(singleView && node.IsX64);
    const bool search64 = !(singleView && !node.IsX64);
    for (const std::wstring& keyPath : SplitSkippingEmpty(node.OldVerKey, L';')) {
        if (search32) {
            if (int result = CompareInView(keyPath, KEY_WOW64_32KEY, packageVersion, installedVersion)) {
                return result;
            }
        }
        if (search64) {
            if (int result = CompareInView(keyPath, KEY_WOW64_64KEY, packageVersion, installedVersion)) {
                return result;
            }
        }
    }
    return 0;
}

// The value is returned without being parsed, so an empty or malformed "Version" also ends the
// search, where CompareInstalledVersion would go on to the next place.
std::wstring ReadVersionFromKeys(const std::wstring& oldVerKey)
{
    for (const std::wstring& keyPath : SplitSkippingEmpty(oldVerKey, L';')) {
        for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
            ZylRegKey key(HKEY_LOCAL_MACHINE, KEY_READ | view);
            if (key.OpenForRead(keyPath) && key.ValueExists(kVersionValue)) {
                return key.GetString(kVersionValue);
            }
        }
    }
    return std::wstring();
}

bool GetUninstallLogPath(const std::wstring& productKey, std::wstring& installPath, std::wstring& logPath)
{
    const std::wstring entryPath = GetUninstallEntryPath(productKey);
    // Without a view flag Windows chooses the view by the bitness of the process, which is the
    // 32-bit view for a 32-bit process.
    ZylRegKey key(HKEY_LOCAL_MACHINE, KEY_READ);
    if (!key.OpenForRead(entryPath) || !key.ValueExists(SharedConstants::ValueUninstallString)) {
        // The same object serves the second attempt, so it is closed and given the 64-bit access
        // rights before it is opened again.
        key.Close();
        key.access = KEY_READ | KEY_WOW64_64KEY;
        if (!key.OpenForRead(entryPath) || !key.ValueExists(SharedConstants::ValueUninstallString)) {
            return false;
        }
    }
    const std::wstring uninstaller =
        GetUninstallProgramPath(key.GetString(SharedConstants::ValueUninstallString));
    installPath = key.GetString(SharedConstants::ValueInstallPath);
    key.Close();

    const std::wstring isuPath = ReplaceExtension(uninstaller, ConfigKeys::IsuExtension);
    const std::wstring bakPath = ReplaceExtension(uninstaller, ConfigKeys::BakExtension);
    const std::wstring xmlPath = ReplaceExtension(uninstaller, ConfigKeys::XmlExtension);
    bool found = true;
    // The INI log falls back to its ".bak" twin by itself.
    if (FileExists(isuPath) || FileExists(bakPath)) {
        logPath = isuPath;
    } else if (FileExists(xmlPath)) {
        logPath = xmlPath;
    } else {
        found = false;
    }
    // An entry whose "UninstallString" is blank yields an empty path here, so the name is tested
    // as well as the file.
    return found && !uninstaller.empty() && FileExists(uninstaller);
}

bool IsDBEngineRecorded(const std::wstring& engineName, const std::wstring& productKey)
{
    // This must name the same view as AddDBEngineRecord; an entry in the other view is a different
    // key and would hide the record.
    ZylRegKey key(HKEY_LOCAL_MACHINE, KEY_READ | KEY_WOW64_32KEY);
    if (!key.OpenForRead(GetUninstallEntryPath(productKey)) || !key.ValueExists(kDBEngineValue)) {
        return false;
    }
    return key.GetString(kDBEngineValue).find(MakeToken(engineName)) != std::wstring::npos;
}

void AddDBEngineRecord(const std::wstring& engineName, const std::wstring& productKey)
{
    ZylRegKey key(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS | KEY_WOW64_32KEY);
    if (!key.Open(GetUninstallEntryPath(productKey), true)) {
        return;
    }
    const std::wstring text = key.ValueExists(kDBEngineValue) ? key.GetString(kDBEngineValue) : std::wstring();
    const std::wstring token = MakeToken(engineName);
    // Tokens are joined without a separator: "[A]" becomes "[A][B]" after B is added, and adding A
    // again leaves the value alone.
    if (text.find(token) == std::wstring::npos) {
        key.SetString(kDBEngineValue, text + token);
    }
}

void CopyUninstallerFiles(const std::wstring& sourceFolder, const std::wstring& productKey,
                          const std::wstring& targetFolder)
{
    const std::wstring source = AddBackslash(sourceFolder);
    const std::wstring target = AddBackslash(targetFolder);
    WIN32_FIND_DATAW entry = {};
    FindHandle find(FindFirstFileW((source + L"*.*").c_str(), &entry));
    if (!find) {
        return;
    }
    do {
        // In a do-while loop "continue" jumps to the condition, so the next directory entry is
        // still fetched.
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            continue;
        }
        const std::wstring name = entry.cFileName;
        if (GetFileBaseName(name) != kUninstallerBaseName) {
            continue;
        }
        // The copy would be named like the product's own log or its twin.
        const std::wstring extension = L"." + GetExtension(name);
        // Compared without regard to case, as Windows file names are, so "Uninstall.ISU" is left
        // out too.
        if (_wcsicmp(extension.c_str(), ConfigKeys::IsuExtension) == 0 ||
            _wcsicmp(extension.c_str(), ConfigKeys::XmlExtension) == 0 ||
            _wcsicmp(extension.c_str(), ConfigKeys::BakExtension) == 0) {
            continue;
        }
        // With the product key "App", "Uninstall.chm" arrives in the target folder as "App.chm".
        CopyFileWithRetry(source + name, target + productKey + L"." + GetExtension(name), false);
    } while (FindNextFileW(find.Get(), &entry));
}

void RunProgram(const std::wstring& file, const std::wstring& parameters, bool show, bool wait, bool silent)
{
    if (file.empty() || !FileExists(file)) {
        return;
    }
    // The file the configuration names, by its full path: a bare name must
    // not be looked for along the search path.
    wchar_t full[MAX_PATH] = {};
    const DWORD length = GetFullPathNameW(file.c_str(), MAX_PATH, full, nullptr);
    if (length == 0 || length >= MAX_PATH) {
        return;
    }
    const std::wstring program = full;
    const std::wstring arguments = silent ? parameters + kSilentArgument : parameters;
    const int showCmd = show ? SW_SHOW : SW_HIDE;
    RestoreCurrentDirectory restore;
    SetCurrentDirectoryW(GetDirectoryPart(program).c_str());
    if (wait) {
        RunAndWait(program, arguments, showCmd);
    } else {
        ShellExecuteW(nullptr, nullptr, program.c_str(), arguments.c_str(), GetDirectoryPart(program).c_str(),
                      showCmd);
    }
}
