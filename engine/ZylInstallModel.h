#pragma once
// The installer's model: the settings, the component tree, the chosen path,
// the folders of the run and the amounts of space, and every step of an
// installation.
#include "common/PathVariables.h"
#include "config/InstallConfig.h"
#include "config/ZylInstallNode.h"
#include "engine/ExtraShortcut.h"
#include "engine/IInstallModel.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class ZylInstallModel : public IInstallModel {
public:
    ZylInstallModel() = default;
    ~ZylInstallModel() override;
    ZylInstallModel(const ZylInstallModel&) = delete;
    ZylInstallModel& operator=(const ZylInstallModel&) = delete;

    InstallConfig GetInstallConfig() override { return config; }
    void Cancel() override { cancelled = true; }
    std::wstring GetExtractPath() override { return extractPath; }
    bool IsCancelled() override { return cancelled; }
    void SetUIController(IUIController* controller) override;
    // Deletes the files of the payload folder, then its "Files" and
    // "Driver" folders and the folder itself when they are empty. Only a
    // folder named by a GUID in braces directly below the common
    // application-data folder is touched: never one the user named.
    void Cleanup() override;
    InstallState GetState() override { return state; }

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

    bool cancelled = false;
    bool rebootNeeded = false;
    bool createExtraShortcuts = false;
    int progressStep = 0;
    int processedNodeCount = 0;
    InstallState state = InstallState::Idle;
    std::uint64_t packageSpace = 0;
    std::uint64_t needSpace = 0;
    std::wstring infoFolder;
    std::wstring installPath;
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

private:
    [[noreturn]] void FailConfig(bool isChineseSystem);
};
