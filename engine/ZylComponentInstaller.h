#pragma once
// Installs one component of the package tree: reads its items from the
// package XML, carries them out (database engines, programs, file groups,
// registry, associations, shortcuts, INI writes, environment entries) and
// records every change in the component's uninstall-log entry, so that a
// removal can take exactly those changes back. Everything runs on the UI
// thread; long steps run on a worker while the UI thread pumps.
//
// A stack object of the per-component install step: created, asked for the
// executes that run before the version check, then DoInstall once.
#include "config/ComponentItems.h"
#include "config/ComponentRecord.h"
#include "config/Markup.h"
#include "engine/ExtraShortcut.h"
#include "engine/UninstallRecords.h"
#include "engine/WorkerJobs.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class ZylUninstallLog;

// The kinds of execute items.
namespace ExecuteKind {
inline constexpr wchar_t BeforeCheckVersion[] = L"ExecuteBeforeCheckVersion";
inline constexpr wchar_t BeforeInstall[] = L"ExecuteBeforeInstall";
inline constexpr wchar_t AfterInstall[] = L"ExecuteAfterInstall";
} // namespace ExecuteKind

class ZylComponentInstaller {
public:
    // Takes the component's package document from the package XML cache.
    explicit ZylComponentInstaller(ComponentRecord record);
    ZylComponentInstaller(const ZylComponentInstaller&) = delete;
    ZylComponentInstaller& operator=(const ZylComponentInstaller&) = delete;

    // Every step in its fixed order; desktop shortcuts are appended to
    // extraShortcuts. False when an "ExecuteBeforeInstall" item fails (then
    // nothing after it runs).
    bool DoInstall(std::vector<ExtraShortcut>& extraShortcuts);
    // Runs the component's executes of the kind; false as soon as one fails.
    bool shellExecuteByXml(const std::wstring& kind);

    // The steps of DoInstall.
    void CreateCompAlias();
    // Records the install folder the product made, when this component is
    // the one to record it.
    void RecordMadeInstallFolder();
    void installDBEngines();
    void RecordUninstallExecutes();
    void shellCopyFilesByXml();
    void createRegistryByXml();
    void createAssociateByXml();
    void createLinkByXml(std::vector<ExtraShortcut>& extraShortcuts);
    void ClearMuiCache();
    void writeIniByXml();
    void installSystemEnv();
    void AddSharedComponent();
    void RecordOldVerRegistry();
    void WriteInstallGUID();

    bool ShellExecuteItem(ExecuteItem item);

    // File groups.
    // The target to copy to; empty when it names a component ("caption?"
    // in front) that was not installed earlier in this run.
    std::wstring GetConditionalCopyPath(const std::wstring& target) const;
    // Copies the group's files into the target (repeat: a target after the
    // first, which leaves the progress alone). With mayMove the group's
    // folders whose targets do not exist yet are moved there instead, once
    // everything is recorded.
    void CopyFileGroup(const FileGroupItem& item, const std::wstring& target, bool repeat, bool mayMove);
    void OpenSelfUnZipFile(const FileGroupItem& item);
    static std::pair<std::wstring, std::wstring> MakeCreateFolderRecord(const std::wstring& path);

    // Registry.
    void CreateRegistryItem(const std::vector<std::wstring>& lines, bool x64);
    void WriteOldVerRegistry(const std::wstring& rootName, const std::wstring& keyPath, const std::wstring& name,
                             const std::wstring& value);
    bool CreateAssociation(const AssociationItem& item);
    bool EnsureAssociationKey(const std::wstring& path, bool uninstall, bool& recorded);
    bool SetAssociationValue(const std::wstring& path, const std::wstring& name, const std::wstring& value,
                             bool uninstall, bool& recorded);

    // Replaces "%OLDVERVALUE%" in execute parameters; set before DoInstall.
    std::wstring oldVersionValue;
    // The install folder the product made, recorded with the component's
    // entry as DoInstall makes it; set before DoInstall.
    void SetMadeInstallFolder(const std::wstring& folder) { record.MadeInstallFolder = folder; }

private:
    // Path to kind, ordered by code units; a path keeps its first kind.
    using RecordSet = std::map<std::wstring, std::wstring>;

    // Calls visit inside each item of the include list, in list order: the
    // first element of the item name whose "ID" is exactly the id. Nothing
    // when the list is empty or the container is missing.
    template <typename Visit>
    void ForEachItem(const wchar_t* container, const wchar_t* itemName, const std::vector<std::wstring>& ids,
                     Visit visit)
    {
        if (ids.empty() || !xml || !EnterSection(*xml, container)) {
            return;
        }
        for (const std::wstring& id : ids) {
            if (!FindItem(itemName, id)) {
                continue;
            }
            xml->IntoElem();
            visit(id);
            xml->OutOfElem();
        }
    }
    // Positions the document on the container's item of that id.
    bool FindItem(const wchar_t* itemName, const std::wstring& id);

    void Expand(std::wstring& text) const { ExpandPath(record, text); }
    bool IsSilent() const;
    // Sets a record line (data, kind) in the current entry.
    void Record(const std::wstring& data, const std::wstring& kind);
    // Adds shared-DLL counts for files the entry does not record yet, then
    // writes the set and saves the log.
    void WriteRecordSet(const RecordSet& records, const std::vector<std::wstring>& files,
                        const FileGroupItem& item);
    int FileCopyFlags(const FileGroupItem& item) const;
    // Runs the copy worker until it succeeds, the user cancels or a silent
    // run ends the process; movedFiles of the group are in place already.
    void RunCopyWorker(const CopyFileJob& job, int movedFiles);
    // Notes what the run may still read from the package folder: every
    // group's folder and the programs of the executes.
    void CollectPackagePathsInUse();
    // The group's folder is moved rather than copied, at its last target:
    // the package folder is the run's own, the id names one folder in it,
    // and nothing else the run may read lies in it or around it.
    bool MayMoveGroup(const std::wstring& id, const FileGroupItem& item) const;
    // The engine's program and parameters.
    static void MakeEngineCommand(const std::wstring& driverPath, const std::wstring& name, std::wstring& program,
                                  std::wstring& parameters);

    CMarkup* xml = nullptr;
    ComponentRecord record;
    std::wstring currentEntry;
    // Database engines run by this installer, whole names.
    std::vector<std::wstring> enginesRun;
    int fileCount = 0;
    ZylUninstallLog* log = nullptr;
    // Source folders of the package's groups, with a trailing backslash.
    std::vector<std::wstring> packageGroupFolders;
    // Paths inside the package folder that an execute may run.
    std::vector<std::wstring> packagePrograms;
};
