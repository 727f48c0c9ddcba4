// One component of the install run: its record, the programs run before
// the version check, the decision about an installed version, the
// installation and the usage records.
#include "engine/ZylInstallModel.h"

#include "common/PathHelpers.h"
#include "common/SharedConstants.h"
#include "common/StringHelpers.h"
#include "common/ZylInstallCmdParse.h"
#include "common/ZylInstallLog.h"
#include "common/ZylInstallProgress.h"
#include "common/ZylUIMessageProxy.h"
#include "config/ComponentRecord.h"
#include "config/InstalledProduct.h"
#include "config/ZylUninstallLog.h"
#include "config/ZylUninstallLogFactory.h"
#include "engine/InstallMessages.h"
#include "engine/NodeUsageRecords.h"
#include "engine/UninstallRecords.h"
#include "engine/VersionDecision.h"
#include "engine/ZylComponentInstaller.h"
#include "engine/UninstallParam.h"
#include "engine/ZylUnInstallProxy.h"

#include <algorithm>

namespace {

bool IsSilent()
{
    return ZylInstallCmdParse::Instance()->IsSilent();
}

// The log lookup in InstallNode and the removal in UninstallComponent both build the identity
// here, so they address the same entry.
std::wstring NodeIdent(const ZylInstallNode& node)
{
    return MakeRealIdent(node.TreePath, node.Visible, node.SharedComponent, node.Needed);
}

} // namespace

ComponentRecord ZylInstallModel::BuildComponentRecord(const ZylInstallNode& node, const std::wstring& folder) const
{
    // The node's own data comes first; the settings and state shared by the whole run are then
    // laid over it.
    ComponentRecord record = MakeComponentRecord(node);
    record.PackageFolder = folder;
    // A non-empty folder counts as owned by the component; an empty one means that there is no
    // package folder to own.
    record.PackageFolderOwned = !folder.empty();
    record.ProjectGroup = config.ProjectGroup;
    record.ProjectName = config.ProjectName;
    record.ProjectGUID = config.ProjectGUID;
    record.ProgressStep = progressStep;
    record.DriverPath = config.DriverPath;
    record.ConfigFolder = config.ConfigFolder;
    record.InstallPath = installPath;
    record.IniUTF8 = config.IniUTF8;
    // Taken before this node's own caption is added, so it lists only components installed
    // earlier: after "A" and "B" the third record gets "A?B?".
    record.InstalledCaptions = installedCaptions;
    return record;
}

void ZylInstallModel::InstallNode(ZylInstallNode& node, const std::wstring& folder)
{
    std::shared_ptr<ZylInstallLog> log = GetInstallLog();
    const bool silent = IsSilent();
    if (node.AppPath.empty() && node.Description.empty()) {
        if (!silent) {
            ZylUIMessageProxy::Instance()->ShowInfo(InstallMessage::NodeConfigError, {});
        }
        log->Warning(L"NodeConfigError");
        return;
    }

    ZylComponentInstaller installer(BuildComponentRecord(node, folder));
    if (!installer.shellExecuteByXml(ExecuteKind::BeforeCheckVersion)) {
        log->Info(L"%s", SharedConstants::ExecuteReturnInfoPrefix);
        return;
    }
    log->Info(L"Before Version Check");

    std::wstring oldVersion;
    VersionCheck check;
    if (config.InstallPathFixed) {
        check.result = CompareInstalledVersion(node, oldVersion);
    }
    check.silent = silent;
    check.forceUninstall = node.ForceUninstall;
    check.versionSilent = node.VersionSilent;
    check.codes = node.VerCompParams;
    const std::vector<std::wstring>& overwrite = ZylInstallCmdParse::Instance()->overwriteList;
    check.overwrite = std::find(overwrite.begin(), overwrite.end(), node.Caption) != overwrite.end();
    const VersionAction action = DecideVersionAction(check, [&](UIMessageId message) {
        return ZylUIMessageProxy::Instance()->ShowConfirm(message, {node.Caption});
    });

    if (action == VersionAction::Skip) {
        ZylInstallProgress::Instance()->SkipComponent(node.PackagePath);
        log->Info(L"Skip Install %s:", node.Caption.c_str());
        return;
    }
    const bool removed = action == VersionAction::RemoveThenInstall;
    // The install folder an earlier run made stays recorded as the product's.
    const std::wstring madeEarlier = removed ? RecordedInstallFolder(node) : std::wstring();
    if (removed) {
        UninstallComponent(node, oldVersion);
    }

    LoggedVersion logged;
    if (!removed) {
        installer.oldVersionValue = oldVersion;
        logged = ReadLoggedVersion(node, ProductLogPath(), config.IniUTF8);
        if (logged.Version.empty()) {
            logged.Version = oldVersion;
        }
    }

    // What a rollback may take back: only an entry this run makes afresh,
    // never one that another installation left.
    bool afresh = true;
    if (ZylUninstallLog* entries = ZylUninstallLogFactory::Instance().GetLog(node.LogPath, config.IniUTF8)) {
        bool isX64 = node.IsX64;
        const std::wstring name = entries->FindEntry(NodeIdent(node), node.CompAlias, isX64);
        const std::vector<std::wstring> names = entries->GetEntries();
        afresh = std::find(names.begin(), names.end(), name) == names.end();
    }

    // Before it starts: a run that ends inside it takes it back too.
    if (afresh) {
        installedThisRun.push_back(&node);
    }
    // The install folder the product made is recorded once, by the first
    // component of the product's own log.
    if (!installFolderRecorded && !node.SharedComponent) {
        installer.SetMadeInstallFolder(madeInstallFolder.empty() ? madeEarlier : madeInstallFolder);
        installFolderRecorded = true;
    }
    const bool ok = installer.DoInstall(extraShortcuts);
    if (ok) {
        installedCaptions += node.Caption + L"?";
    }
    rebootNeeded = rebootNeeded || node.RebootComputer;
    if (!removed && !node.SharedComponent) {
        WriteReplacedVersionRecord(node, logged);
    }
    WriteNodeInstallRecord(node);
}

std::wstring ZylInstallModel::RecordedInstallFolder(const ZylInstallNode& node)
{
    ZylUninstallLog* entries = ZylUninstallLogFactory::Instance().GetLog(node.LogPath, config.IniUTF8);
    if (!entries || node.SharedComponent) {
        return std::wstring();
    }
    bool isX64 = node.IsX64;
    const std::wstring entry = entries->FindEntry(NodeIdent(node), node.CompAlias, isX64);
    const std::wstring path = RemoveBackslash(installPath);
    for (const std::wstring& line : entry.empty() ? std::vector<std::wstring>() : entries->GetEntryLines(entry)) {
        const std::size_t equals = line.find(L'=');
        const std::wstring folder = UnescapeRecordData(line.substr(0, equals));
        const bool made =
            equals != std::wstring::npos && EqualsIgnoringCase(line.substr(equals + 1), UninstallRecordKind::CreateFolder);
        if (made && folder.size() <= path.size() && EqualsIgnoringCase(folder, path.substr(0, folder.size())) &&
            (folder.size() == path.size() || path[folder.size()] == L'\\')) {
            return folder;
        }
    }
    return std::wstring();
}

void ZylInstallModel::UninstallComponent(const ZylInstallNode& node, const std::wstring& oldVersion, bool withOthers)
{
    UninstallParam param;
    param.ident = NodeIdent(node);
    param.logPath = node.LogPath;
    // An empty list keeps the removal to this component alone.
    param.otherUninstall = withOthers ? node.OtherUnInstall : std::wstring();
    param.productKey = config.ProjectGUID;
    param.oldVersionValue = oldVersion;
    param.compAlias = node.CompAlias;
    param.silent = IsSilent();
    param.utf8 = config.IniUTF8;
    ZylUnInstallProxy proxy(param);
    proxy.Uninstall(nullptr);
}
