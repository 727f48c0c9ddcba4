#pragma once
// What the uninstaller's windows ask of its model.
#include <string>
#include <vector>

class IUIController;
class IUninstallNode;

class IUninstallModel {
public:
    // Which product, its registry entry, its logs' paths, the mutexes.
    virtual void Init() = 0;
    // Removes the chosen components; the progress page calls it.
    virtual void DoUninstall() = 0;
    // Opens the daily log and the uninstall logs and builds the tree.
    virtual void LoadLogs() = 0;
    virtual std::wstring GetDisplayName() = 0;
    virtual int GetNodeCount() = 0;
    // Null when the index is below 0 or not below the count.
    virtual IUninstallNode* GetNode(int index) = 0;
    virtual void SetUIController(IUIController* controller) = 0;
    // At the end of the process: the uninstaller's own files and itself go
    // when the whole product was removed.
    virtual void OnExit() = 0;
    // Settles the choice with the user; true starts the removal.
    virtual bool ConfirmUninstall() = 0;
    // The skin archive beside the uninstaller.
    virtual std::wstring GetResName() = 0;
    virtual std::vector<std::wstring> GetPictures() = 0;
    virtual void SetUninstallAll(bool value) = 0;
    // 0 idle, 1 removal running, 2 removal finished.
    virtual int GetState() = 0;
    virtual ~IUninstallModel() = default;
};
