// The install run: the packages extracted into a folder of the run's own in
// the temporary folder, the program run before installing, the component
// loop, the clean-up and the rollback of a cancelled run.
#include "engine/ZylInstallModel.h"

#include "common/BackgroundCalls.h"
#include "common/FileHelpers.h"
#include "common/GuidHelpers.h"
#include "common/PathHelpers.h"
#include "common/PrivateFolder.h"
#include "common/RunFolders.h"
#include "common/SharedConstants.h"
#include "common/SystemHelpers.h"
#include "common/ZylCommonWorker.h"
#include "common/ZylInstallCmdParse.h"
#include "common/ZylInstallLog.h"
#include "common/ZylInstallProgress.h"
#include "common/ZylUIMessageProxy.h"
#include "config/InstalledProduct.h"
#include "engine/InstallExitCode.h"
#include "engine/InstallMessages.h"
#include "engine/WorkerJobs.h"
#include "engine/ZylInstallDeletePathWorker.h"
#include "engine/ZylInstallUnZipWorker.h"

#include <windows.h>

#include <set>
#include <vector>

namespace {

// Text numbers of the progress page's status and percent lines.
constexpr int kExtractingText = 34;
constexpr int kExtractingPercentText = 33;
constexpr int kInstallingText = 32;
constexpr int kInstallingPercentText = 35;

// Progress units: one per extracted file, ten per MiB of a packed archive,
// ten for each component's finishing step.
constexpr std::uint32_t kUnitsPerArchiveMiB = 10;
constexpr int kUnitsPerComponent = 10;

bool IsSilent()
{
    return ZylInstallCmdParse::Instance()->IsSilent();
}

// The low 32 bits of the file's size, as the progress weights take it.
std::uint32_t LowFileSize(const std::wstring& path)
{
    return static_cast<std::uint32_t>(GetFileLength(path));
}

} // namespace

bool ZylInstallModel::Install()
{
    std::shared_ptr<ZylInstallProgress> progress = ZylInstallProgress::Instance();
    std::shared_ptr<ZylInstallLog> log = GetInstallLog();
    progress->SetRange(GetNodeCount() * 100);
    progress->SetTextIds(kExtractingText, progress->GetPercentTextId());

    log->Info(L"start Extract All ZylIP File");
    state = InstallState::Extracting;
    MakeInstallFolder();
    ExtractAllPackages();

    state = InstallState::Installing;
    // A cancel during extraction stops before anything is run or installed.
    if (!cancelled) {
        RunBeforeInstall(config);
        InstallCheckedNodes();
    }

    log->Info(L"Before DeleteTempFileAfterInstall");
    rollbackDecided = true;
    if (cancelled) {
        RollBack();
    }
    DeleteTempFileAfterInstall();
    progress->NotifyFinished();
    return true;
}

void ZylInstallModel::ExtractAllPackages()
{
    std::shared_ptr<ZylInstallProgress> progress = ZylInstallProgress::Instance();
    if (!MakeRunFolder()) {
        if (!IsSilent()) {
            ZylUIMessageProxy::Instance()->ShowInfo(InstallMessage::FolderNotCreated, {tempFolder});
        }
        GetInstallLog()->WriteError(SharedConstants::CreateDirErrorPrefix + tempFolder);
        FailInstall(ExitExtractFailed);
    }

    std::set<std::wstring> packages;
    for (const ZylInstallNode* node : nodes) {
        if (node->IsChecked() && !node->PackagePath.empty()) {
            progress->SetPackageWeight(node->PackagePath, LowFileSize(node->PackagePath));
            packages.insert(node->PackagePath);
        }
    }
    progress->SetTextIds(kExtractingText, kExtractingPercentText);

    for (const std::wstring& package : packages) {
        if (cancelled) {
            break;
        }
        ExtractPackage(package, PackageExtractionFolder(package));
    }
}

bool ZylInstallModel::MakeRunFolder()
{
    if (!tempFolder.empty() && runMark) {
        return true;
    }
    const std::wstring guid = NewGuidString();
    tempFolder = guid.empty() ? std::wstring() : AddBackslash(GetTempPath() + guid);
    // The packages' programs run from here elevated: no other user may
    // write into it.
    if (tempFolder.empty() || !CreatePrivateFolder(tempFolder)) {
        return false;
    }
    runMark = CreateHeldRunMark(tempFolder, infoFolder, madeInfoFolder);
    return true;
}

std::wstring ZylInstallModel::PackageExtractionFolder(const std::wstring& packagePath)
{
    auto known = extractedPackages.find(packagePath);
    if (known != extractedPackages.end()) {
        return known->second;
    }
    const std::wstring base = tempFolder + GetFileBaseName(packagePath);
    std::wstring folder = AddBackslash(base);
    // Packages of one base name in different folders or with different
    // extensions must not write over each other.
    for (int n = 2;; ++n) {
        bool taken = false;
        for (const auto& entry : extractedPackages) {
            taken = taken || CompareStringOrdinal(entry.second.c_str(), -1, folder.c_str(), -1, TRUE) == CSTR_EQUAL;
        }
        if (!taken) {
            return folder;
        }
        folder = AddBackslash(base + L"-" + std::to_wstring(n));
    }
}

void ZylInstallModel::ExtractPackage(const std::wstring& packagePath, const std::wstring& folder)
{
    auto known = extractedPackages.find(packagePath);
    if (known != extractedPackages.end() && known->second == folder) {
        return;
    }
    UnzipJob job;
    job.archivePath = packagePath;
    job.targetFolder = folder;
    job.libraryFolder = config.ConfigFolder;
    job.packageMode = true;
    ZylInstallUnZipWorker worker(job);
    RunWorker(worker);
    GetInstallLog()->Info(L"Extract zylipFile: %s", packagePath.c_str());

    ZylUIMessageProxy* proxy = ZylUIMessageProxy::Instance();
    const int code = proxy->GetResultCode();
    if (code != WorkerSucceeded) {
        if (!IsSilent()) {
            proxy->ShowWarning(code, proxy->GetResultArgs());
        }
        FailInstall(ExitExtractFailed);
    }
    extractedPackages.emplace(packagePath, folder);
}

void ZylInstallModel::RunBeforeInstall(const InstallConfig& settings)
{
    const PathVariableContext context = MakePathContext();
    RunProgram(ExpandPathVariables(settings.RunBeforeInstall.FileName, context),
               ExpandPathVariables(settings.RunBeforeInstall.Params, context), settings.RunBeforeInstall.ShowWindow,
               settings.RunBeforeInstall.Wait, IsSilent());
}

void ZylInstallModel::PrepareInstallProgress()
{
    std::shared_ptr<ZylInstallProgress> progress = ZylInstallProgress::Instance();
    int total = 0;
    int visible = 0;
    for (const ZylInstallNode* node : nodes) {
        if (node->IsChecked() && !node->PackagePath.empty()) {
            ++total;
            visible += node->IsVisible() ? 1 : 0;
        }
    }
    progress->SetComponentCount(visible);
    progress->SetRange(total * 100);

    std::uint64_t units = 0;
    for (const auto& entry : extractedPackages) {
        std::vector<std::wstring> files;
        FindFilesRecursive(RemoveBackslash(entry.second), files, L"*.*");
        std::uint32_t size = static_cast<std::uint32_t>(files.size());
        for (const std::wstring& file : files) {
            if (file.find(SharedConstants::SelfUnzipExtension) != std::wstring::npos) {
                size += (LowFileSize(file) >> 20) * kUnitsPerArchiveMiB;
            }
        }
        progress->SetComponentSize(entry.first, size);
        units += size;
    }
    units += static_cast<std::uint64_t>(total) * kUnitsPerComponent;
    progress->SetTotalBytes(units);
    progressStep = static_cast<int>(units / 100);
    progress->SetTextIds(kInstallingText, kInstallingPercentText);
}

void ZylInstallModel::InstallCheckedNodes()
{
    PrepareInstallProgress();
    std::shared_ptr<ZylInstallProgress> progress = ZylInstallProgress::Instance();
    int position = 0;
    for (ZylInstallNode* node : nodes) {
        ++processedNodeCount;
        if (!node->IsChecked()) {
            GetInstallLog()->Info(L"Install Node has not checked: %s", node->Caption.c_str());
            continue;
        }
        if (node->PackagePath.empty()) {
            continue;
        }
        if (cancelled) {
            break;
        }
        progress->SetDetailMode(node->IsVisible());
        if (node->IsVisible()) {
            ++position;
            progress->SetCurrentIndex(position);
            progress->SetText(node->Caption);
            progress->StartComponent(node->PackagePath);
        }
        auto extracted = extractedPackages.find(node->PackagePath);
        InstallNode(*node, extracted == extractedPackages.end() ? std::wstring() : extracted->second);
    }
}

void ZylInstallModel::DeleteTempFileAfterInstall()
{
    if (tempFolder.empty() || tempFolderRemoved) {
        return;
    }
    // Only the folder this run made; the shell removes it after we end,
    // mark and all.
    runMark.Reset();
    // Starting the shell takes a process start: it is done beside the
    // finish page, and the process waits for it before it ends.
    const std::wstring folder = tempFolder;
    RunInBackground([folder] { DeleteDirectoriesDeferred({folder}); });
    tempFolderRemoved = true;
}

void ZylInstallModel::MakeInstallFolder()
{
    if (installPath.empty()) {
        return;
    }
    madeInstallFolder = GetFirstMissingPath(RemoveBackslash(installPath));
    if (CreateDirectoryTree(installPath)) {
        return;
    }
    if (!IsSilent()) {
        ZylUIMessageProxy::Instance()->ShowInfo(InstallMessage::FolderNotCreated, {installPath});
    }
    GetInstallLog()->WriteError(SharedConstants::CreateDirErrorPrefix + installPath);
    FailInstall(ExitFolderFailed);
}

void ZylInstallModel::RollBack()
{
    GetInstallLog()->Info(L"Before RollBack");
    rolledBack = true;
    // A product installed before keeps what it had; of a new one, only the
    // components this run installed go, the last first.
    if (!config.InstallPathFixed) {
        for (auto node = installedThisRun.rbegin(); node != installedThisRun.rend(); ++node) {
            UninstallComponent(**node, std::wstring(), false);
        }
    }
    if (!extractedPackages.empty()) {
        std::vector<std::wstring> folders;
        for (auto entry = extractedPackages.rbegin(); entry != extractedPackages.rend(); ++entry) {
            folders.push_back(entry->second);
        }
        // Emptied folders go up to the run's own folder, never into the
        // temporary folder that holds it.
        ZylInstallDeletePathWorker worker(folders, tempFolder);
        RunWorker(worker);
    }
    // The install folder goes when nothing else came into it meanwhile.
    if (!madeInstallFolder.empty()) {
        RemoveEmptyDirectoryChain(RemoveBackslash(installPath), madeInstallFolder);
    }
}

void ZylInstallModel::FailInstall(int code)
{
    DeleteTempFileAfterInstall();
    ZylUIMessageProxy::Instance()->Exit(code);
}
