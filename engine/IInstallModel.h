#pragma once
// The installer's central object as the windows and the entry point see it.
#include "config/InstallConfig.h"

#include <string>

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
    // A copy of the installation settings.
    virtual InstallConfig GetInstallConfig() = 0;
    // Stops the installation: the component loop ends before the next
    // component and the component installer starts no further file group.
    virtual void Cancel() = 0;
    // The folder of the extracted payload (or the one the command line
    // named); empty when the program runs beside its package folder.
    virtual std::wstring GetExtractPath() = 0;
    virtual bool IsCancelled() = 0;
    // From now on message boxes, pumping and the process exit of every
    // engine step go to this controller.
    virtual void SetUIController(IUIController* controller) = 0;
    // Removes the payload folder this process extracted or was handed.
    virtual void Cleanup() = 0;
    virtual InstallState GetState() = 0;
    virtual ~IInstallModel() = default;
};

// The process's model, created on the first call and destroyed when the
// process ends through the runtime's exit. UI thread only.
IInstallModel* GetInstallModel();
