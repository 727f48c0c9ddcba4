#pragma once
// One installed component, or one level of the tree above components, as
// the uninstaller's main page shows it and its removal run walks it.
#include <string>
#include <vector>

class IUninstallNode {
public:
    virtual std::wstring GetName() = 0;
    virtual std::wstring GetId() = 0;
    virtual bool IsChecked() = 0;
    virtual void SetChecked(bool value) = 0;
    virtual bool IsVisible() = 0;
    virtual bool IsShared() = 0;
    // The needed flag; nothing in the uninstaller reads it.
    virtual bool GetFlag2() = 0;
    virtual IUninstallNode* GetParent() = 0;
    virtual int GetChildCount() = 0;
    // Null when the index is below 0 or not below the count.
    virtual IUninstallNode* GetChild(int index) = 0;
    virtual ~IUninstallNode() = default;
};

class ZylUninstallNode : public IUninstallNode {
public:
    ZylUninstallNode(const std::wstring& name, const std::wstring& id, ZylUninstallNode* parent);

    std::wstring GetName() override { return name; }
    std::wstring GetId() override { return id; }
    bool IsChecked() override { return checked; }
    void SetChecked(bool value) override { checked = value; }
    bool IsVisible() override { return visible; }
    bool IsShared() override { return shared; }
    bool GetFlag2() override { return needed; }
    IUninstallNode* GetParent() override { return parent; }
    int GetChildCount() override { return static_cast<int>(children.size()); }
    IUninstallNode* GetChild(int index) override;

    std::wstring GetLogEntry() const { return logEntry; }
    std::wstring GetMainApp() const { return mainApp; }
    std::wstring GetLogPath() const { return logPath; }

    // The last caption of the component's tree path.
    std::wstring name;
    // The captions from the root down to this node, each followed by ">".
    std::wstring id;
    // The component's entry in its log; empty for a level of the tree.
    std::wstring logEntry;
    // The entry's "MainApp": ";"-separated files tested for being in use.
    std::wstring mainApp;
    // The log that holds the entry: the product's own or the shared one.
    std::wstring logPath;
    bool visible = true;
    bool shared = false;
    bool needed = false;
    bool checked = true;
    // The entry's "UninstallNodeIndex"; -1 for none.
    int removalIndex = -1;
    ZylUninstallNode* parent = nullptr;
    // Not owned: the model owns every node.
    std::vector<ZylUninstallNode*> children;
};
