#pragma once
// The installer's model: the settings, the component tree, the chosen path,
// the folders of the run and the amounts of space, and every step of an
// installation.
#include "common/Handles.h"
#include "common/PathVariables.h"
#include "config/InstallConfig.h"
#include "config/ZylInstallNode.h"
#include "engine/ExtraShortcut.h"
#include "engine/IInstallModel.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class CMarkup;
struct ComponentRecord;
struct ProductInfo;

class ZylInstallModel : public IInstallModel {
public:
    ZylInstallModel() = default;
    ~ZylInstallModel() override;
    ZylInstallModel(const ZylInstallModel&) = delete;
    ZylInstallModel& operator=(const ZylInstallModel&) = delete;

    // ---- The operations of IInstallModel --------------------------------
    void Prepare() override;
    InstallConfig GetInstallConfig() override { return config; }
    void SetInstallPath(const std::wstring& path) override { installPath = path; }
    std::wstring GetDefaultInstallPath() override;
    bool CheckBeforeInstall() override;
    bool Install() override;
    void Finish() override;
    // Ignored once the run has decided whether to roll back: a cancel that
    // comes later would report a finished installation as cancelled.
    void Cancel() override
    {
        if (!rollbackDecided) {
            cancelled = true;
        }
    }
    void SetCreateShortcut(bool create) override { createExtraShortcuts = create; }
    int GetNodeCount() override { return static_cast<int>(nodes.size()); }
    // Computes packageSpace and needSpace and returns needSpace.
    std::uint64_t GetNeedSpace() override;
    std::uint64_t GetFreeSpace(const std::wstring& path) override;
    IInstallNode* GetNode(int index) override;
    int Init() override;
    std::wstring GetExtractPath() override { return extractPath; }
    bool IsCancelled() override { return cancelled; }
    void SetUIController(IUIController* controller) override;
    std::wstring GetMainAppPath() override;
    // Deletes the files of the payload folder, then its "Files" and
    // "Driver" folders and the folder itself when they are empty. Only a
    // folder named by a GUID in braces directly below the common
    // application-data folder is touched: never one the user named. A run
    // that ends while its packages lie extracted hands their folder to
    // removal.
    void Cleanup(int exitCode = 0) override;
    void CheckSystem() override;
    InstallState GetState() override { return state; }
    bool DefinesDesktopShortcut() override;
    bool InstalledAnything() override { return !installedCaptions.empty(); }

    // ---- Configuration and start-up ---------------------------------------
    // Loads the configuration from the payload folder (else the program's
    // folder), swaps the installer mutex for the product mutex and sets the
    // log switch. Ends the process with 3 when the configuration cannot be
    // read or names no product, with 13 when the product is being installed
    // or removed already. isChineseSystem only picks the language of the
    // failure box, which silent runs do not show.
    void ReadConfig(bool isChineseSystem);
    // Reads "Install.ini" and "Files.ini" (or recognises "Install.xml") of a
    // folder given with its trailing backslash. Silent runs accept the
    // licence.
    bool ReadConfigFiles(const std::wstring& folder, InstallConfig& target);
    // International edition only: picks the UI language from the
    // configuration or the system and records it.
    void InitLanguage();
    // Writes the code under HKEY_CLASSES_ROOT "VelmInstallLanguage", named
    // by the product; failures are ignored.
    void SaveLanguage(const std::wstring& code);
    // The context in which the programs run before and after installing
    // are expanded.
    PathVariableContext MakePathContext() const;

    enum class PayloadResult {
        // The program carries no zip payload.
        None,
        // Extracted whole; extractPath names the new folder.
        Extracted,
        // Not extracted; what was written is removed again.
        Failed,
    };
    // Extracts the zip payload appended to the program into a new folder
    // named by a fresh GUID below the common application-data folder. Ends
    // the process with 5 when the drive lacks the space (the box is shown
    // unless the run is silent).
    PayloadResult ExtractPayload(const std::wstring& program, bool isChineseSystem);
    // Makes the folder the payload goes into: emptied when it exists, then
    // private to administrators and marked as a payload. False when it
    // cannot be made so.
    static bool PreparePayloadFolder(const std::wstring& folder);
    // Starts the installer registered under the engine key when its version
    // is above ours, with our options and the payload folder, and ends the
    // process with 16. When it cannot be started the run goes on here.
    void HandOverToInstalledEngine();

    // ---- Preparation -------------------------------------------------------
    // The installation-information folder, without trailing backslash.
    std::wstring MakeInfoFolder() const;
    // Where a node records its changes: the shared-components log beside the
    // information folder, or the product's own log.
    std::wstring MakeNodeLogPath(bool shared) const;
    // The product's own uninstall log in the information folder.
    std::wstring ProductLogPath() const;
    void UnzipPackageXmls();
    void FindPackage(const std::wstring& name);
    void LoadPackageXmls();
    // The path of the package that the package depends on, or empty.
    std::wstring LoadProductInfo(const std::wstring& packagePath);
    void LoadComponents(const std::wstring& packagePath, const std::wstring& dependency);
    void LoadComponentTree(CMarkup& document, const std::wstring& dependency, const std::wstring& packagePath,
                           const ProductInfo& product);
    // The sizes of the checked nodes' packages of that visibility that are
    // not yet in counted.
    std::uint64_t SumPackageSizes(bool visible, std::set<std::wstring>& counted);
    // Checks the nodes that the log holds, and those checked by default.
    void CheckInstalledNodes(const std::wstring& logPath);
    // The packages' integrity test: false at the first checked package
    // whose trailer lacks the maker's marks.
    bool SelfCheck();

    // ---- Validation --------------------------------------------------------
    // Return only when nothing of the node is in use or the user closed it;
    // end the process otherwise.
    void CheckMainAppInUse(const ZylInstallNode& node);
    void CheckRegisteredAppInUse(const ZylInstallNode& node);
    // Removes the folders that the checks made for the install path.
    void RemoveCheckedFolder();
    struct CheckedFolderRemoval {
        explicit CheckedFolderRemoval(ZylInstallModel& owner) : model(owner) {}
        ~CheckedFolderRemoval() { model.RemoveCheckedFolder(); }
        CheckedFolderRemoval(const CheckedFolderRemoval&) = delete;
        CheckedFolderRemoval& operator=(const CheckedFolderRemoval&) = delete;
        ZylInstallModel& model;
    };

    // ---- The install run ---------------------------------------------------
    void ExtractAllPackages();
    // Makes the run's own folder in the temporary folder, private and
    // marked (the mark names the information folder this run made), once;
    // false when it cannot be made.
    bool MakeRunFolder();
    void ExtractPackage(const std::wstring& packagePath, const std::wstring& folder);
    // The folder a package is extracted into: below tempFolder, named by the
    // package's base name, with a number added when another package took
    // that name already.
    std::wstring PackageExtractionFolder(const std::wstring& packagePath);
    void RunBeforeInstall(const InstallConfig& settings);
    void PrepareInstallProgress();
    void InstallCheckedNodes();
    void DeleteTempFileAfterInstall();
    void RollBack();
    // The install folder, made as the run starts; ends the process with 4
    // when it cannot be made.
    void MakeInstallFolder();
    // The install folder (or a folder around it) that the node's entry
    // records as made, or empty.
    std::wstring RecordedInstallFolder(const ZylInstallNode& node);

    // ---- One component -----------------------------------------------------
    void InstallNode(ZylInstallNode& node, const std::wstring& folder);
    ComponentRecord BuildComponentRecord(const ZylInstallNode& node, const std::wstring& folder) const;
    // Removes the component through the uninstall proxy; withOthers also
    // removes the components its "OtherUnInstall" names.
    void UninstallComponent(const ZylInstallNode& node, const std::wstring& oldVersion, bool withOthers = true);

    // ---- Finishing ---------------------------------------------------------
    // Ends the process with 4 when the uninstaller cannot be deployed or
    // the entry cannot be written.
    void WriteUninstallInfo(const std::wstring& sourceFolder, const std::wstring& targetPath);
    // Removes what was deployed (unless an earlier installation had it) and
    // ends the process with 4; the exit rolls the run back.
    [[noreturn]] void FailFinish(const std::wstring& uninstaller, const std::wstring& skin);
    void RunAfterInstall(const InstallConfig& settings);
    void CreateExtraShortcuts();

    bool cancelled = false;
    bool rollbackDecided = false;
    // The run's changes were rolled back, or made removable by the
    // finishing steps: an exit takes nothing back any more.
    bool rolledBack = false;
    bool registered = false;
    bool installFolderRecorded = false;
    bool rebootNeeded = false;
    bool createExtraShortcuts = false;
    int progressStep = 0;
    int processedNodeCount = 0;
    InstallState state = InstallState::Idle;
    std::uint64_t packageSpace = 0;
    std::uint64_t needSpace = 0;
    std::wstring infoFolder;
    // The outermost folder this run made for the information folder; empty
    // when the information folder was there before.
    std::wstring madeInfoFolder;
    std::wstring installPath;
    // The outermost folder the checks made for the install path, until they
    // remove it again; the outermost one the run made, until it ends.
    std::wstring checkedFolder;
    std::wstring madeInstallFolder;
    std::wstring extractPath;
    std::wstring tempFolder;
    std::wstring installedCaptions;
    InstallConfig config;
    // Lower-cased package file name to the package file's full path.
    std::map<std::wstring, std::wstring> packageByName;
    // Package path to the folder it was extracted into.
    std::map<std::wstring, std::wstring> extractedPackages;
    std::vector<std::wstring> xmlPackages;
    // Desktop shortcuts collected by the component installer, in order.
    std::vector<ExtraShortcut> extraShortcuts;
    // Every node of the component tree in creation order; owned.
    std::vector<ZylInstallNode*> nodes;
    // The nodes whose component this run installed afresh (no entry of
    // theirs was in the log before), in the order installed: a rollback
    // removes these and nothing else.
    std::vector<ZylInstallNode*> installedThisRun;
    // The temporary folder has been handed to removal.
    bool tempFolderRemoved = false;
    // The run's mark in its temporary folder, held open while the run
    // lives: the next run removes a folder whose mark is no longer held.
    UniqueHandle runMark;

private:
    [[noreturn]] void FailConfig(bool isChineseSystem);
    // Hands the extracted packages to removal, then ends the process.
    [[noreturn]] void FailInstall(int code);
};

// The skin archive's file name: [Install] "Res", or "ZylInstallRes.zip"
// when that is empty or holds a path. The windows read it from the resource
// folder and the finishing steps copy it into the information folder.
std::wstring GetSkinArchiveName(const InstallConfig& config);

// The name of a program's twin of the other bitness: "a_x64.exe" for
// "a.exe" and back; other names unchanged.
std::wstring GetOtherBitnessExeName(const std::wstring& name);
