// The removal run: the user's confirmation and the in-use test, the
// removal of the chosen components from the last node to the first, the
// sweep of emptied registry keys, the product's registration when the
// whole product goes, and the uninstaller's own files at exit.
#include "uninstall/ZylUninstallModel.h"

#include "common/BackgroundCalls.h"
#include "common/ConfigKeys.h"
#include "common/FileHelpers.h"
#include "common/Handles.h"
#include "common/PathHelpers.h"
#include "common/RegistryRootNames.h"
#include "common/SharedConstants.h"
#include "common/StringHelpers.h"
#include "common/ZylInstallLog.h"
#include "common/ZylRegKey.h"
#include "common/ZylUIMessageProxy.h"
#include "config/InstalledProduct.h"
#include "config/ZylUninstallLog.h"
#include "engine/UninstallEntryValues.h"
#include "engine/UninstallRegistryKey.h"
#include "uninstall/SelfRemoval.h"
#include "uninstall/UninstallExitCode.h"
#include "uninstall/ZylUninstallProgress.h"
#include "uninstall/ZylUninstallerProxy.h"

#include <shlobj.h>

#include <boost/algorithm/string/split.hpp>


namespace {

// Texts of the skin's table shown by the run.
constexpr UIMessageId TextNothingChosen = 44;
constexpr UIMessageId TextRemoveAll = 45;
constexpr UIMessageId TextProgramInUse = 47;
constexpr UIMessageId TextRemoveSome = 53;
constexpr UIMessageId TextLogsMissing = 64;

// Enter in a box answers 6, which is neither of these: a test for AnswerOk takes it as a refusal,
// a test for AnswerCancel as consent.
constexpr int AnswerOk = 1;
constexpr int AnswerCancel = 2;

const wchar_t SharedComponentValue[] = L"SharedComponent";
const wchar_t View64Marker[] = L"REG64";

// Empty parts are kept, so that a field's position in the result stays its position in the record.
std::vector<std::wstring> SplitAt(const std::wstring& text, wchar_t separator)
{
    std::vector<std::wstring> parts;
    boost::algorithm::split(parts, text, [separator](wchar_t c) { return c == separator; });
    return parts;
}

bool SameName(const std::wstring& a, const std::wstring& b)
{
    return _wcsicmp(a.c_str(), b.c_str()) == 0;
}

// Deletes a file beside the uninstaller unless it is missing or a folder.
void DeleteFileIfPresent(const std::wstring& path)
{
    if (FileExists(path))
        DeleteFileW(path.c_str());
}

} // namespace

bool ZylUninstallModel::ConfirmUninstall()
{
    ZylUIMessageProxy* proxy = ZylUIMessageProxy::Instance();
    if (!HasLoggedComponents()) {
        // Without its logs nothing of the product can be undone, but its
        // registration must not stay in the list of programs for ever.
        if (quiet || proxy->ShowConfirm(TextLogsMissing, {GetDisplayName()}) == AnswerOk)
            RemoveRegistrationOnly();
        return false;
    }
    // Hidden nodes have no say in either flag, since the user cannot tick them: with every visible
    // node checked the whole product goes, even if a hidden one is unchecked.
    bool anyChosen = false;
    bool allChosen = true;
    for (ZylUninstallNode* node : nodes) {
        if (!node->visible)
            continue;
        anyChosen = anyChosen || node->checked;
        allChosen = allChosen && node->checked;
    }
    if (!anyChosen) {
        if (quiet || proxy->ShowConfirm(TextNothingChosen) == AnswerOk)
            proxy->Exit(UninstallExitNothingChosen);
        return false;
    }

    // Set before the in-use test, which also looks at the hidden components when the whole product
    // goes. The ways out below that give up a whole removal must clear it again.
    removeAll = allChosen;
    if (!quiet) {
        if (removeAll) {
            if (proxy->ShowConfirm(TextRemoveAll, {GetDisplayName()}) == AnswerCancel) {
                removeAll = false;
                return false;
            }
        } else if (proxy->ShowConfirm(TextRemoveSome) == AnswerCancel) {
            return false;
        }
    }

    if (CheckFilesInUse()) {
        removeAll = false;
        return false;
    }
    return true;
}

bool ZylUninstallModel::CheckFilesInUse()
{
    std::vector<ZylUninstallNode*> candidates;
    for (ZylUninstallNode* node : nodes) {
        if (node->visible && node->checked && !node->logEntry.empty())
            candidates.push_back(node);
    }
    if (removeAll) {
        for (ZylUninstallNode* node : nodes) {
            if (!node->visible && !node->logEntry.empty())
                candidates.push_back(node);
        }
    }
    for (ZylUninstallNode* node : candidates) {
        if (IsNodeInUse(*node))
            return true;
    }
    return false;
}

bool ZylUninstallModel::IsNodeInUse(const ZylUninstallNode& node)
{
    // A component may name several programs, separated by ";". The first one in use decides: with
    // a window the user is told and the run is called off, in a quiet run the process ends with
    // its own exit code.
    for (const std::wstring& file : SplitSkippingEmpty(node.mainApp, L';')) {
        if (!IsFileInUse(file))
            continue;
        if (!quiet) {
            ZylUIMessageProxy::Instance()->ShowInfo(TextProgramInUse, {GetFileNamePart(file)});
            return true;
        }
        GetInstallLog()->Info(L"%ls is in use", file.c_str());
        // Cleared before the exit because OnExit reads it when deciding whether the uninstaller's
        // own files go.
        removeAll = false;
        ZylUIMessageProxy::Instance()->Exit(UninstallExitProgramInUse);
    }
    return false;
}

void ZylUninstallModel::DoUninstall()
{
    // 1 stands for a run under way and 2 for a finished one; OnExit removes the uninstaller only
    // at 2. The hidden nodes are settled before the count, as both the count and the removal go by
    // the checked flags.
    state = 1;
    SyncHiddenNodes();
    CountUninstallItems();
    UninstallCheckedNodes();
    if (removeAll) {
        // The shortcut's path is stored in the Uninstall entry, so the shortcut has to go before
        // the entry does. The logs go last, since the components are undone from them.
        DeleteLinkFile(productKey);
        DeleteUninstallKey(productKey);
        DeleteFileW(ownLogPath.c_str());
        DeleteFileW(ReplaceExtension(ownLogPath, ConfigKeys::BakExtension).c_str());
    }
    RunInBackground([] { SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr); });
    ZylUninstallProgress::Instance()->Notify(true);
    state = 2;
}

// Nodes made only as a level of a tree path have no log entry, so a tree of nothing but these
// counts as having no components.
bool ZylUninstallModel::HasLoggedComponents() const
{
    for (const ZylUninstallNode* node : nodes) {
        if (!node->logEntry.empty())
            return true;
    }
    return false;
}

void ZylUninstallModel::RemoveRegistrationOnly()
{
    GetInstallLog()->Warning(L"the uninstall logs of %ls cannot be read: only its registration is removed",
                             productKey.c_str());
    DeleteLinkFile(productKey);
    DeleteUninstallKey(productKey);
    // Both values must be set before the exit: OnExit does nothing unless everything was to go and
    // the run has finished, and it passes the exit code on to the self-removal.
    removeAll = true;
    state = 2;
    exitCode = UninstallExitRegistrationOnly;
    ZylUIMessageProxy::Instance()->Exit(exitCode);
}

void ZylUninstallModel::SyncHiddenNodes()
{
    if (removeAll)
        return;
    for (ZylUninstallNode* node : nodes) {
        if (node->visible)
            continue;
        // Looks past hidden ancestors to the visible ones: with A visible and checked, hidden B
        // below it and hidden C below B, both B and C are chosen. A hidden node without a checked
        // visible ancestor is unchecked.
        bool chosen = false;
        for (ZylUninstallNode* ancestor = node->parent; ancestor && !chosen; ancestor = ancestor->parent)
            chosen = ancestor->visible && ancestor->checked;
        node->checked = chosen;
    }
}

void ZylUninstallModel::CountUninstallItems()
{
    int sum = 0;
    for (ZylUninstallNode* node : nodes) {
        // A shared component kept for another product is not undone.
        if (!node->checked || node->logEntry.empty() || (node->shared && IsSharedWithOtherProduct(node->logEntry)))
            continue;
        ZylUninstallLog* log = node->shared ? sharedLog : ownLog;
        if (log)
            sum += log->GetValueCount(node->logEntry);
    }
    // About a hundredth of the total, but at least 1: 250 values give a step of 2, while 40 would
    // give 0 and so get 1.
    const int step = sum / 100;
    ZylUninstallProgress::Instance()->SetTotal(sum, step > 0 ? step : 1);
}

void ZylUninstallModel::UninstallCheckedNodes()
{
    std::shared_ptr<ZylUninstallProgress> progress = ZylUninstallProgress::Instance();
    progress->SetPosition(0);
    std::vector<std::wstring> leftOverKeys;
    // Parents are created before their children, so going backwards removes children first. When
    // the logs give removal indexes, the nodes without one go first and then the highest index
    // down to the lowest.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        ZylUninstallNode* node = *it;
        if (!node->checked || node->logEntry.empty())
            continue;
        progress->SetCaption(node->name);
        UninstallParam param;
        param.ident = node->logEntry;
        param.logPath = node->logPath;
        param.productKey = productKey;
        param.silent = quiet;
        param.utf8 = utf8Logs;
        ZylUninstallerProxy proxy(param);
        // While another product lists the component it is only released, not undone, and adds
        // nothing to the left-over keys.
        if (node->shared && IsSharedWithOtherProduct(node->logEntry))
            proxy.ReleaseSharedComponent();
        else
            proxy.Uninstall(&leftOverKeys);
    }
    SweepCreatedKeys(leftOverKeys);
}

void ZylUninstallModel::SweepCreatedKeys(const std::vector<std::wstring>& leftOverKeys)
{
    bool deleted = true;
    // Deleting a key can empty its parent, hence the repeated passes. With A listed before A\B,
    // the first pass deletes A\B, the second A, and the third finds nothing and ends the loop. It
    // must end, because another pass needs a deleted key and a deleted key no longer exists in the
    // next.
    while (deleted) {
        deleted = false;
        for (const std::wstring& text : leftOverKeys) {
            // Root name, U+007F, key path and, for the 64-bit view, U+007F
            // and "REG64" as the record's own third field.
            const std::vector<std::wstring> fields = SplitAt(text, L'\x7f');
            HKEY root = nullptr;
            // A record without a path is skipped, as it would name the root itself.
            if (fields.size() < 2 || fields[1].empty() || !FindRegistryRoot(fields[0], root))
                continue;
            const bool is64 = fields.size() >= 3 && fields[2] == View64Marker;
            // The same path can be a different key in each registry view, so the mask follows the
            // record.
            ZylRegKey key(root, is64 ? 0xF013F : 0xF023F);
            const std::wstring& path = fields[1];
            if (!key.KeyExists(path) || !key.OpenForRead(path))
                continue;
            const bool hasSubKeys = !key.GetSubKeyNames().empty();
            key.Close();
            if (!hasSubKeys && key.HasNoValues(path) && key.DeleteKey(path))
                deleted = true;
        }
    }
}

void ZylUninstallModel::DeleteLinkFile(const std::wstring& key)
{
    const std::wstring path = UninstallEntryPathFor(key);
    ZylRegKey entry(HKEY_LOCAL_MACHINE, KEY_READ);
    if (path.empty() || !entry.OpenForRead(path))
        return;
    const std::wstring link = entry.GetString(SharedConstants::ValueLinkFile);
    if (link.empty())
        return;
    // Outside input: only ever a shortcut file is deleted through it.
    if (!IsShortcutPath(link)) {
        GetInstallLog()->Warning(L"LinkFile is no shortcut path, left alone: %ls", link.c_str());
        return;
    }
    DeleteFileAndEmptyParents(link);
}

void ZylUninstallModel::DeleteUninstallKey(const std::wstring& key)
{
    const std::wstring path = UninstallEntryPathFor(key);
    if (path.empty())
        return;
    ZylRegKey entry(HKEY_LOCAL_MACHINE, 0xF003F);
    entry.DeleteKey(path);
}

bool ZylUninstallModel::IsSharedWithOtherProduct(const std::wstring& entry) const
{
    // The brackets make the search match whole names only: "[Run]" is not found in "[Runtime]".
    const std::wstring token = L"[" + entry + L"]";
    ZylRegKey uninstall(HKEY_LOCAL_MACHINE, KEY_READ);
    if (!uninstall.OpenForRead(SharedConstants::UninstallKeyPath))
        return false;
    for (const std::wstring& product : uninstall.GetSubKeyNames()) {
        // The product's own entry lists the component too and would make each one look shared.
        // Registry key names ignore case, and so does the comparison.
        if (SameName(product, productKey))
            continue;
        ZylRegKey other(HKEY_LOCAL_MACHINE, KEY_READ);
        if (other.OpenForRead(GetUninstallEntryPath(product))
            && other.GetString(SharedComponentValue).find(token) != std::wstring::npos)
            return true;
    }
    return false;
}

void ZylUninstallModel::OnExit()
{
    // Only a removal of everything that ran to its end takes the
    // uninstaller with it.
    if (!removeAll || state != 2)
        return;
    // The running program is spared here and left to RemoveSelf, which therefore comes last.
    DeleteOwnFiles();
    RemoveSelf(productKey, international, exitCode);
}

void ZylUninstallModel::DeleteOwnFiles()
{
    const std::wstring folder = GetDirectoryPart(programPath);
    DeleteFileIfPresent(folder + SharedConstants::InstallPictureFile);
    DeleteFileIfPresent(folder + resName);
    // The uninstaller can exist under two names, the product key and "unins000"; whichever one is
    // running, the other is deleted here.
    const std::wstring twin = IsUnins000Name(GetFileBaseName(programPath)) ? productKey + L".exe" : L"unins000.exe";
    DeleteFileIfPresent(folder + twin);

    // Every other file of the product ("<key>.<extension>": logs, their
    // twins, the international edition's copies) but the running program.
    const std::wstring prefix = productKey + L".";
    WIN32_FIND_DATAW data;
    FindHandle find(FindFirstFileW((folder + prefix + L"*").c_str(), &data));
    if (!find)
        return;
    do {
        const std::wstring name = data.cFileName;
        const std::wstring path = folder + name;
        // The search pattern alone is not enough: Windows also matches short 8.3 names and, for
        // "Abc.*", a file called just "Abc". So the name found must itself start with the prefix
        // and go on after it.
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || name.size() <= prefix.size()
            || !SameName(name.substr(0, prefix.size()), prefix) || SameName(path, programPath))
            continue;
        // DeleteFileW fails on a read-only file, so the attributes are reset first.
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
    } while (FindNextFileW(find.Get(), &data));
}
