#pragma once
// The product's settings from "Install.ini" and the package files from
// "Files.ini", carried through the whole run. A plain value: every consumer
// gets its own copy.
#include <string>
#include <vector>

// A program started before or after installing ([RunBeforeInstall] and
// [RunAfterInstall]).
struct RunProgramConfig {
    bool Wait = false;
    bool ShowWindow = false;
    std::wstring FileName;
    std::wstring Params;
};

struct InstallConfig {
    // Licence-accepted box initially checked; forced on in silent runs.
    bool DefaultApply = false;
    // Set by the model when the product is installed already: the install
    // path cannot be changed.
    bool InstallPathFixed = false;
    bool SecondInstallAllChecked = false;
    bool DefaultAllCheck = false;
    // Switches the daily log on or off.
    bool Debug = false;
    // International edition.
    bool IsInter = false;
    bool CheckPortableDevice = false;
    bool IsX64 = false;
    bool CheckMemory = false;
    bool CheckFileIni = false;
    // The product's INI uninstall log is kept in UTF-8.
    bool IniUTF8 = false;
    int CheckXP = 0;
    int CheckOSBit = 0;
    // Seconds between background pictures on the progress page.
    int ADPicTimeInterval = 0;
    // The configuration folder, with its trailing backslash.
    std::wstring ConfigFolder;
    std::wstring ProjectGUID;
    std::wstring ProjectGroup;
    std::wstring ProjectName;
    std::wstring UninsCaption;
    std::wstring License;
    std::wstring Update;
    std::wstring DefaultPath;
    // Folder of the prerequisite installers: always ConfigFolder followed by
    // the configured value.
    std::wstring DriverPath;
    std::wstring MainAppName;
    // File name of the skin archive.
    std::wstring Res;
    std::wstring DisplayVersion;
    std::wstring Language;
    std::wstring ExtRegeditCaption;
    // 1 when ExtCheckType is exactly "ExtRegedit", else 0.
    int ExtRegeditEnabled = 0;
    // Background pictures of the progress page, in file order.
    std::vector<std::wstring> Pictures;
    // Package file names from "Files.ini", in file order.
    std::vector<std::wstring> PackageFiles;
    // Position of Language in LanguageCodes, set by the model.
    int LanguageIndex = 0;
    RunProgramConfig RunAfterInstall;
    RunProgramConfig RunBeforeInstall;
};
