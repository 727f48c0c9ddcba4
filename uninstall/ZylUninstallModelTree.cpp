// The tree of installed components, built from the uninstall logs: the
// product's shared components first, then its own, each entry a node and
// each level of its tree path a node of its own.
#include "uninstall/ZylUninstallModel.h"

#include "common/SharedConstants.h"
#include "common/StringHelpers.h"
#include "common/ZylRegKey.h"
#include "config/ZylUninstallLog.h"

#include <boost/algorithm/string/erase.hpp>
#include <boost/algorithm/string/replace.hpp>
#include <boost/algorithm/string/split.hpp>

#include <algorithm>
#include <cwchar>

namespace {

const wchar_t SharedComponentValue[] = L"SharedComponent";
const wchar_t NoIndex[] = L"-1";

// Type bits behind an entry name's U+007F.
constexpr long TypeHidden = 1;
constexpr long TypeShared = 2;
constexpr long TypeNeeded = 4;

// The leading decimal number of the text; 0 when it has none.
long LeadingNumber(const std::wstring& text)
{
    return std::wcstol(text.c_str(), nullptr, 10);
}

// The tree path that an alias line's value names. The installer writes it
// as the component's tree path; older logs hold an entry name (the path,
// ">", U+007F and the type). Either may end with the x64 marker.
std::wstring AliasNodePath(std::wstring value)
{
    const std::wstring marker = GetX64Marker();
    if (value.size() >= marker.size() && value.compare(value.size() - marker.size(), marker.size(), marker) == 0)
        value.erase(value.size() - marker.size());
    const std::size_t type = value.rfind(L'\x7f');
    if (type != std::wstring::npos)
        value.erase(type);
    while (!value.empty() && value.back() == L'>')
        value.pop_back();
    return value;
}

} // namespace

void ZylUninstallModel::BuildTree()
{
    std::vector<std::wstring> shared = ReadSharedComponents(productKey);
    FilterSharedEntries(shared);
    AddNodesFromLog(sharedLogPath, true, shared);
    if (ownLog)
        AddNodesFromLog(ownLogPath, false, ownLog->GetEntries());
    if (indexPresent)
        std::stable_sort(nodes.begin(), nodes.end(), CompareNodeIndex);
}

std::vector<std::wstring> ZylUninstallModel::ReadSharedComponents(const std::wstring& key)
{
    std::vector<std::wstring> names;
    ZylRegKey entry(HKEY_LOCAL_MACHINE, KEY_READ);
    const std::wstring path = UninstallEntryPathFor(key);
    if (path.empty() || !entry.OpenForRead(path) || !entry.ValueExists(SharedComponentValue))
        return names;
    std::wstring text = entry.GetString(SharedComponentValue);
    boost::algorithm::replace_all(text, L"][", L"\r\n");
    boost::algorithm::erase_all(text, L"[");
    boost::algorithm::erase_all(text, L"]");
    boost::algorithm::split(names, text, [](wchar_t c) { return c == L'\r' || c == L'\n'; });
    return names;
}

void ZylUninstallModel::FilterSharedEntries(std::vector<std::wstring>& names)
{
    const std::vector<std::wstring> entries = sharedLog ? sharedLog->GetEntries() : std::vector<std::wstring>();
    names.erase(std::remove_if(names.begin(), names.end(),
                               [&entries](const std::wstring& name) {
                                   return std::find(entries.begin(), entries.end(), name) == entries.end();
                               }),
                names.end());
}

void ZylUninstallModel::AddNodesFromLog(const std::wstring& logPath, bool isShared,
                                        const std::vector<std::wstring>& names)
{
    ZylUninstallLog* log = isShared ? sharedLog : ownLog;
    if (!log)
        return;
    for (const std::wstring& name : names) {
        const std::size_t last = name.rfind(L'>');
        if (last == std::wstring::npos)
            continue;
        const std::wstring treePath = name.substr(0, last);
        // An entry without a type number counts as a visible own component,
        // so that the user can still remove it.
        const long type = last + 2 <= name.size() ? LeadingNumber(name.substr(last + 2)) : 0;

        const std::wstring alias = log->GetValue(name, treePath, std::wstring());
        std::wstring nodePath = alias.empty() ? treePath : AliasNodePath(alias);
        if (nodePath.empty())
            nodePath = treePath;
        ZylUninstallNode* node = FindOrCreateNode(nodePath);
        if (!node)
            continue;
        node->logEntry = name;
        node->visible = (type & TypeHidden) == 0;
        node->shared = (type & TypeShared) != 0;
        node->needed = (type & TypeNeeded) != 0;
        node->logPath = logPath;
        node->mainApp = log->GetValue(name, UninstallLogValue::MainApp, std::wstring());

        const std::wstring index = log->GetValue(name, UninstallLogValue::UninstallNodeIndex, NoIndex);
        if (index != NoIndex) {
            node->removalIndex = static_cast<int>(LeadingNumber(index));
            indexPresent = true;
        }
    }
}

ZylUninstallNode* ZylUninstallModel::FindOrCreateNode(const std::wstring& path)
{
    ZylUninstallNode* parent = nullptr;
    std::wstring id;
    for (const std::wstring& part : SplitSkippingEmpty(path, L'>')) {
        id += part + L">";
        const int found = FindNodeIndex(id);
        if (found >= 0) {
            parent = nodes[static_cast<std::size_t>(found)];
            continue;
        }
        ZylUninstallNode* node = new ZylUninstallNode(part, id, parent);
        if (parent)
            parent->children.push_back(node);
        nodes.push_back(node);
        parent = node;
    }
    return parent;
}

int ZylUninstallModel::FindNodeIndex(const std::wstring& id) const
{
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i]->id == id)
            return static_cast<int>(i);
    }
    return -1;
}

bool ZylUninstallModel::CompareNodeIndex(const ZylUninstallNode* a, const ZylUninstallNode* b)
{
    if (a->removalIndex == -1)
        return false;
    return b->removalIndex == -1 || a->removalIndex < b->removalIndex;
}
