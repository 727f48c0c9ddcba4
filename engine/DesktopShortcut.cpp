/*
 * Tells whether one of the given shortcut ids is defined with a link path that names the desktop,
 * judging by the path's text alone.
 */
#include "engine/DesktopShortcut.h"

#include "common/ConfigKeys.h"
#include "config/ComponentItems.h"
#include "config/Markup.h"
#include "config/ZylUninstallLog.h"

#include <algorithm>

namespace ck = ConfigKeys;

namespace {

const wchar_t kDesktopWord[] = L"DeskTop";
const wchar_t kDesktopWordChinese[] = L"\u684c\u9762";

} // namespace

bool IsDesktopFolder(const std::wstring& folder)
{
    // Either word may stand anywhere in the folder's text.
    return ContainsIgnoringCase(folder, kDesktopWord) || folder.find(kDesktopWordChinese) != std::wstring::npos;
}

bool DefinesDesktopShortcut(CMarkup& xml, const std::vector<std::wstring>& shortcutIds)
{
    if (shortcutIds.empty() || !EnterSection(xml, ck::XmlShortCuts))
        return false;
    bool found = false;
    while (!found && xml.FindElem(ck::XmlShortCut)) {
        const std::wstring id = xml.GetAttrib(ck::XmlId);
        if (std::find(shortcutIds.begin(), shortcutIds.end(), id) == shortcutIds.end())
            continue;
        // The item is read from inside its element; stepping out again lets FindElem go on with
        // the next shortcut.
        xml.IntoElem();
        found = IsDesktopFolder(ReadShortcutItem(xml).LinkPath);
        xml.OutOfElem();
    }
    return found;
}
