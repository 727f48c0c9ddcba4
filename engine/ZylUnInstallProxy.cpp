#include "engine/ZylUnInstallProxy.h"

#include "common/ConfigKeys.h"
#include "common/FileHelpers.h"
#include "common/PathHelpers.h"
#include "common/RestoreCurrentDirectory.h"
#include "common/SharedConstants.h"
#include "common/SystemHelpers.h"
#include "common/ZylInstallLog.h"
#include "common/ZylRegKey.h"
#include "common/ZylUIMessageProxy.h"
#include "config/ZylUninstallLog.h"
#include "config/ZylUninstallLogFactory.h"
#include "engine/IniFileValue.h"
#include "engine/InstallResultRecord.h"
#include "engine/UndoSteps.h"
#include "engine/UninstallRecords.h"
#include "engine/UninstallEntryValues.h"
#include "engine/ZylCommonDoExecuteWork.h"
#include "engine/ZylInstallDeleteFileWorker.h"
#include "engine/ZylInstallDeletePathWorker.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>

namespace {

constexpr wchar_t SharedComponentValue[] = L"SharedComponent";
constexpr UIMessageId SharedFileQuestion = 22;
// The WOW64 flags pick the registry view whatever the bitness of this process; KEY_ALL_ACCESS
// alone means the process's default view.
constexpr REGSAM View64 = KEY_ALL_ACCESS | KEY_WOW64_64KEY;
constexpr REGSAM View32 = KEY_ALL_ACCESS | KEY_WOW64_32KEY;

void Info(const std::wstring& text)
{
    GetInstallLog()->WriteInfo(text);
}

// Walks the record lines from the last to the first; handle(data, kind)
// returns true for a line that it handled and that goes from the list.
template <typename Handle>
void ForEachRecordFromLast(std::vector<std::wstring>& lines, Handle handle)
{
    // With three lines i takes the values 2, 1 and 0; testing before the decrement keeps the
    // unsigned index from wrapping. Going backwards undoes later records first, and erasing line i
    // moves only lines that were already visited. Lines that do not split into data and kind stay
    // in the list.
    for (std::size_t i = lines.size(); i-- > 0;) {
        std::wstring data;
        std::wstring kind;
        if (SplitRecordLine(lines[i], data, kind) && handle(data, kind)) {
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

bool IsKind(const std::wstring& kind, const wchar_t* name)
{
    return EqualsIgnoringCase(kind, name);
}

// Compares the file name alone, so the folder of the log plays no part.
bool IsSharedComponentsLog(const std::wstring& path)
{
    const std::wstring name = GetFileNamePart(path);
    return EqualsIgnoringCase(name, ConfigKeys::SharedComponentsIsuFile) ||
           EqualsIgnoringCase(name, ConfigKeys::SharedComponentsXmlFile);
}

std::wstring UninstallEntryPath(const std::wstring& productKey)
{
    return SharedConstants::UninstallKeyPath + productKey;
}

// "a;;b;" gives "a" and "b". After a final ';' start equals the text's length, which substr
// accepts, and the empty piece is dropped.
std::vector<std::wstring> SplitIdents(const std::wstring& text)
{
    std::vector<std::wstring> idents;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(L';', start);
        std::wstring piece = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        if (!piece.empty()) {
            idents.push_back(piece);
        }
        if (end == std::wstring::npos) {
            return idents;
        }
        start = end + 1;
    }
}

// Takes away what the item's write made, and nothing the file held
// before: the file only when the write made it. A record of an older
// installer does not say: its value goes, and the file once nothing else
// is left in it.
void TakeBackIniValue(const WriteIniItem& item, int made, bool utf8)
{
    switch (made) {
    case static_cast<int>(IniValueMade::Nothing):
        return;
    case static_cast<int>(IniValueMade::File):
        DeleteFileW(item.IniFileName.c_str());
        return;
    default:
        RemoveIniFileValue(item.IniFileName, item.Section, item.Ident, made != static_cast<int>(IniValueMade::Key),
                           utf8);
    }
    if (made < 0 && IsIniFileEmpty(item.IniFileName, utf8)) {
        DeleteFileW(item.IniFileName.c_str());
    }
}

} // namespace

// The factory may yield no log. Uninstall and DoUninstallComponent test for that; the steps below
// them use log without a test of their own.
ZylUnInstallProxy::ZylUnInstallProxy(const UninstallParam& value)
    : param(value), log(ZylUninstallLogFactory::Instance().GetLog(value.logPath, value.utf8))
{
}

// The keys pointer is kept rather than the list copied, so the list has to live as long as this
// object can add to it. Null leaves an earlier list in use.
void ZylUnInstallProxy::Uninstall(std::vector<std::wstring>* keys)
{
    if (keys) {
        leftOverKeys = keys;
    }
    if (!log) {
        GetInstallLog()->WriteWarning(L"no uninstall log: " + param.logPath);
        return;
    }
    // A value equal to TemplateOtherUnInstall is treated like an empty one. The other components
    // come from the same log, so an empty log makes the loop pointless.
    if (!param.otherUninstall.empty() &&
        !EqualsIgnoringCase(param.otherUninstall, ConfigKeys::TemplateOtherUnInstall) && !log->IsEmpty()) {
        for (const std::wstring& other : SplitIdents(param.otherUninstall)) {
            DoUninstallComponent(other, std::wstring());
        }
    }
    DoUninstallComponent(param.ident, param.compAlias);
    // Other entries in the log mean that parts of the product are still installed and its link is
    // still needed. The log of the shared components does not stand for a product, so it is left
    // out.
    if (log->IsEmpty() && !IsSharedComponentsLog(param.logPath)) {
        RemoveProductLinkFile(param.productKey);
    }
}

void ZylUnInstallProxy::DoUninstallComponent(const std::wstring& ident, const std::wstring& aliasCaption)
{
    if (!log) {
        return;
    }
    Info(L"DoUninstallComponent begin:" + ident);
    const std::wstring entry = GetRealIdent(ident, aliasCaption);
    if (entry.empty()) {
        Info(L"GetRealIdent is Empty");
        return;
    }
    std::vector<std::wstring> lines = log->GetEntryLines(entry);
    if (lines.empty() && !HasEntry(entry)) {
        Info(L"Query Uninstall Log Failed, sRealIdent = " + entry);
        return;
    }
    Info(L"readSectionKeyValue Finished");
    madeFolders = FoldersTheInstallationMade(lines);
    BeforeUndo(entry, lines);
    doUnSysEnvs(lines);
    Info(L"doUnSysEnvs Finished");
    doUnWriteINIs(lines);
    doExecutes(lines);
    Info(L"doExecutes Finished");
    doDeleteLinkFiles(lines);
    Info(L"doDeleteLinkFiles Finished");
    doDeleteRegValues(lines);
    Info(L"doDeleteRegValues Finished");
    doDeleteRegKeys(lines);
    Info(L"doDeleteRegKeys Finished");
    doDeleteFiles(lines);
    Info(L"doDeleteFiles Finished");
    doDeletePaths(lines);
    Info(L"doDeletePaths Finished");
    DeleteInstallGUID(entry);
    WriteUninstallRecord(entry);
    log->RemoveEntry(entry);
    log->Save();
    log->SyncBackup();
    if (log->IsEmpty()) {
        DeleteEmptiedLog();
    }
    RemoveSharedComponent(param.productKey, entry);
    Info(L"DoUninstallComponent Finished");
}

std::wstring ZylUnInstallProxy::GetRealIdent(const std::wstring& ident, const std::wstring& aliasCaption)
{
    return log->FindEntry(ident, aliasCaption, isX64);
}

// Called with the lines by reference before the first undo step, so changes made here would reach
// every step. This body changes nothing.
void ZylUnInstallProxy::BeforeUndo(const std::wstring&, std::vector<std::wstring>&)
{
}

// Called for a record as soon as its kind matches, before it is parsed, so unreadable records
// count as well. doDeleteFiles and doDeletePaths do not call it.
void ZylUnInstallProxy::OnRecordHandled()
{
}

// The worker is a local object, so RunWorker must be done with it when it returns. The show
// command is reduced to a yes or no, with anything but SW_SHOW meaning hidden.
void ZylUnInstallProxy::RunWaitedProgram(const std::wstring& program, const std::wstring& parameters,
                                         int showCommand)
{
    ExecuteJob job;
    job.program = program;
    job.parameters = parameters;
    job.show = showCommand == SW_SHOW;
    ZylCommonDoExecuteWork worker(job);
    RunWorker(worker);
}

void ZylUnInstallProxy::RunDeleteFiles(const std::vector<std::wstring>& files, const std::vector<std::wstring>& made)
{
    ZylInstallDeleteFileWorker worker(files, made);
    RunWorker(worker);
}

void ZylUnInstallProxy::RunDeletePaths(const std::vector<std::wstring>& folders,
                                       const std::vector<std::wstring>& made)
{
    ZylInstallDeletePathWorker worker(folders, made);
    RunWorker(worker);
}

// Without a controller nobody can be asked, and the answer is no: the file stays.
bool ZylUnInstallProxy::ConfirmSharedFileDeletion(const std::wstring& path)
{
    ZylUIMessageProxy* proxy = ZylUIMessageProxy::Instance();
    return proxy->GetController() && proxy->ShowConfirm(SharedFileQuestion, {path}) == 1;
}

void ZylUnInstallProxy::doUnSysEnvs(std::vector<std::wstring>& lines)
{
    ForEachRecordFromLast(lines, [this](const std::wstring& data, const std::wstring& kind) {
        if (!IsKind(kind, UninstallRecordKind::SystemEnvironment)) {
            return false;
        }
        OnRecordHandled();
        EnvironmentItem item;
        // A variable not marked for deletion stays in the system, but its line is still taken from
        // the list as handled.
        if (ParseEnvironmentRecord(data, item) && item.DeleteWhenUninstall) {
            RemoveSystemEnvironmentEntry(item.SysEnvVarName, item.SysEnvVarValue);
        }
        return true;
    });
}

void ZylUnInstallProxy::doUnWriteINIs(std::vector<std::wstring>& lines)
{
    ForEachRecordFromLast(lines, [this](const std::wstring& data, const std::wstring& kind) {
        if (!IsKind(kind, UninstallRecordKind::WriteInis)) {
            return false;
        }
        OnRecordHandled();
        WriteIniItem item;
        int made = -1;
        if (!ParseWriteIniRecord(data, item, &made)) {
            return true;
        }
        const std::wstring refusal = RecordPathRefusal(item.IniFileName);
        if (!refusal.empty()) {
            LogRefusedRecord(kind, data, refusal);
            return true;
        }
        if (!IsIniFileName(item.IniFileName)) {
            // Nothing could be written back into such a file: deleting it
            // would only lose the user's file.
            GetInstallLog()->WriteWarning(L"INI write not undone, not an INI file: " + item.IniFileName);
            return true;
        }
        if (item.WritePeriod == L"0") {
            SetIniFileValue(item.IniFileName, item.Section, item.Ident, item.Value, param.utf8);
        }
        if (item.DeleteWhenUninstall && FileExists(item.IniFileName)) {
            TakeBackIniValue(item, made, param.utf8);
        }
        return true;
    });
}

void ZylUnInstallProxy::doExecutes(std::vector<std::wstring>& lines)
{
    ForEachRecordFromLast(lines, [this](const std::wstring& data, const std::wstring& kind) {
        if (!IsKind(kind, UninstallRecordKind::Execute)) {
            return false;
        }
        OnRecordHandled();
        ExecuteItem item;
        // Unlike the environment and INI steps, a record that cannot be parsed stays in the list,
        // because false means not handled.
        if (!ParseExecuteRecord(data, param.oldVersionValue, item)) {
            return false;
        }
        RunRecordedProgram(item.FileName, item.Params, item.Wait, item.ShowWindow);
        return true;
    });
}

void ZylUnInstallProxy::RunRecordedProgram(const std::wstring& file, const std::wstring& parameters, bool wait,
                                           bool showWindow)
{
    RestoreCurrentDirectory restore;
    // A silent uninstall hides the program's window even when the record asks for it to be shown.
    const int show = showWindow && !param.silent ? SW_SHOW : SW_HIDE;
    const RemovalCommand command = MakeRemovalCommand(file, parameters, show == SW_SHOW);
    if (wait) {
        RunWaitedProgram(command.program, command.parameters, show);
        GetInstallLog()->Info(L"wait Execute: File is %ls, params is %ls", command.program.c_str(),
                              command.parameters.c_str());
    } else {
        // ShellExecuteW does not wait for the program to end, so the undo steps go on at once. The
        // program starts in its own folder.
        ShellExecuteW(nullptr, nullptr, command.program.c_str(), command.parameters.c_str(),
                      GetDirectoryPart(command.program).c_str(), show);
        GetInstallLog()->Info(L"Execute: File is %ls, params is %ls", command.program.c_str(),
                              command.parameters.c_str());
    }
}

void ZylUnInstallProxy::doDeleteLinkFiles(std::vector<std::wstring>& lines)
{
    ForEachRecordFromLast(lines, [this](const std::wstring& data, const std::wstring& kind) {
        if (!IsKind(kind, UninstallRecordKind::Link)) {
            return false;
        }
        OnRecordHandled();
        PathRecord record;
        if (!ParsePathRecord(data, record)) {
            return true;
        }
        const std::wstring refusal = RecordLinkRefusal(record.path);
        if (!refusal.empty()) {
            LogRefusedRecord(kind, data, refusal);
        } else {
            OSVERSIONINFOEXW version = {};
            if (GetOsVersion(version) && version.dwMajorVersion >= 6) {
                ShellExecuteW(nullptr, L"TaskbarUnPin", record.path.c_str(), nullptr, nullptr, SW_SHOW);
            }
            RemoveSharedDllValue(record.path);
            DeleteFileAndEmptyParents(record.path);
        }
        return true;
    });
}

void ZylUnInstallProxy::doDeleteRegValues(std::vector<std::wstring>& lines)
{
    ForEachRecordFromLast(lines, [this](const std::wstring& data, const std::wstring& kind) {
        const bool current = IsKind(kind, UninstallRecordKind::Reg);
        if (!current && !IsKind(kind, UninstallRecordKind::OldVerReg)) {
            return false;
        }
        OnRecordHandled();
        RegValueRecord record;
        if (current ? ParseRegValueRecord(data, record) : ParseOldVerRegValueRecord(data, record)) {
            const std::wstring refusal = RecordKeyRefusal(record.keyPath);
            if (!refusal.empty()) {
                LogRefusedRecord(kind, data, refusal);
            } else {
                current ? UndoRegValue(record) : UndoOldVerRegValue(record);
            }
        }
        return true;
    });
}

// A record that names its view is undone there. Without one, the default view is used and, for a
// 64-bit component, the 64-bit view as well, so such a record leads to two deletions.
void ZylUnInstallProxy::UndoRegValue(const RegValueRecord& record)
{
    std::vector<REGSAM> views;
    if (record.view == RecordView::Reg64) {
        views = {View64};
    } else if (record.view == RecordView::Reg32) {
        views = {KEY_ALL_ACCESS};
    } else {
        views = {KEY_ALL_ACCESS};
        if (isX64) {
            views.push_back(View64);
        }
    }
    for (REGSAM access : views) {
        ZylRegKey key(record.root, access);
        DeleteRegValue(key, record.keyPath, record.valueName);
    }
}

// Records of this older kind are undone in the 32-bit view, whatever isX64 says.
void ZylUnInstallProxy::UndoOldVerRegValue(const RegValueRecord& record)
{
    ZylRegKey key(record.root, View32);
    DeleteRegValue(key, record.keyPath, record.valueName);
}

void ZylUnInstallProxy::doDeleteRegKeys(std::vector<std::wstring>& lines)
{
    ForEachRecordFromLast(lines, [this](const std::wstring& data, const std::wstring& kind) {
        const bool current = IsKind(kind, UninstallRecordKind::CreateKey);
        if (!current && !IsKind(kind, UninstallRecordKind::OldVerCreateKey)) {
            return false;
        }
        OnRecordHandled();
        RegKeyRecord record;
        if (current ? ParseRegKeyRecord(data, record) : ParseOldVerRegKeyRecord(data, record)) {
            const std::wstring refusal = RecordKeyRefusal(record.keyPath);
            if (!refusal.empty()) {
                LogRefusedRecord(kind, data, refusal);
            } else {
                current ? UndoRegKey(record) : UndoOldVerRegKey(record);
            }
        }
        return true;
    });
}

void ZylUnInstallProxy::UndoRegKey(const RegKeyRecord& record)
{
    // A record without a view follows the component's bitness; an explicit one overrides it.
    const bool x64 = record.view == RecordView::Reg64 || (record.view == RecordView::Unspecified && isX64);
    // The default view always: a 64-bit record also takes an empty key of
    // its path in the 32-bit view with it.
    ZylRegKey defaultView(record.root, KEY_ALL_ACCESS);
    DeleteEmptyRegKey(record.rootName, defaultView, record.keyPath, false);
    if (x64) {
        ZylRegKey view64(record.root, View64);
        DeleteEmptyRegKey(record.rootName, view64, record.keyPath, true);
    }
}

void ZylUnInstallProxy::UndoOldVerRegKey(const RegKeyRecord& record)
{
    ZylRegKey key(record.root, View32);
    DeleteEmptyRegKey(record.rootName, key, record.keyPath, false);
}

// Deletes a key only if it has neither subkeys nor values, so data added by the user or another
// program survives. A path that normalizes to nothing would mean the root itself and is passed
// over. As records are walked backwards, a subkey recorded after its parent goes first, which can
// leave the parent empty in time for its own turn.
void ZylUnInstallProxy::DeleteEmptyRegKey(const std::wstring& rootName, ZylRegKey& key, const std::wstring& keyPath,
                                          bool x64)
{
    if (ZylRegKey::NormalizePath(keyPath).empty() || !key.KeyExists(keyPath)) {
        return;
    }
    if (key.HasNoSubKeys(keyPath) && key.HasNoValues(keyPath)) {
        key.DeleteKey(keyPath);
        return;
    }
    // The entry is root name, separator and path, with the 64-bit marker as a further field, so
    // that the caller can tell which view the key was left in.
    if (leftOverKeys) {
        std::wstring leftOver = rootName + RegistryFieldSeparator + keyPath;
        if (x64) {
            leftOver += RegistryFieldSeparator + std::wstring(RegistryView64Marker);
        }
        leftOverKeys->push_back(leftOver);
    }
}

void ZylUnInstallProxy::doDeleteFiles(std::vector<std::wstring>& lines)
{
    std::vector<std::wstring> files;
    // One opening of the shared-DLL key serves every record.
    ZylRegKey sharedDlls(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS);
    OpenSharedDlls(sharedDlls);
    SharedDllCountReader counts;
    ForEachRecordFromLast(lines, [&](const std::wstring& data, const std::wstring& kind) {
        if (!UninstallRecordKind::IsFileCopyKind(kind)) {
            return false;
        }
        const std::wstring path = UnescapeRecordData(data);
        const std::wstring refusal = RecordPathRefusal(path);
        if (!refusal.empty()) {
            LogRefusedRecord(kind, data, refusal);
            return false;
        }
        const int flags = ParseFileCopyFlags(kind);
        const bool counted = (flags & UninstallRecordKind::FileShared) != 0;
        if (!(flags & UninstallRecordKind::FileUninstall)) {
            return false;
        }
        // Only a record of a file that the product counted touches its
        // count: the count of a missing file goes down by the product's one.
        if (path.empty() || !FileExists(path)) {
            if (counted) {
                DecrementSharedDllCount(path);
            }
            return false;
        }
        if (!counted) {
            if (counts.IsCounted(path)) {
                GetInstallLog()->WriteInfo(L"file kept, another product counts it: " + path);
            } else {
                files.push_back(path);
            }
        } else {
            DecideSharedFile(sharedDlls, counts, path, files, (flags & UninstallRecordKind::FileDeleteConfirm) != 0);
        }
        return false;
    });
    if (!files.empty()) {
        RunDeleteFiles(files, madeFolders);
    }
}

void ZylUnInstallProxy::DecideSharedFile(ZylRegKey& sharedDlls, SharedDllCountReader& counts, const std::wstring& path,
                                         std::vector<std::wstring>& files, bool confirm)
{
    const int count = DecrementSharedDllCount(path);
    if (count > 0) {
        return;
    }
    // A count of the other registry view is another product's.
    if (counts.IsCounted(path)) {
        GetInstallLog()->WriteInfo(L"file kept, another product counts it: " + path);
        return;
    }
    if (count == -1) {
        if (confirm && !param.silent && ConfirmSharedFileDeletion(path)) {
            RemoveSharedDllAndCollect(sharedDlls, path, files);
        }
    } else {
        RemoveSharedDllAndCollect(sharedDlls, path, files);
    }
}

void ZylUnInstallProxy::doDeletePaths(std::vector<std::wstring>& lines)
{
    std::vector<std::wstring> folders;
    ForEachRecordFromLast(lines, [&folders](const std::wstring& data, const std::wstring& kind) {
        if (!IsKind(kind, UninstallRecordKind::CreateFolder)) {
            return false;
        }
        PathRecord record;
        if (ParsePathRecord(data, record)) {
            const std::wstring refusal = RecordPathRefusal(record.path);
            if (refusal.empty()) {
                folders.push_back(record.path);
            } else {
                LogRefusedRecord(kind, data, refusal);
            }
        }
        return true;
    });
    if (!folders.empty()) {
        RunDeletePaths(folders, madeFolders);
    }
}

// Removes only the value named after the GUID; the key is left for the other values in it. An
// entry without a GUID has nothing to remove.
void ZylUnInstallProxy::DeleteInstallGUID(const std::wstring& entry)
{
    const std::wstring guid = log->GetValue(entry, UninstallLogValue::Guid, std::wstring());
    if (guid.empty()) {
        return;
    }
    ZylRegKey key(HKEY_LOCAL_MACHINE, View32);
    if (key.Open(SharedConstants::InstallGuidKeyPath, false) && key.ValueExists(guid)) {
        RegDeleteValueW(key.key, guid.c_str());
    }
}

// A record without a product name or version would say nothing useful, so none is written then.
// The remaining fields may be empty.
void ZylUnInstallProxy::WriteUninstallRecord(const std::wstring& entry)
{
    InstallResultRecord record;
    record.product = log->GetValue(entry, UninstallLogValue::AppName, std::wstring());
    record.version = log->GetValue(entry, UninstallLogValue::Version, std::wstring());
    if (record.product.empty() || record.version.empty()) {
        return;
    }
    record.subProduct = log->GetValue(entry, UninstallLogValue::SubProduct, std::wstring());
    record.moduleName = log->GetValue(entry, UninstallLogValue::ModuleName, std::wstring());
    record.moduleVersion = log->GetValue(entry, UninstallLogValue::ModuleVersion, std::wstring());
    record.productBits = UsageBits(isX64);
    record.installFlag = UsageFlagUninstall;
    record.silent = UsageSilent(param.silent);
    record.SetEngineFields();
    WriteInstallResultRecord(record);
}

void ZylUnInstallProxy::RemoveSharedComponent(const std::wstring& productKey, const std::wstring& entry)
{
    // An empty key would name the whole Uninstall key.
    if (productKey.empty()) {
        return;
    }
    ZylRegKey key(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS);
    if (!key.Open(UninstallEntryPath(productKey), false)) {
        return;
    }
    std::wstring tokens = key.GetString(SharedComponentValue);
    // The brackets keep "App" from matching inside "[App2]". For entry "B", "[A][B][C]" becomes
    // "[A][C]"; when the token is missing, nothing is written.
    const std::wstring token = L"[" + entry + L"]";
    const std::size_t at = tokens.find(token);
    if (at == std::wstring::npos) {
        return;
    }
    tokens.erase(at, token.size());
    key.SetString(SharedComponentValue, tokens);
}

// Looks up the link in the product's Uninstall entry, so that entry has to exist still when this
// runs. An empty product key would lead to the Uninstall key itself and is refused.
void ZylUnInstallProxy::RemoveProductLinkFile(const std::wstring& productKey)
{
    if (productKey.empty()) {
        return;
    }
    ZylRegKey key(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS);
    if (!key.OpenForRead(UninstallEntryPath(productKey))) {
        return;
    }
    const std::wstring link = key.GetString(SharedConstants::ValueLinkFile);
    if (link.empty()) {
        return;
    }
    // The path is whatever text the registry holds, so a file that is not a shortcut is logged and
    // kept rather than deleted.
    if (!IsShortcutPath(link)) {
        GetInstallLog()->WriteWarning(L"LinkFile is no shortcut, left alone: " + link);
        return;
    }
    RemoveSharedDllValue(link);
    DeleteFileAndEmptyParents(link);
}

std::vector<std::wstring> ZylUnInstallProxy::FoldersTheInstallationMade(const std::vector<std::wstring>& lines) const
{
    std::vector<std::wstring> folders;
    for (const std::wstring& line : lines) {
        std::wstring data;
        std::wstring kind;
        if (SplitRecordLine(line, data, kind) && IsKind(kind, UninstallRecordKind::CreateFolder) &&
            RecordPathRefusal(UnescapeRecordData(data)).empty()) {
            folders.push_back(UnescapeRecordData(data));
        }
    }
    if (!IsSharedComponentsLog(param.logPath)) {
        folders.push_back(GetDirectoryPart(param.logPath));
    }
    if (!param.productKey.empty()) {
        ZylRegKey key(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS);
        if (key.OpenForRead(UninstallEntryPath(param.productKey))) {
            const std::wstring installPath = key.GetString(SharedConstants::ValueInstallPath);
            if (RecordPathRefusal(installPath).empty()) {
                folders.push_back(installPath);
            }
        }
    }
    return folders;
}

// Compares exactly, including upper and lower case, so it needs the name as GetRealIdent returned
// it, not the identifier from the caller.
bool ZylUnInstallProxy::HasEntry(const std::wstring& entry)
{
    const std::vector<std::wstring> entries = log->GetEntries();
    return std::find(entries.begin(), entries.end(), entry) != entries.end();
}

void ZylUnInstallProxy::DeleteEmptiedLog()
{
    if (!DeleteFileW(param.logPath.c_str())) {
        GetInstallLog()->WriteError(L"delete isu file failure");
    }
    DeleteFileW(ReplaceExtension(param.logPath, L".bak").c_str());
    // What a save cut short by the end of a run left beside them.
    DeleteFileW((param.logPath + L".part").c_str());
    DeleteFileW((ReplaceExtension(param.logPath, L".bak") + L".part").c_str());
}
