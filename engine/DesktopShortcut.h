#pragma once
// Which of a package's shortcuts go to the desktop: those are made at the
// end of the installation, and only when the user asked for them.
#include <string>
#include <vector>

class CMarkup;

// Only the folder decides: a shortcut named "Desktop Cleaner" in the start
// menu is not a desktop shortcut.
bool IsDesktopFolder(const std::wstring& folder);

// Whether one of the package's shortcuts of these IDs has a desktop folder
// (its "LinkPath", expanded or not).
bool DefinesDesktopShortcut(CMarkup& xml, const std::vector<std::wstring>& shortcutIds);
