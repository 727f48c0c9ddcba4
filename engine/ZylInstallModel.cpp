#include "engine/ZylInstallModel.h"

#include "common/FileHelpers.h"
#include "common/LanguageCodes.h"
#include "common/PathHelpers.h"
#include "common/RunFolders.h"
#include "common/SystemHelpers.h"
#include "common/ZylInstallCmdParse.h"
#include "common/ZylInstallLog.h"
#include "common/ZylRegKey.h"
#include "common/ZylUIMessageProxy.h"
#include "common/ZylUniqueAppInstance.h"
#include "config/ZylInstallConfigReader.h"
#include "engine/InstallExitCode.h"
#include "engine/UninstallEntryValues.h"

#include <windows.h>

#include <cstdlib>
#include <cwctype>

namespace {

const wchar_t kLanguageKey[] = L"VelmInstallLanguage";
const wchar_t kPayloadFilesFolder[] = L"Files";
const wchar_t kPayloadDriverFolder[] = L"Driver";

ZylInstallModel* processModel = nullptr;

void DestroyProcessModel()
{
    delete processModel;
    processModel = nullptr;
}

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in either case.
bool IsBracedGuid(const std::wstring& text)
{
    if (text.size() != 38 || text.front() != L'{' || text.back() != L'}') {
        return false;
    }
    for (std::size_t i = 1; i < 37; ++i) {
        // Positions count the opening brace as 0, so the groups of 8, 4, 4, 4 and 12 digits put
        // the dashes at 9, 14, 19 and 24.
        const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        if (dash ? text[i] != L'-' : !std::iswxdigit(text[i])) {
            return false;
        }
    }
    return true;
}

// The folder that self-extraction creates, and a newer installer is handed:
// a GUID-named folder directly below the common application-data folder.
bool IsPayloadFolder(const std::wstring& folder)
{
    const std::wstring appData = RemoveBackslash(GetCommonAppDataPath());
    // Without the test for an empty path, a failed lookup of the application-data folder would
    // match any folder whose parent path is empty too. The comparison ignores case, as Windows
    // paths do.
    return !appData.empty() && IsBracedGuid(GetFileNamePart(folder)) &&
           CompareStringOrdinal(GetParentPath(folder).c_str(), -1, appData.c_str(), -1, TRUE) == CSTR_EQUAL;
}

} // namespace

IInstallModel* GetInstallModel()
{
    if (!processModel) {
        processModel = new ZylInstallModel();
        // Registered only when the model is created, so the handler runs once at exit.
        std::atexit(DestroyProcessModel);
    }
    return processModel;
}

ZylInstallModel::~ZylInstallModel()
{
    // The model owns its nodes through raw pointers; installedThisRun points to the same nodes and
    // must not delete them.
    for (ZylInstallNode* node : nodes) {
        delete node;
    }
}

void ZylInstallModel::SetUIController(IUIController* controller)
{
    ZylUIMessageProxy::Instance()->SetController(controller);
}

void ZylInstallModel::Cleanup(int exitCode)
{
    RemoveCheckedFolder();
    const bool running = state == InstallState::Extracting || state == InstallState::Installing;
    if (running && !rolledBack && !registered) {
        GetInstallLog()->Warning(L"the installation ended with exit code %d before it was finished: rolling back",
                                 exitCode);
        rollbackDecided = true;
        RollBack();
        GetInstallLog()->Warning(L"the installation was rolled back");
    }
    DeleteTempFileAfterInstall();
    // A run that ends without installing leaves no information folder of
    // its own making: an empty one goes, with the folders made for it.
    if (!madeInfoFolder.empty() && !infoFolder.empty()) {
        RemoveEmptyDirectoryChain(infoFolder, madeInfoFolder);
    }
    if (extractPath.empty()) {
        return;
    }
    const std::wstring folder = RemoveBackslash(CanonicalizePath(extractPath));
    // Only a payload a run extracted carries the mark: a folder given by
    // "-extractPath" that is anything else is read, never deleted.
    if (folder.empty() || !IsPayloadFolder(folder) || !HasRunMark(folder)) {
        GetInstallLog()->Info(L"Cleanup keeps %ls: not an extracted payload folder", extractPath.c_str());
        return;
    }
    std::vector<std::wstring> files;
    FindFilesRecursive(folder, files, L"*.*");
    for (const std::wstring& file : files) {
        DeleteFileW(file.c_str());
    }
    const std::wstring root = AddBackslash(folder);
    RemoveDirectoryW((root + kPayloadFilesFolder).c_str());
    RemoveDirectoryW((root + kPayloadDriverFolder).c_str());
    // The folder cannot go while it is the current one.
    SetCurrentDirectoryW(GetModuleDirectory().c_str());
    RemoveDirectoryW(folder.c_str());
}

void ZylInstallModel::ReadConfig(bool isChineseSystem)
{
    const std::wstring folder = extractPath.empty() ? GetModuleDirectory() : AddBackslash(extractPath);
    std::shared_ptr<ZylInstallLog> log = GetInstallLog();
    if (!ReadConfigFiles(folder, config)) {
        log->Error(L"read config failure: %ls", folder.c_str());
        FailConfig(isChineseSystem);
    }
    // The product GUID names the product mutex, the information folder and
    // the registry entry: without it there is no product to install.
    if (config.ProjectGUID.empty()) {
        log->Error(L"read config failure: no ProjectGUID in %ls", folder.c_str());
        FailConfig(isChineseSystem);
    }
    // The uninstaller accepts only such a key: a product installed under
    // another could never be removed.
    if (!IsValidProductKey(config.ProjectGUID)) {
        log->Error(L"read config failure: ProjectGUID \"%ls\" is not one plain name of at most 128 characters",
                   config.ProjectGUID.c_str());
        FailConfig(isChineseSystem);
    }

    std::shared_ptr<ZylUniqueAppInstance> guard = GetUniqueAppInstance();
    guard->Release();
    if (!guard->Create(config.ProjectGUID)) {
        Cleanup();
        ZylUIMessageProxy::Instance()->Exit(ExitAlreadyRunning);
    }

    log->enabled = config.Debug;
    if (log->enabled) {
        log->Open();
    }
}

void ZylInstallModel::FailConfig(bool isChineseSystem)
{
    if (!ZylInstallCmdParse::Instance()->IsSilent()) {
        if (isChineseSystem) {
            MessageBoxW(nullptr, L"初始化失败", L"错误", MB_OK);
        } else {
            MessageBoxW(nullptr, L"init Failure", L"error", MB_OK);
        }
    }
    // Exit does not return, so the clean-up has to come first.
    Cleanup();
    ZylUIMessageProxy::Instance()->Exit(ExitConfigFailed);
}

bool ZylInstallModel::ReadConfigFiles(const std::wstring& folder, InstallConfig& target)
{
    std::shared_ptr<ZylInstallConfigReader> reader = CreateConfigReader(folder);
    if (!reader || !reader->ReadInstallConfig(target)) {
        return false;
    }
    // Set after the configuration is read, so a silent run overrides whatever the file says.
    if (ZylInstallCmdParse::Instance()->IsSilent()) {
        target.DefaultApply = true;
    }
    return reader->ReadFileList(target.PackageFiles);
}

void ZylInstallModel::InitLanguage()
{
    if (!config.IsInter) {
        return;
    }
    const std::wstring wanted = config.Language.empty() ? GetSystemLanguageAbbrev() : config.Language;
    // An unknown code (compared case-sensitively) falls back to "CHS".
    config.LanguageIndex = LanguageCodes::IndexOf(wanted);
    // Records the table's code rather than the wanted text, so an unknown language is stored as
    // "CHS".
    SaveLanguage(LanguageCodes::Codes[config.LanguageIndex]);
}

void ZylInstallModel::SaveLanguage(const std::wstring& code)
{
    ZylRegKey key(HKEY_CLASSES_ROOT, KEY_ALL_ACCESS);
    if (key.Open(kLanguageKey, true)) {
        key.SetString(config.ProjectGUID, code);
    }
}

PathVariableContext ZylInstallModel::MakePathContext() const
{
    // A snapshot: a path set later through SetInstallPath does not reach a context made before.
    PathVariableContext context;
    context.x64 = config.IsX64;
    context.appDir = installPath;
    context.installPath = installPath;
    context.projectName = config.ProjectName;
    context.projectGroup = config.ProjectGroup;
    return context;
}
