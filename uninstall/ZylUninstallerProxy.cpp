#include "uninstall/ZylUninstallerProxy.h"

#include "common/ZylCommonWorker.h"
#include "common/ZylInstallLog.h"
#include "config/InstalledProduct.h"
#include "config/ZylUninstallLog.h"
#include "engine/UninstallRecords.h"
#include "uninstall/ZylUninstallDeleteFileWorker.h"
#include "uninstall/ZylUninstallDeletePathWorker.h"
#include "uninstall/ZylUninstallDoExecuteWorker.h"
#include "uninstall/ZylUninstallProgress.h"

void ZylUninstallerProxy::ReleaseSharedComponent()
{
    GetInstallLog()->WriteInfo(L"shared component kept for another product: " + param.ident);
    RemoveSharedComponent(param.productKey, param.ident);
}

std::wstring ZylUninstallerProxy::GetRealIdent(const std::wstring& ident, const std::wstring& aliasCaption)
{
    if (log->IsXmlFormat())
        return ZylUnInstallProxy::GetRealIdent(ident, aliasCaption);
    // Cleared first, so an empty ident or one without an alias line leaves the flag false.
    isX64 = false;
    if (ident.empty())
        return ident;
    // The tree path: the ident before the ">" that ends it.
    const std::size_t last = ident.rfind(L'>');
    // For "A>B>" the path is "A>B"; the log is asked for that key first, then for "A>B>".
    const std::wstring path = last == std::wstring::npos ? ident : ident.substr(0, last);
    std::wstring value = log->GetValue(ident, path, std::wstring());
    if (value.empty())
        value = log->GetValue(ident, path + L">", std::wstring());
    isX64 = value.find(GetX64Marker()) != std::wstring::npos;
    return ident;
}

void ZylUninstallerProxy::BeforeUndo(const std::wstring& entry, std::vector<std::wstring>& lines)
{
    // A version in the entry wins, and the lines then keep their OldVerKey record.
    const std::wstring version = log->GetValue(entry, UninstallLogValue::Version, std::wstring());
    if (!version.empty()) {
        param.oldVersionValue = version;
        return;
    }
    ReadOldVersionFromLog(lines);
}

void ZylUninstallerProxy::ReadOldVersionFromLog(std::vector<std::wstring>& lines)
{
    // Runs backwards so the last record wins. The test comes before the decrement: three lines
    // give 2, 1, 0, and an empty vector is skipped without wrapping.
    for (std::size_t i = lines.size(); i-- > 0;) {
        std::wstring data;
        std::wstring kind;
        if (SplitRecordLine(lines[i], data, kind) && EqualsIgnoringCase(kind, UninstallRecordKind::OldVerKey)) {
            param.oldVersionValue = ReadVersionFromKeys(data);
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

void ZylUninstallerProxy::OnRecordHandled()
{
    ZylUninstallProgress::Instance()->Step();
}

void ZylUninstallerProxy::RunWaitedProgram(const std::wstring& program, const std::wstring& parameters,
                                           int showCommand)
{
    // The worker is a local here and in the two methods below, so RunWorker must be finished with
    // it before returning.
    ZylUninstallDoExecuteWorker worker(program, parameters, showCommand);
    RunWorker(worker);
}

void ZylUninstallerProxy::RunDeleteFiles(const std::vector<std::wstring>& files,
                                         const std::vector<std::wstring>& made)
{
    ZylUninstallDeleteFileWorker worker(files, made);
    RunWorker(worker);
}

void ZylUninstallerProxy::RunDeletePaths(const std::vector<std::wstring>& folders,
                                         const std::vector<std::wstring>& made)
{
    ZylUninstallDeletePathWorker worker(folders, made);
    RunWorker(worker);
}
