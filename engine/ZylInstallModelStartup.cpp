// Start-up of the model: the log, the single-instance guard, the payload
// appended to the program, the configuration and the hand-over to a newer
// installed engine.
#include "engine/ZylInstallModel.h"

#include "common/FileHelpers.h"
#include "common/GuidHelpers.h"
#include "common/PathHelpers.h"
#include "common/PrivateFolder.h"
#include "common/RunFolders.h"
#include "common/SharedConstants.h"
#include "common/SystemHelpers.h"
#include "common/VersionHelpers.h"
#include "common/ZylInstallCmdParse.h"
#include "common/ZylInstallLog.h"
#include "common/ZylRegKey.h"
#include "common/ZylUIMessageProxy.h"
#include "common/ZylUniqueAppInstance.h"
#include "config/ZylZipUnzipper.h"
#include "engine/InstallExitCode.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdint>

namespace {

const wchar_t kEngineFilePathValue[] = L"FilePath";
const wchar_t kEngineVersionValue[] = L"Version";
const wchar_t kExtractPathOption[] = L"-extractPath";

// Removes a folder this run made, with everything in it.
void RemoveFolderTree(const std::wstring& folder)
{
    std::vector<std::wstring> files;
    FindFilesRecursive(RemoveBackslash(folder), files, L"*.*");
    for (const std::wstring& file : files) {
        SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(file.c_str());
    }
    std::vector<std::wstring> folders = ListDirectoryTree(RemoveBackslash(folder));
    // Deepest folders first.
    std::reverse(folders.begin(), folders.end());
    for (const std::wstring& path : folders) {
        RemoveDirectoryW(path.c_str());
    }
}

// The payload folder as a command-line value: quoted, with its trailing
// backslash doubled so that it does not escape the closing quote.
std::wstring QuotedFolderArgument(const std::wstring& folder)
{
    std::wstring value = AddBackslash(folder);
    return L"\"" + value + L"\\\"";
}

} // namespace

int ZylInstallModel::Init()
{
    std::shared_ptr<ZylInstallLog> log = GetInstallLog();
    log->enabled = true;
    log->Open();

    if (!GetUniqueAppInstance()->Create(SharedConstants::InstallerMutexName)) {
        ZylUIMessageProxy::Instance()->Exit(ExitAlreadyRunning);
    }
    RemoveLeftoversOfEndedRuns();

    const bool isChineseSystem = GetSystemLanguageAbbrev() == L"CHS";
    const PayloadResult payload = ExtractPayload(GetModulePath(), isChineseSystem);
    if (payload == PayloadResult::None) {
        extractPath = ZylInstallCmdParse::Instance()->GetExtractPath();
    }
    ReadConfig(isChineseSystem);
    InitLanguage();
    GetInstallLog()->Info(L"current install version : %s", SharedConstants::EngineVersion);
    // Only a run that works from a payload it extracted whole can hand that
    // payload on; a newer engine started with "-extractPath" never comes
    // here, so it does not hand over again.
    if (payload == PayloadResult::Extracted) {
        HandOverToInstalledEngine();
    }
    return 0;
}

ZylInstallModel::PayloadResult ZylInstallModel::ExtractPayload(const std::wstring& program, bool isChineseSystem)
{
    ZylZipUnzipper payload;
    if (program.empty() || payload.Open(program) != kZipOk) {
        return PayloadResult::None;
    }

    std::uint64_t total = 0;
    ZipEntry entry;
    payload.GetItem(-1, entry);
    const int count = entry.index;
    for (int i = 0; i < count; ++i) {
        if (payload.GetItem(i, entry) == kZipOk) {
            total += entry.uncompressedSize;
        }
    }

    std::shared_ptr<ZylInstallLog> log = GetInstallLog();
    const std::wstring guid = NewGuidString();
    const std::wstring appData = GetCommonAppDataPath();
    if (guid.empty() || appData.empty()) {
        log->Error(L"no folder for the payload");
        return PayloadResult::Failed;
    }
    const std::wstring folder = AddBackslash(appData) + guid + L"\\";

    if (GetDriveFreeBytes(folder) < total) {
        log->Warning(L"not enough disk space to extract the payload into %s", folder.c_str());
        if (!ZylInstallCmdParse::Instance()->IsSilent()) {
            if (isChineseSystem) {
                MessageBoxW(nullptr, L"磁盘空间不足，解压失败", L"错误", MB_OK);
            } else {
                MessageBoxW(nullptr, L"There is not enough disk space to extract", L"Error", MB_OK);
            }
        }
        payload.Close();
        GetUniqueAppInstance()->Release();
        ZylUIMessageProxy::Instance()->Exit(ExitPayloadNoSpace);
    }

    if (!PreparePayloadFolder(folder)) {
        log->Error(L"cannot make the payload folder %s", folder.c_str());
        payload.Close();
        return PayloadResult::Failed;
    }
    const int result = payload.UnzipAll(folder, nullptr);
    payload.Close();
    if (result != kZipOk || !IsDirectory(folder)) {
        // A half-extracted payload would be read as the product's folder.
        log->Error(L"payload extraction failure %d: %s", result, folder.c_str());
        RemoveFolderTree(folder);
        return PayloadResult::Failed;
    }
    extractPath = folder;
    return PayloadResult::Extracted;
}

bool ZylInstallModel::PreparePayloadFolder(const std::wstring& folder)
{
    // Whatever lies in a folder of that name beforehand is not ours to read
    // or run; the folder is made anew, writable only by administrators,
    // and marked as a payload, which Cleanup alone removes.
    if (IsDirectory(folder)) {
        RemoveFolderTree(folder);
    }
    std::vector<std::wstring> left;
    FindFilesRecursive(RemoveBackslash(folder), left, L"*.*");
    return left.empty() && CreatePrivateFolder(folder) && MarkPayloadFolder(folder);
}

void ZylInstallModel::HandOverToInstalledEngine()
{
    std::shared_ptr<ZylInstallLog> log = GetInstallLog();
    std::wstring filePath;
    std::wstring version;
    {
        ZylRegKey key(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS | KEY_WOW64_32KEY);
        if (!key.Open(SharedConstants::EngineKeyPath)) {
            return;
        }
        filePath = key.GetString(kEngineFilePathValue);
        if (filePath.empty()) {
            return;
        }
        log->Info(L"get install fliepath in reg (install info): %s", filePath.c_str());
        version = key.GetString(kEngineVersionValue);
        if (version.empty()) {
            return;
        }
        log->Info(L"get install version in reg (install info): %s", version.c_str());
    }

    const std::wstring program = AddBackslash(filePath) + SharedConstants::InstallerExeFile;
    if (!FileExists(program)) {
        return;
    }
    std::int64_t registered = 0;
    std::int64_t own = 0;
    if (!ParseVersion(version, registered) || !ParseVersion(SharedConstants::EngineVersion, own) ||
        registered <= own) {
        return;
    }

    // The newer engine gets the options we were given (a silent run stays
    // silent) and, last so that it wins, the payload folder.
    std::wstring parameters = ZylInstallCmdParse::Instance()->arguments;
    if (!parameters.empty()) {
        parameters += L' ';
    }
    parameters += std::wstring(kExtractPathOption) + L" " + QuotedFolderArgument(extractPath);

    std::shared_ptr<ZylUniqueAppInstance> guard = GetUniqueAppInstance();
    guard->Release();
    const INT_PTR started = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", program.c_str(), parameters.c_str(), nullptr, SW_SHOW));
    if (started > 32) {
        log->Info(L"handed over to %s %s", program.c_str(), parameters.c_str());
        ZylUIMessageProxy::Instance()->Exit(ExitHandedOver);
    }

    log->Error(L"cannot start the installed engine %s", program.c_str());
    if (!guard->Create(config.ProjectGUID)) {
        // Someone took the product while we let go of it.
        Cleanup();
        ZylUIMessageProxy::Instance()->Exit(ExitAlreadyRunning);
    }
}
