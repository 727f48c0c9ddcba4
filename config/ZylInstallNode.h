#pragma once
// One component of the installer's component tree: what its package XML says
// about it, its state in the welcome page's tree and its links to parent and
// children. The windows see a node only through IInstallNode; the engine
// reads the other fields directly.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

class IInstallNode {
public:
    virtual void SetChecked(bool checked) = 0;
    virtual bool IsChecked() const = 0;
    virtual std::wstring GetCaption() const = 0;
    virtual std::wstring GetPath() const = 0;
    virtual IInstallNode* GetParent() const = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsVisible() const = 0;
    virtual bool IsNeeded() const = 0;
    virtual int GetChildCount() const = 0;
    virtual IInstallNode* GetChild(int index) const = 0;
    virtual ~IInstallNode() = default;
    virtual void SetCaption(const std::wstring& caption) = 0;
};

// The model owns every node in one list and deletes them; a node never
// deletes its children.
class ZylInstallNode : public IInstallNode {
public:
    ZylInstallNode() = default;
    explicit ZylInstallNode(const std::wstring& caption) : Caption(caption) {}
    ZylInstallNode(const ZylInstallNode&) = delete;
    ZylInstallNode& operator=(const ZylInstallNode&) = delete;

    void SetChecked(bool checked) override { Checked = checked; }
    bool IsChecked() const override { return Checked; }
    std::wstring GetCaption() const override { return Caption; }
    std::wstring GetPath() const override { return TreePath; }
    IInstallNode* GetParent() const override { return Parent; }
    void SetVisible(bool visible) override { Visible = visible; }
    bool IsVisible() const override { return Visible; }
    bool IsNeeded() const override { return Needed; }
    int GetChildCount() const override { return static_cast<int>(Children.size()); }
    IInstallNode* GetChild(int index) const override;
    // The tree path keeps the caption the node was created with.
    void SetCaption(const std::wstring& caption) override { Caption = caption; }

    std::wstring Caption;
    // Set only for a component that installs a package (it has a "Description").
    std::wstring PackagePath;
    std::wstring Description;
    std::wstring Version;
    std::wstring OldVerKey;
    std::wstring GUID;
    // The captions from the root down to this node, each followed by ">".
    std::wstring TreePath;
    std::wstring AppName;
    std::wstring SubProduct;
    std::wstring ModuleName;
    std::wstring ModuleVersion;
    // Main programs, separated by ";".
    std::wstring MainApp;
    std::wstring AppPath;
    // Components to remove with this one, separated by ";".
    std::wstring OtherUnInstall;
    std::wstring CompAlias;
    std::wstring OldVerRegForUninstall;
    // The product's log, or the shared-components log for a shared component.
    std::wstring LogPath;
    std::wstring DependOn;
    bool Visible = true;
    bool RebootComputer = false;
    bool Checked = true;
    bool Needed = false;
    bool SharedComponent = false;
    bool IsX64 = false;
    // The "DefaultChecked" (else "Checked") text is exactly "1", or the node is needed.
    bool CheckedIsOne = false;
    bool VersionSilent = false;
    bool Check64RegForOldVersion = false;
    bool CheckSingleRegForOldVersion = false;
    bool ForceUninstall = false;
    bool WriteSingleReg = false;
    bool SelfCheck = false;
    // Condition codes of the version decision that apply to this component.
    std::set<int> VerCompParams;
    std::uint64_t TotalSize = 0;
    std::int32_t UninstallNodeIndex = -1;
    // Item identifiers of each kind that the component installs.
    std::vector<std::wstring> IncludeFileGroup;
    std::vector<std::wstring> IncludeRegistry;
    std::vector<std::wstring> IncludeShortCut;
    std::vector<std::wstring> IncludeDBEngine;
    std::vector<std::wstring> IncludeSystemEnvironment;
    std::vector<std::wstring> IncludeAssociation;
    std::vector<std::wstring> IncludeExecute;
    std::vector<std::wstring> IncludeWriteINI;
    ZylInstallNode* Parent = nullptr;
    std::vector<ZylInstallNode*> Children;
};
