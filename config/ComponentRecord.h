#pragma once
// The record from which one component is installed: a copy of its tree node
// completed by the model with the run's settings, and the version that an
// earlier installation of the component recorded in the uninstall log.
#include <cstdint>
#include <string>
#include <vector>

class ZylInstallNode;

struct ComponentRecord {
    // The install path (model); MakeComponentRecord leaves it empty.
    std::wstring InstallPath;
    std::wstring TreePath;
    std::wstring Caption;
    std::wstring CompAlias;
    std::wstring OldVerRegForUninstall;
    std::wstring PackagePath;
    // Where the package was extracted, with a trailing backslash (model).
    std::wstring PackageFolder;
    std::wstring LogPath;
    std::wstring AppPath;
    // From the configuration (model).
    std::wstring ProjectName;
    std::wstring ProjectGroup;
    std::wstring ProjectGUID;
    std::wstring DriverPath;
    std::wstring ConfigFolder;
    std::wstring OldVerKey;
    std::wstring MainApp;
    std::wstring GUID;
    std::wstring AppName;
    std::wstring Version;
    std::wstring SubProduct;
    std::wstring ModuleName;
    std::wstring ModuleVersion;
    // Captions installed earlier in this run, each followed by "?" (model).
    std::wstring InstalledCaptions;
    // The install folder the product made, for the component to record as
    // its own (model; empty for all components but one).
    std::wstring MadeInstallFolder;
    bool Hidden = false;
    bool SharedComponent = false;
    bool Needed = false;
    bool IsX64 = false;
    // PackageFolder is the run's own extraction, left behind once installed:
    // file groups may be moved out of it rather than copied (model).
    bool PackageFolderOwned = false;
    // Check64RegForOldVersion or WriteSingleReg of the product.
    bool RegistryViewFlag = false;
    // The uninstall logs are written in UTF-8 (model).
    bool IniUTF8 = false;
    // Progress units per percent of the install run (model).
    std::int32_t ProgressStep = 0;
    std::int32_t UninstallNodeIndex = 0;
    std::vector<std::wstring> IncludeFileGroup;
    std::vector<std::wstring> IncludeRegistry;
    std::vector<std::wstring> IncludeShortCut;
    std::vector<std::wstring> IncludeDBEngine;
    std::vector<std::wstring> IncludeSystemEnvironment;
    std::vector<std::wstring> IncludeExecute;
    std::vector<std::wstring> IncludeAssociation;
    std::vector<std::wstring> IncludeWriteINI;
};

// A record with the node's own values; the fields marked "model" are left
// for the caller.
ComponentRecord MakeComponentRecord(const ZylInstallNode& node);

// What an earlier installation of a component recorded in its log entry.
struct LoggedVersion {
    bool IsX64 = false;
    std::wstring Version;
    std::wstring ModuleVersion;
};

// Reads the component's "Version" and "ModuleVersion" from the log at the
// path (".isu" or ".xml"); empty texts when the log or the entry is missing.
LoggedVersion ReadLoggedVersion(const ZylInstallNode& node, const std::wstring& logPath, bool utf8);
