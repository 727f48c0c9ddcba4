#pragma once
// The uninstaller's model: which product it removes (its key, registry
// entry and logs), the tree of installed components built from the logs,
// the user's choice and the removal run, and the uninstaller's own removal
// at the end of the process.
#include "common/SharedConstants.h"
#include "uninstall/IUninstallModel.h"
#include "uninstall/ZylUninstallNode.h"

#include <string>
#include <vector>

class ZylUninstallLog;

class ZylUninstallModel : public IUninstallModel {
public:
    // The process's model, created on the first call and never destroyed.
    static ZylUninstallModel* Instance();

    ZylUninstallModel() = default;
    // Frees the nodes; a normal process ends through exit without it.
    ~ZylUninstallModel() override;
    ZylUninstallModel(const ZylUninstallModel&) = delete;
    ZylUninstallModel& operator=(const ZylUninstallModel&) = delete;

    // The product key comes from the program's file name, or from the
    // command line when the program runs as "unins000". Ends the process
    // with UninstallExitUnknownProduct for a key that breaks the key rule
    // or names no installed product, and with UninstallExitAlreadyRunning
    // while an installer or uninstaller starts or the product is being
    // installed or removed; the product mutex is then held to the end.
    void Init() override;
    void DoUninstall() override;
    void LoadLogs() override;
    // Read from the entry until it gives a non-empty name, then kept.
    std::wstring GetDisplayName() override;
    int GetNodeCount() override;
    IUninstallNode* GetNode(int index) override;
    // Boxes and exits reach the windows through the message proxy.
    void SetUIController(IUIController* controller) override;
    void OnExit() override;
    bool ConfirmUninstall() override;
    std::wstring GetResName() override { return resName; }
    std::vector<std::wstring> GetPictures() override { return pictures; }
    void SetUninstallAll(bool value) override { removeAll = value; }
    int GetState() override { return state; }

    // Start-up. The entry's "IsInter", "Res", "IniUTF8" and "Picture"; a
    // "Res" that is no plain file name keeps the default skin archive.
    void ReadUninstallKey();
    // The product's log beside the program, and the shared-components log
    // in the edition's information folder above it.
    void SetLogPaths();
    // Whether the entry or the product's log (or its twin) exists.
    bool IsProductKnown() const;

    // The tree (called by LoadLogs once both logs are open).
    void BuildTree();
    // The entry names in the product's "SharedComponent" value, in order,
    // with an empty name at each boundary.
    std::vector<std::wstring> ReadSharedComponents(const std::wstring& key);
    // Keeps the names that are exactly the name of a shared-log entry.
    void FilterSharedEntries(std::vector<std::wstring>& names);
    void AddNodesFromLog(const std::wstring& logPath, bool isShared, const std::vector<std::wstring>& names);
    // The node of the ">"-separated path, creating it and its missing
    // ancestors; null for a path without a caption.
    ZylUninstallNode* FindOrCreateNode(const std::wstring& path);
    // The index of the first node with exactly that id; -1 when none.
    int FindNodeIndex(const std::wstring& id) const;
    // Whether a goes before b: nodes with a removal index first, ascending.
    static bool CompareNodeIndex(const ZylUninstallNode* a, const ZylUninstallNode* b);

    // The run.
    bool CheckFilesInUse();
    bool IsNodeInUse(const ZylUninstallNode& node);
    // Outside a whole removal a hidden node goes only with a chosen
    // visible ancestor.
    void SyncHiddenNodes();
    void CountUninstallItems();
    void UninstallCheckedNodes();
    // Deletes the left-over keys that have become empty, pass after pass.
    void SweepCreatedKeys(const std::vector<std::wstring>& leftOverKeys);
    void DeleteLinkFile(const std::wstring& key);
    void DeleteUninstallKey(const std::wstring& key);
    // Whether another product's entry still lists the shared entry in its
    // "SharedComponent" value.
    bool IsSharedWithOtherProduct(const std::wstring& entry) const;
    // At exit after a whole removal: the picture, the skin archive, the
    // twin uninstaller and every other file of the product beside it.
    void DeleteOwnFiles();
    // Whether some component of the logs can be removed.
    bool HasLoggedComponents() const;
    // For a product whose logs cannot be read: deletes its shortcut and
    // Uninstall entry and ends the process, at whose exit the information
    // folder goes as after a whole removal; exit code 18.
    void RemoveRegistrationOnly();

    // Owned, in tree-building order (the removal runs from the last).
    std::vector<ZylUninstallNode*> nodes;
    bool quiet = false;
    bool removeAll = false;
    bool international = false;
    bool indexPresent = false;
    bool utf8Logs = false;
    // Whether the product's Uninstall entry could be opened at start-up.
    bool entryFound = false;
    // The running uninstaller; Init takes the program's own path when empty.
    std::wstring programPath;
    std::wstring productKey;
    std::wstring ownLogPath;
    std::wstring sharedLogPath;
    std::wstring resName = SharedConstants::DefaultSkinArchive;
    std::vector<std::wstring> pictures;
    std::wstring displayName;
    // Owned by the log factory.
    ZylUninstallLog* ownLog = nullptr;
    ZylUninstallLog* sharedLog = nullptr;
    int state = 0;
    // The process's exit code once the uninstaller has removed itself.
    int exitCode = 0;
};

// Whether the program's base name is "unins000", ignoring case.
bool IsUnins000Name(const std::wstring& baseName);

// The name of the edition's folder that holds every product's information
// folder and the shared-components log ("... Installation Information").
std::wstring InformationFolderName(bool international);
// That folder in the 32-bit program-files folder, with a trailing "\".
std::wstring InformationFolderParent(bool international);

// HKEY_LOCAL_MACHINE path of the product's Uninstall entry, or empty for a
// key that breaks the key rule.
std::wstring UninstallEntryPathFor(const std::wstring& key);
