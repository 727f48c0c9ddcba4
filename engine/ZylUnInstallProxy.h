#pragma once
// Removes one installed component by replaying, in a fixed order, what the
// installation recorded in the component's uninstall-log entry: environment
// entries, INI writes, uninstall programs, shortcuts, registry values,
// registry keys (only when empty), files (with the shared-DLL rules) and
// folders (only when empty); then its install mark, a usage record, and the
// entry itself, the log file going with its last entry. Each kind is undone
// from its last record to its first.
//
// Both programs remove components with it. The installer uses it as it
// stands (an older version before the new one, rollback); the uninstaller
// derives from it and overrides the protected steps marked "uninstaller",
// whose defaults are the installer's behaviour. UI thread only; the long
// steps run on one worker thread at a time through RunWorker.
#include "engine/UninstallParam.h"

#include <string>
#include <vector>

class SharedDllCountReader;
class ZylRegKey;
class ZylUninstallLog;
struct RegKeyRecord;
struct RegValueRecord;

class ZylUnInstallProxy {
public:
    // Takes the log of param.logPath from the log factory, which keeps it.
    explicit ZylUnInstallProxy(const UninstallParam& param);
    virtual ~ZylUnInstallProxy() = default;
    ZylUnInstallProxy(const ZylUnInstallProxy&) = delete;
    ZylUnInstallProxy& operator=(const ZylUnInstallProxy&) = delete;

    // Removes the components named in otherUninstall (looked up without
    // this component's alias), then the component. Registry keys that are
    // not removed because they still hold something are appended to
    // leftOverKeys when it is given (see DeleteEmptyRegKey). When the
    // product's own log is empty afterwards, the product's uninstall
    // shortcut goes too; an emptied shared-components log leaves it alone.
    virtual void Uninstall(std::vector<std::wstring>* leftOverKeys);

    // Undoes the records of one component's entry and drops the entry. An
    // entry that is not found changes nothing; one that holds no lines is
    // still dropped.
    virtual void DoUninstallComponent(const std::wstring& ident, const std::wstring& aliasCaption);

    // Deletes the key in the wrapper's view when it has no subkey and no
    // value; a key that still holds something is reported as the root
    // name, U+007F and the key path, followed by U+007F and "REG64" when x64.
    void DeleteEmptyRegKey(const std::wstring& rootName, ZylRegKey& key, const std::wstring& keyPath, bool x64);

    // The decision for an existing file recorded as shared and to be
    // removed: its shared-DLL count is lowered; the last user's file goes
    // to the files to delete, one still used by others (a count above 0 in
    // either registry view) stays. A file that
    // has no count goes only when confirm is set, the run is not silent and
    // the user answers OK to question 22.
    // sharedDlls: the shared-DLL key as OpenSharedDlls left it; counts: the
    // counts of both views, for the other view's.
    void DecideSharedFile(ZylRegKey& sharedDlls, SharedDllCountReader& counts, const std::wstring& path,
                          std::vector<std::wstring>& files, bool confirm);

    // Whether the last entry found belongs to the 64-bit form of its component.
    bool IsX64() const { return isX64; }

protected:
    // The entry of an ident: the log's FindEntry with the alias; empty
    // when nothing was found. Sets isX64. (uninstaller: its own look-up)
    virtual std::wstring GetRealIdent(const std::wstring& ident, const std::wstring& aliasCaption);
    // Runs after the entry's lines were read, before the first undo step.
    // Nothing by default. (uninstaller: sets the old-version value)
    virtual void BeforeUndo(const std::wstring& entry, std::vector<std::wstring>& lines);
    // One record of the six record steps is about to be handled. Nothing
    // by default. (uninstaller: one step of its progress)
    virtual void OnRecordHandled();
    // Runs a recorded uninstall program and returns when it has ended.
    // (uninstaller: its own worker)
    virtual void RunWaitedProgram(const std::wstring& program, const std::wstring& parameters, int showCommand);
    // Deletes the files, from the last to the first, and the folders they
    // leave empty within the folders the installation made. (uninstaller:
    // its own worker)
    virtual void RunDeleteFiles(const std::vector<std::wstring>& files, const std::vector<std::wstring>& made);
    // Removes the folders when empty, from the last to the first, and their
    // emptied parents within the folders the installation made.
    // (uninstaller: its own worker)
    virtual void RunDeletePaths(const std::vector<std::wstring>& folders, const std::vector<std::wstring>& made);
    // Question 22 about a shared file that has no count: true for OK.
    virtual bool ConfirmSharedFileDeletion(const std::wstring& path);

    // The steps of DoUninstallComponent, in their order. The record steps
    // drop the lines they handled (the file step keeps its lines).
    void doUnSysEnvs(std::vector<std::wstring>& lines);
    void doUnWriteINIs(std::vector<std::wstring>& lines);
    void doExecutes(std::vector<std::wstring>& lines);
    void doDeleteLinkFiles(std::vector<std::wstring>& lines);
    void doDeleteRegValues(std::vector<std::wstring>& lines);
    void doDeleteRegKeys(std::vector<std::wstring>& lines);
    void doDeleteFiles(std::vector<std::wstring>& lines);
    void doDeletePaths(std::vector<std::wstring>& lines);
    void DeleteInstallGUID(const std::wstring& entry);
    void WriteUninstallRecord(const std::wstring& entry);
    void RemoveSharedComponent(const std::wstring& productKey, const std::wstring& entry);
    void RemoveProductLinkFile(const std::wstring& productKey);

    UninstallParam param;
    // Owned by the log factory; null when the path names no log.
    ZylUninstallLog* log = nullptr;
    bool isX64 = false;
    // The caller's list, or null.
    std::vector<std::wstring>* leftOverKeys = nullptr;

private:
    void UndoRegValue(const RegValueRecord& record);
    void UndoOldVerRegValue(const RegValueRecord& record);
    void UndoRegKey(const RegKeyRecord& record);
    void UndoOldVerRegKey(const RegKeyRecord& record);
    void RunRecordedProgram(const std::wstring& file, const std::wstring& parameters, bool wait, bool showWindow);
    bool HasEntry(const std::wstring& entry);
    // The folders that the entry's records name as created, the product's
    // install folder and its information folder: emptied folders are
    // removed only within them.
    std::vector<std::wstring> FoldersTheInstallationMade(const std::vector<std::wstring>& lines) const;

    // Of the component being removed (FoldersTheInstallationMade).
    std::vector<std::wstring> madeFolders;
    void DeleteEmptiedLog();
};
