// Validation before installing: the system, the install path, the space,
// the memory, the choice of components and the programs in use.
#include "engine/ZylInstallModel.h"

#include "common/ConfigKeys.h"
#include "common/FileHelpers.h"
#include "common/PathHelpers.h"
#include "common/StringHelpers.h"
#include "common/SystemHelpers.h"
#include "common/ZylInstallCmdParse.h"
#include "common/ZylInstallLog.h"
#include "common/ZylRegKey.h"
#include "common/ZylUIMessageProxy.h"
#include "config/InstalledProduct.h"
#include "engine/InstallExitCode.h"
#include "engine/InstallMessages.h"

#include <windows.h>

#include <cwctype>

namespace {

// 2ull << 30 is 2,147,483,648 bytes. CheckBeforeInstall compares with <=, so a machine that
// reports exactly this amount is refused too.
constexpr std::uint64_t kMemoryFor32Bit = 2ull << 30;
constexpr std::uint64_t kMemoryFor64Bit = 4ull << 30;

// Answer of a check-run box: the user closed the program.
constexpr int kClosed = 1;

// "CheckXP" values: ask whether to go on, or refuse.
constexpr int kOldWindowsAsk = 1;
constexpr int kOldWindowsRefuse = 2;

bool IsSilent()
{
    return ZylInstallCmdParse::Instance()->IsSilent();
}

// The shift by 20 bits divides by 1,048,576 and drops the remainder, so 1,572,864 bytes (1.5 MiB)
// are shown as "1".
std::wstring ToMiB(std::uint64_t bytes)
{
    return FormatUInt64(bytes >> 20);
}

// Text of nothing but white space comes back empty, because the first loop runs up to end;
// CheckBeforeInstall then refuses it as an empty path.
std::wstring Trim(const std::wstring& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && std::iswspace(text[begin])) {
        ++begin;
    }
    while (end > begin && std::iswspace(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

// Asks the user to close the program until it is closed; declining ends
// the run (no installation happened, so not with 0).
void WaitUntilClosed(const std::wstring& file, const std::wstring& caption, UIMessageId first, UIMessageId again)
{
    ZylUIMessageProxy* proxy = ZylUIMessageProxy::Instance();
    if (IsSilent()) {
        GetInstallLog()->Warning(L"program in use: %s", file.c_str());
        proxy->Exit(ExitProgramInUse);
    }
    IUIController* controller = proxy->GetController();
    if (controller->ShowCheckRunConfirm(first, {caption}) != kClosed) {
        proxy->Exit(ExitProgramInUse);
    }
    // The user's word is not taken for it: the file is tested after each answer, and the second
    // message appears as long as it is still in use.
    while (IsFileInUse(file)) {
        if (controller->ShowCheckRunConfirm(again, {caption}) != kClosed) {
            proxy->Exit(ExitProgramInUse);
        }
    }
}

// The "FilePath" (else "App") value of the key in one registry view.
std::wstring RegisteredProgram(const std::wstring& key, REGSAM view)
{
    ZylRegKey reg(HKEY_LOCAL_MACHINE, view);
    if (!reg.OpenForRead(key)) {
        return std::wstring();
    }
    // The first value that exists decides. A FilePath that exists but is empty is returned as it
    // is, and App is then not consulted.
    if (reg.ValueExists(ConfigKeys::ValueFilePath)) {
        return reg.GetString(ConfigKeys::ValueFilePath);
    }
    return reg.ValueExists(ConfigKeys::ValueApp) ? reg.GetString(ConfigKeys::ValueApp) : std::wstring();
}

} // namespace

// Turns "Tool_x64.exe" into "Tool.exe" and "Tool.exe" into "Tool_x64.exe". The "_x64" test has to
// come first, since such a name contains ".exe" as well. The match is case-sensitive, and a name
// with neither part comes back unchanged, so the caller merely tests the same file twice.
std::wstring GetOtherBitnessExeName(const std::wstring& name)
{
    const std::size_t x64 = name.find(L"_x64");
    if (x64 != std::wstring::npos) {
        return name.substr(0, x64) + L".exe";
    }
    const std::size_t exe = name.find(L".exe");
    if (exe != std::wstring::npos) {
        return name.substr(0, exe) + L"_x64.exe";
    }
    return name;
}

std::uint64_t ZylInstallModel::GetFreeSpace(const std::wstring& path)
{
    return GetDriveFreeBytes(path);
}

// Also sets InstallPathFixed, which CheckBeforeInstall relies on, so this has to run before that
// check. A product that is already installed keeps its folder; otherwise the path comes from the
// configured default with its variables expanded.
std::wstring ZylInstallModel::GetDefaultInstallPath()
{
    std::wstring installed;
    std::wstring logPath;
    const bool found = GetUninstallLogPath(config.ProjectGUID, installed, logPath);
    config.InstallPathFixed = found;
    if (found) {
        installPath = installed;
        // The earlier log is used to tick the installed components, unless the configuration wants
        // everything ticked on a second installation or there is no log to read.
        if (!config.SecondInstallAllChecked && !logPath.empty()) {
            CheckInstalledNodes(logPath);
        }
    } else {
        PathVariableContext context;
        context.x64 = config.IsX64;
        context.projectName = config.ProjectName;
        context.projectGroup = config.ProjectGroup;
        installPath = ExpandPathVariables(config.DefaultPath, context);
    }
    return installPath;
}

void ZylInstallModel::RemoveCheckedFolder()
{
    if (!checkedFolder.empty()) {
        RemoveEmptyDirectoryChain(RemoveBackslash(installPath), checkedFolder);
        checkedFolder.clear();
    }
}

bool ZylInstallModel::CheckBeforeInstall()
{
    const bool silent = IsSilent();
    std::shared_ptr<ZylInstallLog> log = GetInstallLog();
    ZylUIMessageProxy* proxy = ZylUIMessageProxy::Instance();
    auto refuse = [&](const wchar_t* warning, UIMessageId message, const std::vector<std::wstring>& args) {
        if (warning) {
            log->Warning(L"%s", warning);
        }
        if (!silent) {
            proxy->ShowInfo(message, args);
        }
        return false;
    };

    const std::wstring chosen = installPath;
    installPath = Trim(installPath);
    const std::wstring forced = ZylInstallCmdParse::Instance()->GetForcePath();
    if (!config.InstallPathFixed && !forced.empty()) {
        installPath = AddBackslash(forced);
    }
    // The space was last measured for the path as the page had it.
    if (installPath != chosen) {
        GetNeedSpace();
    }

    if (installPath.empty()) {
        return refuse(L"Install path is Empty", InstallMessage::InstallPathEmpty, {});
    }
    // A relative path would be created inside the configuration folder,
    // which may be the payload folder that is deleted at the end.
    if (GetPathRoot(installPath).empty()) {
        return refuse(L"Install path is not a full path", InstallMessage::InstallPathUnusable, {});
    }

    if (!silent && config.CheckPortableDevice) {
        const int kind = GetDriveKind(GetPathRoot(installPath));
        if (kind == 1) {
            return refuse(nullptr, InstallMessage::RemovableDrive, {});
        }
        if (kind == 2) {
            return refuse(nullptr, InstallMessage::UsbDisk, {});
        }
    }

    // The folder is made here only to be measured, and goes again before
    // the answer: the installation makes it when it starts, and a run that
    // never starts leaves nothing.
    checkedFolder = GetFirstMissingPath(RemoveBackslash(installPath));
    const CheckedFolderRemoval removal(*this);
    if (!CreateDirectoryTree(installPath)) {
        log->Warning(L"Install Path create Error");
        if (silent) {
            proxy->Exit(ExitFolderFailed);
        }
        proxy->ShowInfo(InstallMessage::InstallPathUnusable, {});
        return false;
    }

    if (config.CheckMemory) {
        const std::uint64_t memory = GetTotalPhysMemory();
        if (memory != 0) {
            if (!config.IsX64 && memory <= kMemoryFor32Bit) {
                return refuse(L"Check Memory Failure", InstallMessage::MemoryFor32Bit, {});
            }
            if (config.IsX64 && memory <= kMemoryFor64Bit) {
                return refuse(L"Check Memory Failure", InstallMessage::MemoryFor64Bit, {});
            }
        }
    }

    bool anyChecked = false;
    for (const ZylInstallNode* node : nodes) {
        anyChecked = anyChecked || (node->IsChecked() && node->IsVisible());
    }
    if (!anyChecked) {
        return refuse(L"not any node get checked", InstallMessage::NothingChecked, {});
    }

    for (const ZylInstallNode* node : nodes) {
        CheckMainAppInUse(*node);
        CheckRegisteredAppInUse(*node);
    }

    if (GetDriveFreeBytes(GetSystemPath()) < packageSpace) {
        return refuse(L"sysSpace is not enough", InstallMessage::SystemDriveSpace, {ToMiB(packageSpace)});
    }

    const UINT driveType = GetDriveTypeOfPath(installPath);
    if (driveType == DRIVE_UNKNOWN || driveType == DRIVE_NO_ROOT_DIR || driveType == DRIVE_CDROM) {
        log->Warning(L"DriveType is not correct: %d", static_cast<int>(driveType));
        return refuse(nullptr, InstallMessage::InstallPathUnusable, {});
    }

    if (GetDriveFreeBytes(installPath) < needSpace) {
        return refuse(L"Drive Free space is not enough", InstallMessage::TargetDriveSpace, {ToMiB(needSpace)});
    }

    return SelfCheck();
}

void ZylInstallModel::CheckMainAppInUse(const ZylInstallNode& node)
{
    // Joins the two parts with a single backslash: "C:\App" with "\bin" and "C:\App" with "bin"
    // both give "C:\App\bin". An empty AppPath leaves the install folder with its trailing
    // backslash.
    const std::wstring appFolder =
        (!node.AppPath.empty() && node.AppPath[0] == L'\\' ? RemoveBackslash(installPath) : AddBackslash(installPath)) +
        node.AppPath;
    PathVariableContext context;
    context.x64 = config.IsX64;
    context.appDir = appFolder;
    context.projectName = config.ProjectName;
    context.projectGroup = config.ProjectGroup;
    // MainApp may name several programs separated by ';'. The variables are expanded before the
    // split, so a variable whose value contains ';' would add further items.
    for (std::wstring file : SplitSkippingEmpty(ExpandPathVariables(node.MainApp, context), L';')) {
        if (!IsFileInUse(file)) {
            // The same program may be running in its other bitness, so that name is tried before
            // the item is passed over. The name that is in use replaces file, because
            // WaitUntilClosed has to test that one.
            const std::wstring other = GetOtherBitnessExeName(file);
            if (!IsFileInUse(other)) {
                continue;
            }
            file = other;
        }
        WaitUntilClosed(file, node.Caption, InstallMessage::MainAppInUse, InstallMessage::MainAppStillInUse);
    }
}

void ZylInstallModel::CheckRegisteredAppInUse(const ZylInstallNode& node)
{
    for (const std::wstring& key : SplitSkippingEmpty(node.OldVerKey, L';')) {
        // KEY_READ alone opens the process's default registry view. The 64-bit view is asked when
        // that one yields no path, which lets a 32-bit setup find a 64-bit program.
        std::wstring program = RegisteredProgram(key, KEY_READ);
        if (program.empty()) {
            program = RegisteredProgram(key, KEY_READ | KEY_WOW64_64KEY);
        }
        if (program.empty() || !IsFileInUse(program)) {
            continue;
        }
        WaitUntilClosed(program, node.Caption, InstallMessage::RegisteredAppInUse,
                        InstallMessage::RegisteredAppStillInUse);
    }
}

std::wstring ZylInstallModel::GetMainAppPath()
{
    if (config.MainAppName.empty()) {
        return std::wstring();
    }
    PathVariableContext context;
    context.x64 = config.IsX64;
    context.projectName = config.ProjectName;
    context.projectGroup = config.ProjectGroup;
    context.installPath = installPath;
    return ExpandPathVariables(config.MainAppName, context);
}

// Ends the run when the product does not fit this Windows and returns normally otherwise. The
// bitness is tested first, then the age of the system.
void ZylInstallModel::CheckSystem()
{
    const bool silent = IsSilent();
    ZylUIMessageProxy* proxy = ZylUIMessageProxy::Instance();
    const bool windows64 = Is64BitWindows();
    UIMessageId refusal = 0;
    // A 64-bit product cannot run on 32-bit Windows, so that case is refused regardless of the
    // settings. The reverse works technically and is refused only when CheckOSBit is above 0.
    if (config.IsX64 && !windows64) {
        refusal = InstallMessage::X64ProductOn32BitWindows;
    } else if (config.CheckOSBit > 0 && !config.IsX64 && windows64) {
        refusal = InstallMessage::X86ProductOn64BitWindows;
    }
    if (refusal != 0) {
        GetInstallLog()->Warning(L"product bitness does not fit this Windows");
        if (!silent) {
            proxy->ShowInfo(refusal, {});
        }
        proxy->Exit(ExitSystemUnsupported);
    }

    OSVERSIONINFOEXW version;
    if (config.CheckXP == 0 || !GetOsVersion(version)) {
        return;
    }
    // Windows 7 reports 6.1. So 5.1 (Windows XP) and 6.0 (Vista) count as older, while 6.1 and
    // 10.0 do not.
    const bool beforeWindows7 =
        version.dwMajorVersion < 6 || (version.dwMajorVersion == 6 && version.dwMinorVersion == 0);
    if (!beforeWindows7) {
        return;
    }
    // A silent run cannot ask, so it counts as a no. A CheckXP value that matches neither constant
    // lets the installation go on.
    if (config.CheckXP == kOldWindowsAsk) {
        if (silent || proxy->ShowConfirm(InstallMessage::OldWindowsQuestion, {config.ProjectName}) != 1) {
            proxy->Exit(ExitSystemUnsupported);
        }
    } else if (config.CheckXP == kOldWindowsRefuse) {
        if (!silent) {
            proxy->ShowInfo(InstallMessage::OldWindowsRefused, {config.ProjectName});
        }
        proxy->Exit(ExitSystemUnsupported);
    }
}
