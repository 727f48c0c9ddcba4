#pragma once
// The installer's central object as the windows and the entry point see it.
// A whole installation is these operations called in order: Init,
// SetUIController, CheckSystem, Prepare, GetDefaultInstallPath,
// SetInstallPath, CheckBeforeInstall, Install, Finish.
#include "config/InstallConfig.h"

// winbase.h defines GetFreeSpace as a macro of 16-bit Windows; it would
// replace the operation's name wherever windows.h came first.
#include <windows.h>
#undef GetFreeSpace

#include <cstdint>
#include <string>

class IInstallNode;
class IUIController;

// Phase of the run; it only moves forward.
enum class InstallState : int {
    Idle = 0,
    Extracting = 1,
    Installing = 2,
    Finished = 3,
};

class IInstallModel {
public:
    // Reads the package descriptions and builds the component tree, then
    // tells the loading page that it is done.
    virtual void Prepare() = 0;
    // A copy of the installation settings.
    virtual InstallConfig GetInstallConfig() = 0;
    virtual void SetInstallPath(const std::wstring& path) = 0;
    // The installed product's path, else the configured default; the
    // product's installed components are checked again.
    virtual std::wstring GetDefaultInstallPath() = 0;
    // True when the installation may start; a failed check has told the
    // user (unless the run is silent).
    virtual bool CheckBeforeInstall() = 0;
    // Extracts the checked packages, installs the checked components and
    // rolls back when cancelled; returns true.
    virtual bool Install() = 0;
    // Deploys the uninstaller, writes the Uninstall entry and runs what
    // comes after installing.
    virtual void Finish() = 0;
    // Stops the installation: the component loop ends before the next
    // component and the component installer starts no further file group.
    virtual void Cancel() = 0;
    // The welcome page's choice to create the deferred shortcuts.
    virtual void SetCreateShortcut(bool create) = 0;
    virtual int GetNodeCount() = 0;
    // Bytes needed on the install drive for the checked components.
    virtual std::uint64_t GetNeedSpace() = 0;
    // Bytes free to the user on the path's drive.
    virtual std::uint64_t GetFreeSpace(const std::wstring& path) = 0;
    // The node at the index in creation order; null outside the tree.
    virtual IInstallNode* GetNode(int index) = 0;
    // Log, single-instance guard, payload, configuration, product mutex,
    // language and hand-over to a newer installed engine. Returns 0; every
    // failure ends the process.
    virtual int Init() = 0;
    // The folder of the extracted payload (or the one the command line
    // named); empty when the program runs beside its package folder.
    virtual std::wstring GetExtractPath() = 0;
    virtual bool IsCancelled() = 0;
    // From now on message boxes, pumping and the process exit of every
    // engine step go to this controller.
    virtual void SetUIController(IUIController* controller) = 0;
    // The program the finish page may start; empty when none is configured.
    virtual std::wstring GetMainAppPath() = 0;
    // Removes the payload folder this process extracted or was handed. A
    // run that ends (with the exit code) after it began to change the
    // machine and before its finishing steps were done is rolled back first.
    virtual void Cleanup(int exitCode = 0) = 0;
    // Returns only when the Windows version and bitness are accepted.
    virtual void CheckSystem() = 0;
    virtual InstallState GetState() = 0;
    // Whether a component of the packages has a desktop shortcut,
    // which the welcome page's shortcut box is about.
    virtual bool DefinesDesktopShortcut() = 0;
    // Whether the installation run installed any component (every one may
    // have been declined at its version question).
    virtual bool InstalledAnything() = 0;
    virtual ~IInstallModel() = default;
};

// The process's model, created on the first call and destroyed when the
// process ends through the runtime's exit. UI thread only.
IInstallModel* GetInstallModel();
