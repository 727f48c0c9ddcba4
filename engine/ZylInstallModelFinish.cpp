// Finishing a successful installation: the uninstaller and its skin beside
// the product's logs, the Uninstall registry entry, the uninstall shortcut,
// the program after installing, the deferred shortcuts and the reboot.
#include "engine/ZylInstallModel.h"

#include "common/BackgroundCalls.h"
#include "common/ConfigKeys.h"
#include "common/FileHelpers.h"
#include "common/Handles.h"
#include "common/PathHelpers.h"
#include "common/SharedConstants.h"
#include "common/SystemHelpers.h"
#include "common/ZylInstallCmdParse.h"
#include "common/ZylInstallLog.h"
#include "common/ZylRegKey.h"
#include "common/ZylUIMessageProxy.h"
#include "config/InstalledProduct.h"
#include "config/ZylPackageXmlCache.h"
#include "engine/DesktopShortcut.h"
#include "engine/InstallExitCode.h"
#include "engine/InstallMessages.h"
#include "engine/UninstallRegistryKey.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

namespace {

const wchar_t kUninstallLinkPattern[] = L"%STARTMENUPROGRAMS%\\%PROJECTGROUP%\\";
const wchar_t kLinkExtension[] = L".lnk";

// The reason recorded with the reboot: other, reconfiguration.
constexpr DWORD kRebootReason = SHTDN_REASON_MAJOR_OTHER | SHTDN_REASON_MINOR_RECONFIG;

// Copies over a target that may be read-only from an earlier installation.
bool Deploy(const std::wstring& source, const std::wstring& target)
{
    if (FileExists(target)) {
        SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    return CopyFileWithRetry(source, target, true);
}

// Deletes the shortcut that the entry's "LinkFile" names.
void DeleteRecordedLink(const ZylRegKey& key)
{
    const std::wstring link = key.GetString(SharedConstants::ValueLinkFile);
    if (!link.empty()) {
        DeleteFileW(link.c_str());
    }
}

// A reboot needs the shutdown privilege in our token.
bool EnableShutdownPrivilege()
{
    HANDLE raw = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &raw)) {
        return false;
    }
    // Owns the token from here on, so each return below closes it.
    UniqueHandle token(raw);
    TOKEN_PRIVILEGES privileges = {};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (!LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid)) {
        return false;
    }
    // AdjustTokenPrivileges succeeds even when the account does not hold the privilege; only the
    // last error tells, so it is read directly after the call.
    return AdjustTokenPrivileges(token.Get(), FALSE, &privileges, 0, nullptr, nullptr) &&
           GetLastError() == ERROR_SUCCESS;
}

} // namespace

std::wstring GetSkinArchiveName(const InstallConfig& config)
{
    // An empty name would make the information folder itself the target,
    // and one with a path would leave the folder the uninstaller reads.
    const std::wstring& name = config.Res;
    if (name.empty() || name.find_first_of(L"\\/:") != std::wstring::npos || name == L"." || name == L"..") {
        return SharedConstants::DefaultSkinArchive;
    }
    return name;
}

void ZylInstallModel::Finish()
{
    const std::wstring source = extractPath.empty() ? GetModuleDirectory() : AddBackslash(extractPath);
    WriteUninstallInfo(source, installPath);
    registered = true;
    RunAfterInstall(config);
    if (createExtraShortcuts) {
        CreateExtraShortcuts();
    }

    if (!ZylInstallCmdParse::Instance()->IsSilent()) {
        if (!config.Update.empty()) {
            // A name without a folder is the product's own program beside
            // its configuration, never one along the search path.
            const std::wstring update = PathIsRelativeW(config.Update.c_str()) ? source + config.Update : config.Update;
            ShellExecuteW(nullptr, nullptr, update.c_str(), nullptr, GetDirectoryPart(update).c_str(), SW_SHOW);
        }
        if (rebootNeeded && ZylUIMessageProxy::Instance()->ShowConfirm(InstallMessage::RebootQuestion) == 1) {
            if (!EnableShutdownPrivilege()) {
                GetInstallLog()->Error(L"no shutdown privilege");
            }
            if (!ExitWindowsEx(EWX_REBOOT, kRebootReason)) {
                GetInstallLog()->Error(L"reboot request failure");
            }
            rebootNeeded = false;
            ZylUIMessageProxy::Instance()->Exit(ExitNormal);
        }
    }

    RunInBackground([] { SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr); });
    state = InstallState::Finished;
}

void ZylInstallModel::WriteUninstallInfo(const std::wstring& sourceFolder, const std::wstring& targetPath)
{
    const std::wstring uninstaller = infoFolder + config.ProjectGUID + L".exe";
    // The skin the windows were drawn from, under the same name.
    const std::wstring skin = GetSkinArchiveName(config);
    // An entry naming a missing uninstaller would be a product no one can
    // remove: without the uninstaller there is no entry, and the run fails.
    if (!Deploy(sourceFolder + SharedConstants::UninstallerPackageFile, uninstaller) || !FileExists(uninstaller) ||
        !Deploy(sourceFolder + skin, infoFolder + skin)) {
        FailFinish(uninstaller, infoFolder + skin);
    }

    PathVariableContext context;
    context.x64 = config.IsX64;
    context.projectName = config.ProjectName;
    context.projectGroup = config.ProjectGroup;
    const std::wstring link = ExpandPathVariables(kUninstallLinkPattern + config.UninsCaption + kLinkExtension, context);

    if (config.IsInter) {
        CopyUninstallerFiles(sourceFolder, config.ProjectGUID, infoFolder);
    }

    const std::wstring entryPath = GetUninstallEntryPath(config.ProjectGUID);
    // An older installer may have left the entry in the 64-bit view. On
    // 32-bit Windows there is one view only, and its entry is ours.
    if (Is64BitWindows()) {
        ZylRegKey wide(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS | KEY_WOW64_64KEY);
        if (wide.Open(entryPath)) {
            DeleteRecordedLink(wide);
            wide.Close();
        }
        if (wide.KeyExists(entryPath)) {
            wide.DeleteKey(entryPath);
        }
    }

    {
        ZylRegKey key(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS);
        if (key.Open(entryPath, true)) {
            DeleteRecordedLink(key);
            UninstallRegistryKey entry;
            entry.DisplayName = config.ProjectName;
            entry.UninstallerPath = uninstaller;
            entry.LinkFile = link;
            entry.UninsCaption = config.UninsCaption;
            entry.InstallPath = targetPath;
            entry.IsInter = config.IsInter;
            entry.Res = skin;
            entry.IniUTF8 = config.IniUTF8;
            entry.NeedSpace = needSpace;
            entry.DisplayVersion = config.DisplayVersion;
            entry.Pictures = config.Pictures;
            entry.Write(key);
        } else {
            GetInstallLog()->Error(L"cannot write the Uninstall entry %s", entryPath.c_str());
            FailFinish(uninstaller, infoFolder + skin);
        }
    }

    // Nothing in the run reads the shortcut, and saving it costs over ten
    // milliseconds under Wine (its menu helper is started): it is made while
    // the pages close, and the process waits for it on its way out.
    RunInBackground([uninstaller, link, folder = infoFolder, name = config.ProjectName] {
        CreateLink(uninstaller, link, uninstaller, L"", folder, name);
    });
}

void ZylInstallModel::FailFinish(const std::wstring& uninstaller, const std::wstring& skin)
{
    // Without its uninstaller and its entry the product could never be
    // removed: the run is taken back instead (on the way out).
    GetInstallLog()->WriteError(L"the uninstaller cannot be deployed into " + infoFolder);
    if (!config.InstallPathFixed) {
        DeleteFileW(uninstaller.c_str());
        DeleteFileW(skin.c_str());
    }
    if (!ZylInstallCmdParse::Instance()->IsSilent()) {
        ZylUIMessageProxy::Instance()->ShowInfo(InstallMessage::FolderNotCreated, {infoFolder});
    }
    ZylUIMessageProxy::Instance()->Exit(ExitUninstallerFailed);
}

void ZylInstallModel::RunAfterInstall(const InstallConfig& settings)
{
    // The context comes from the model's own config and installPath, whatever settings are passed;
    // Finish passes that same config. File name and parameters are expanded separately with it.
    const PathVariableContext context = MakePathContext();
    RunProgram(ExpandPathVariables(settings.RunAfterInstall.FileName, context),
               ExpandPathVariables(settings.RunAfterInstall.Params, context), settings.RunAfterInstall.ShowWindow,
               settings.RunAfterInstall.Wait, ZylInstallCmdParse::Instance()->IsSilent());
}

bool ZylInstallModel::DefinesDesktopShortcut()
{
    for (const ZylInstallNode* node : nodes) {
        if (node->PackagePath.empty() || node->IncludeShortCut.empty())
            continue;
        CMarkup* xml = ZylInstallXmlCenter::Instance()->GetXml(node->PackagePath, config.ConfigFolder);
        if (xml && ::DefinesDesktopShortcut(*xml, node->IncludeShortCut))
            return true;
    }
    return false;
}

void ZylInstallModel::CreateExtraShortcuts()
{
    // DoInstall collected these while the components were installed; they are created only now,
    // when the user's choice is known, and in the order collected.
    for (const ExtraShortcut& shortcut : extraShortcuts) {
        CreateLink(shortcut.target, shortcut.linkPath, shortcut.iconFile, shortcut.arguments, shortcut.workingDir,
                   L"");
    }
}
