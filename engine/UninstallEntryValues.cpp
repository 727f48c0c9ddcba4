/*
 * Checks the shape of names and paths by testing characters and parts, without looking at the
 * disk. IsPlainFileName holds the base rule; the product-key check adds a length limit, and the
 * shortcut check applies the rule to each part of a path behind the drive or share prefix.
 */
#include "engine/UninstallEntryValues.h"

#include <cwchar>

namespace {

constexpr std::size_t MaxProductKeyLength = 128;

bool IsControl(wchar_t c)
{
    return c < 0x20 || c == 0x7F;
}

// Characters that no file name may hold, besides the separators.
bool IsForbiddenInName(wchar_t c)
{
    return IsControl(c) || std::wcschr(L"\\/:*?\"<>|", c) != nullptr;
}

bool IsDotName(const std::wstring& name)
{
    return name == L"." || name == L"..";
}

} // namespace

bool IsPlainFileName(const std::wstring& name)
{
    if (name.empty() || IsDotName(name))
        return false;
    for (wchar_t c : name) {
        if (IsForbiddenInName(c))
            return false;
    }
    return true;
}

bool IsValidProductKey(const std::wstring& key)
{
    return key.size() <= MaxProductKeyLength && IsPlainFileName(key);
}

bool IsShortcutPath(const std::wstring& path)
{
    const std::wstring extension = L".lnk";
    if (path.size() <= extension.size()
        || _wcsicmp(path.c_str() + path.size() - extension.size(), extension.c_str()) != 0)
        return false;
    // A share path names its server and share as its first two parts.
    std::size_t start = 0;
    std::size_t rootParts = 0;
    if (path.size() > 3 && ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z')) && path[1] == L':' && path[2] == L'\\') {
        start = 3;
    } else if (path.compare(0, 2, L"\\\\") == 0) {
        start = 2;
        rootParts = 2;
    } else {
        return false;
    }
    std::size_t parts = 0;
    while (true) {
        std::size_t end = path.find(L'\\', start);
        // An empty part fails too, so a doubled backslash inside the path refuses it.
        if (!IsPlainFileName(path.substr(start, end == std::wstring::npos ? end : end - start)))
            return false;
        ++parts;
        if (end == std::wstring::npos)
            break;
        start = end + 1;
    }
    // "\\srv\share\a.lnk" has three parts and passes; "\\srv\a.lnk" has two, which count only as
    // server and share, and fails.
    return parts > rootParts;
}
