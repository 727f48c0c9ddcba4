#include "engine/ZylComponentInstaller.h"

#include "common/ConfigKeys.h"
#include "common/PathHelpers.h"
#include "common/SharedConstants.h"
#include "common/SystemHelpers.h"
#include "common/ZylCommonWorker.h"
#include "common/ZylInstallCmdParse.h"
#include "common/ZylInstallLog.h"
#include "common/ZylInstallProgress.h"
#include "common/ZylRegKey.h"
#include "common/ZylUIMessageProxy.h"
#include "config/InstalledProduct.h"
#include "config/ProductInfo.h"
#include "config/ZylPackageXmlCache.h"
#include "config/ZylUninstallLog.h"
#include "config/ZylUninstallLogFactory.h"
#include "engine/ZylCommonDoExecuteWork.h"
#include "engine/ZylInstallDBEngineWorker.h"

#include <boost/algorithm/string/replace.hpp>

#include <algorithm>

#include <windows.h>
#include <shellapi.h>

namespace ck = ConfigKeys;

namespace {

const UIMessageId kEngineProgramMissing = 20;
const wchar_t kOldVersionPlaceholder[] = L"%OLDVERVALUE%";
const wchar_t kAppPathPrefix[] = L"%APPPATH%\\";
const wchar_t kSharedComponentValue[] = L"SharedComponent";
const wchar_t kMuiCacheKeyOld[] = L"Software\\Microsoft\\Windows\\ShellNoRoam\\MUICache";
const wchar_t kMuiCacheKey[] = L"Software\\Classes\\Local Settings\\Software\\Microsoft\\Windows\\Shell\\MuiCache";
const wchar_t kFriendlyAppName[] = L".FriendlyAppName";
const wchar_t kApplicationCompany[] = L".ApplicationCompany";
const wchar_t kOldVersionRoot[] = L"HKEY_LOCAL_MACHINE";

bool IsTemplateParams(const std::wstring& text)
{
    return text == ck::TemplateParams;
}

} // namespace

ZylComponentInstaller::ZylComponentInstaller(ComponentRecord source) : record(std::move(source))
{
    // Reads record and not source, whose strings have been moved out by now.
    xml = ZylInstallXmlCenter::Instance()->GetXml(record.PackagePath, record.ConfigFolder);
}

bool ZylComponentInstaller::IsSilent() const
{
    return ZylInstallCmdParse::Instance()->IsSilent();
}

void ZylComponentInstaller::Record(const std::wstring& data, const std::wstring& kind)
{
    // Only sets the line; the caller still has to save the log.
    log->SetValue(data, kind);
}

bool ZylComponentInstaller::FindItem(const wchar_t* itemName, const std::wstring& id)
{
    // Going back to the first item for each search lets the include list name the items in another
    // order than the document does. Without it, an item lying before the previous match would not
    // be found.
    xml->ResetMainPos();
    while (xml->FindElem(itemName)) {
        if (xml->GetAttrib(ck::XmlId) == id) {
            return true;
        }
    }
    return false;
}

bool ZylComponentInstaller::DoInstall(std::vector<ExtraShortcut>& extraShortcuts)
{
    const auto installLog = GetInstallLog();
    installLog->Info(L"DoInstall Begin: %ls", record.Caption.c_str());
    log = ZylUninstallLogFactory::Instance().GetLog(record.LogPath, record.IniUTF8);
    if (!log) {
        // No log can hold the records: nothing may be changed that a
        // removal could not take back.
        installLog->Warning(L"DoInstall: no uninstall log for %ls", record.LogPath.c_str());
        return false;
    }
    // Must stay ahead of the steps that record something: it sets currentEntry and begins the log
    // entry their lines belong to.
    CreateCompAlias();
    installLog->Info(L"CreateCompAlias Complete");
    installDBEngines();
    installLog->Info(L"installDBEngines Complete");
    // The database engines have been dealt with by now; a false result ends the installation
    // before files, registry and shortcuts are touched.
    if (!shellExecuteByXml(ExecuteKind::BeforeInstall)) {
        installLog->WriteWarning(SharedConstants::ExecuteReturnInfoPrefix);
        return false;
    }
    installLog->Info(L"shellExecuteByXmlBeforeInstall Complete");
    RecordUninstallExecutes();
    shellCopyFilesByXml();
    installLog->Info(L"shellCopyFilesByXml Complete");
    createRegistryByXml();
    createAssociateByXml();
    installLog->Info(L"createAssociateByXml Complete");
    createLinkByXml(extraShortcuts);
    installLog->Info(L"createLinkByXml Complete");
    ClearMuiCache();
    writeIniByXml();
    installSystemEnv();
    installLog->Info(L"installSystemEnv Complete");
    // The result is not used: files and registry entries are in place already, so the remaining
    // records are written either way.
    shellExecuteByXml(ExecuteKind::AfterInstall);
    installLog->Info(L"shellExecuteByXmlAfterInstall Complete");
    AddSharedComponent();
    RecordOldVerRegistry();
    if (!record.OldVerKey.empty()) {
        Record(MakePathRecordData(record.OldVerKey), UninstallRecordKind::OldVerKey);
        log->Save();
    }
    WriteInstallGUID();
    log->SyncBackup();
    // The tree path is read late on purpose of order: CreateCompAlias may have replaced it by the
    // alias. A fileCount of 0 gives an amount of 10, a fileCount of 25 gives 35.
    ZylInstallProgress::Instance()->SetComponentAmount(record.TreePath, static_cast<std::uint32_t>(fileCount + 10));
    installLog->Info(L"DoInstall End");
    return true;
}

void ZylComponentInstaller::CreateCompAlias()
{
    currentEntry = MakeAliasPath(record, std::wstring());
    log->BeginEntry(currentEntry, true);
    if (log->IsXmlFormat()) {
        RecordMadeInstallFolder();
        log->Save();
        return;
    }
    const std::wstring marker = record.IsX64 ? GetX64Marker() : std::wstring();
    const std::wstring treePart = currentEntry.substr(0, currentEntry.rfind(L'>'));
    if (record.CompAlias.empty()) {
        log->SetValue(treePart + L">", currentEntry + marker);
    } else {
        currentEntry = MakeAliasPath(record, record.CompAlias);
        log->BeginEntry(currentEntry, true);
        log->SetValue(record.CompAlias, treePart + marker);
        record.TreePath = record.CompAlias + L">";
    }
    RecordMadeInstallFolder();
    log->Save();
}

void ZylComponentInstaller::RecordMadeInstallFolder()
{
    if (!record.MadeInstallFolder.empty()) {
        Record(MakePathRecordData(record.MadeInstallFolder), UninstallRecordKind::CreateFolder);
    }
}

void ZylComponentInstaller::MakeEngineCommand(const std::wstring& driverPath, const std::wstring& name,
                                              std::wstring& program, std::wstring& parameters)
{
    // No separator is added, so driverPath must end with a backslash. This is the default; engines
    // with a setup folder of their own replace it below, for example "MSDE2000" with
    // "MSDE2000\step.exe" and " /qn /wait".
    program = driverPath + name + L".exe";
    parameters.clear();
    if (name == L"MDAC27") {
        parameters = L"/q:a /c:\"dasetup.exe /q /n\"";
    } else if (_wcsicmp(name.c_str(), L"VB6RTL") == 0) {
        parameters = L"/s";
    } else if (_wcsicmp(name.c_str(), L"DOTNETFX11") == 0) {
        program = driverPath + name + L"\\install.exe";
        parameters = L" /Q";
    } else if (_wcsicmp(name.c_str(), L"MSDE2000") == 0) {
        program = driverPath + name + L"\\step.exe";
        parameters = L" /qn /wait";
    }
}

void ZylComponentInstaller::installDBEngines()
{
    ForEachItem(ck::XmlDBEngines, ck::XmlDBEngine, record.IncludeDBEngine, [this](const std::wstring&) {
        const std::wstring name = ReadChildText(*xml, ck::XmlEngineName);
        // enginesRun lives as long as this installer and catches a name that the component's items
        // repeat. A return inside this lambda ends only the current item; the loop goes on with
        // the next one.
        if (name.empty() || std::find(enginesRun.begin(), enginesRun.end(), name) != enginesRun.end()) {
            return;
        }
        std::wstring program;
        std::wstring parameters;
        MakeEngineCommand(record.DriverPath, name, program, parameters);
        // Each engine stands alone: one that is installed already, or whose
        // program is missing, does not keep the others from being installed.
        if (IsDBEngineRecorded(name, record.ProjectGUID)) {
            return;
        }
        if (!FileExists(program)) {
            if (!IsSilent()) {
                ZylUIMessageProxy::Instance()->ShowInfo(kEngineProgramMissing, {program});
            }
            GetInstallLog()->WriteInfo(L"Drive File Not Found");
            return;
        }
        ZylInstallDBEngineWorker worker(ExecuteJob{program, parameters, !IsSilent()});
        RunWorker(worker);
        GetInstallLog()->Info(L"execute DBEngine: FileName is %ls, Params is %ls", program.c_str(),
                              parameters.c_str());
        AddDBEngineRecord(name, record.ProjectGUID);
        enginesRun.push_back(name);
    });
}

bool ZylComponentInstaller::shellExecuteByXml(const std::wstring& kind)
{
    bool succeeded = true;
    ForEachItem(ck::XmlExecutes, ck::XmlExecute, record.IncludeExecute, [&](const std::wstring&) {
        // ForEachItem cannot be stopped from inside, so after a failure the remaining items are
        // visited but passed over.
        if (!succeeded) {
            return;
        }
        std::wstring text;
        // An element named after the kind decides alone, and only the exact text "1" runs the
        // item. Without that element the item runs only after the installation, and only if
        // neither earlier time is flagged. So an item with no timing at all runs once, at the end,
        // while one flagged "1" for two times runs at both.
        if (FindChildText(*xml, kind, text)) {
            if (text != L"1") {
                return;
            }
        } else if (kind != ExecuteKind::AfterInstall || ReadChildFlag(*xml, ExecuteKind::BeforeInstall, false) ||
                   ReadChildFlag(*xml, ExecuteKind::BeforeCheckVersion, false)) {
            // An item that asks to run at another time has run then.
            return;
        }
        succeeded = ShellExecuteItem(ReadExecuteItem(*xml));
    });
    return succeeded;
}

bool ZylComponentInstaller::ShellExecuteItem(ExecuteItem item)
{
    if (item.ExecuteWhenUninstall) {
        return true;
    }
    std::wstring parameters = IsTemplateParams(item.Params) ? std::wstring() : item.Params;
    if (!parameters.empty()) {
        Expand(parameters);
        boost::algorithm::ireplace_all(parameters, kOldVersionPlaceholder, oldVersionValue);
    }
    const bool show = item.ShowWindow && !IsSilent();
    const int mode = show ? SW_SHOW : SW_HIDE;
    if (_wcsicmp(item.FileName.c_str(), L"cmd") == 0) {
        // The system's shell, in its own folder: neither a cmd.exe beside
        // the installer nor the package folder as its current one.
        ShellExecuteW(nullptr, nullptr, SystemProgramPath(L"cmd.exe").c_str(), parameters.c_str(),
                      GetSystemPath().c_str(), mode);
        GetInstallLog()->Info(L"cmd Params:%ls", parameters.c_str());
        return true;
    }
    std::wstring program = item.FileName;
    Expand(program);
    if (!FileExists(program)) {
        program = item.FileName;
        const std::size_t prefix = program.find(kAppPathPrefix);
        if (prefix != std::wstring::npos) {
            program.replace(prefix, std::wstring(kAppPathPrefix).size(), record.PackageFolder);
        }
    }
    if (!FileExists(program)) {
        program = record.PackageFolder + item.FileName;
    }
    if (!FileExists(program)) {
        GetInstallLog()->Warning(L"Execute File is not Exist:%ls", program.c_str());
        return true;
    }
    if (FileExists(item.ErrorLogFile)) {
        DeleteFileW(item.ErrorLogFile.c_str());
    }
    if (item.Wait) {
        ZylCommonDoExecuteWork worker(ExecuteJob{program, parameters, show});
        RunWorker(worker);
        GetInstallLog()->Info(L"wait Execute: File is %ls, params is %ls", program.c_str(), parameters.c_str());
    } else {
        ShellExecuteW(nullptr, nullptr, program.c_str(), parameters.c_str(), GetDirectoryPart(program).c_str(), mode);
        GetInstallLog()->Info(L"Execute: File is %ls, params is %ls", program.c_str(), parameters.c_str());
    }
    return true;
}

void ZylComponentInstaller::RecordUninstallExecutes()
{
    bool recorded = false;
    ForEachItem(ck::XmlExecutes, ck::XmlExecute, record.IncludeExecute, [&](const std::wstring&) {
        const ExecuteItem item = ReadExecuteItem(*xml);
        if (!item.ExecuteWhenUninstall) {
            return;
        }
        std::wstring file = item.FileName;
        std::wstring parameters = IsTemplateParams(item.Params) ? std::wstring() : item.Params;
        // Expanded now, while the component's record is at hand, so that the log line holds the
        // finished command.
        Expand(file);
        Expand(parameters);
        Record(MakeExecuteRecordData(file, parameters, item.Wait, item.ShowWindow), UninstallRecordKind::Execute);
        recorded = true;
    });
    // The uninstaller orders removals by the index, whatever the component
    // holds.
    if (record.UninstallNodeIndex != -1) {
        log->SetValue(UninstallLogValue::UninstallNodeIndex, std::to_wstring(record.UninstallNodeIndex));
        recorded = true;
    }
    if (recorded) {
        log->Save();
    }
}

// Besides removing the cached names of the main program, this writes the component's identity into
// its log entry. The two parts are independent: without a main program the GUID, name and version
// are still recorded.
void ZylComponentInstaller::ClearMuiCache()
{
    if (!record.MainApp.empty()) {
        std::wstring mainApp = record.MainApp;
        Expand(mainApp);
        OSVERSIONINFOEXW version = {};
        // Windows up to major version 5, such as XP, keeps this cache under "ShellNoRoam"; later
        // ones use the other key, which is also taken when the version cannot be read.
        const wchar_t* cacheKey = GetOsVersion(version) && version.dwMajorVersion <= 5 ? kMuiCacheKeyOld : kMuiCacheKey;
        ZylRegKey mui(HKEY_CURRENT_USER, KEY_ALL_ACCESS);
        if (mui.KeyExists(cacheKey) && mui.Open(cacheKey)) {
            // The cache names its values by the program's full path plus a suffix, as in
            // "C:\App\a.exe.FriendlyAppName". Deleting them makes Windows read the texts from the
            // new program file again.
            RegDeleteValueW(mui.key, (mainApp + kFriendlyAppName).c_str());
            RegDeleteValueW(mui.key, (mainApp + kApplicationCompany).c_str());
        }
        log->SetValue(UninstallLogValue::MainApp, mainApp);
    }
    if (!record.GUID.empty()) {
        log->SetValue(UninstallLogValue::Guid, record.GUID);
    }
    // Name and version are recorded only as a pair; the four values after them may then be written
    // empty.
    if (!record.AppName.empty() && !record.Version.empty()) {
        log->SetValue(UninstallLogValue::AppName, record.AppName);
        log->SetValue(UninstallLogValue::Version, record.Version);
        log->SetValue(UninstallLogValue::SubProduct, record.SubProduct);
        log->SetValue(UninstallLogValue::ModuleName, record.ModuleName);
        log->SetValue(UninstallLogValue::ModuleVersion, record.ModuleVersion);
    }
    log->Save();
}

void ZylComponentInstaller::AddSharedComponent()
{
    if (!record.SharedComponent) {
        return;
    }
    ZylRegKey reg(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS);
    if (!reg.Open(GetUninstallEntryPath(record.ProjectGUID), true)) {
        return;
    }
    // The value is a row of bracketed entries, such as "[A>B][A>C]". Installing the same component
    // again finds its token and leaves the row unchanged.
    const std::wstring token = L"[" + currentEntry + L"]";
    const std::wstring marks = reg.GetString(kSharedComponentValue);
    // The whole token: an entry's name may occur inside another's.
    if (marks.find(token) == std::wstring::npos) {
        reg.SetString(kSharedComponentValue, marks + token);
    }
}

void ZylComponentInstaller::RecordOldVerRegistry()
{
    if (record.OldVerRegForUninstall.empty()) {
        return;
    }
    const std::vector<std::wstring> parts = SplitAtAsterisks(record.OldVerRegForUninstall);
    // The setting must have exactly three parts: key path, value name and data.
    // "Software\X*Ver*2.0" writes "2.0" to the value "Ver" of "Software\X" under
    // HKEY_LOCAL_MACHINE; another number of parts writes nothing. Placeholders are expanded in the
    // data only.
    if (parts.size() != 3) {
        return;
    }
    std::wstring value = parts[2];
    Expand(value);
    WriteOldVerRegistry(kOldVersionRoot, parts[0], parts[1], value);
}

void ZylComponentInstaller::WriteInstallGUID()
{
    if (record.GUID.empty()) {
        return;
    }
    // The 32-bit view is asked for explicitly, so the place does not depend on whether the
    // installer is a 32-bit or 64-bit process.
    ZylRegKey reg(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS | KEY_WOW64_32KEY);
    if (reg.Open(SharedConstants::InstallGuidKeyPath, true)) {
        // The component's GUID is the value's name and the project's GUID its data, so a later
        // installation of the same component under another project replaces the earlier owner.
        reg.SetString(record.GUID, record.ProjectGUID);
    }
}
