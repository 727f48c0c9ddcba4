#include "config/ArchiveItemPath.h"

namespace {

bool IsSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

// Windows drops trailing full stops and blanks from a path part, so "..." and
// ".. " walk up as ".." does.
bool ClimbsUp(const std::wstring& part)
{
    size_t dots = 0;
    for (wchar_t c : part) {
        if (c == L'.')
            ++dots;
        else if (c != L' ')
            return false;
    }
    return dots >= 2 && part[0] == L'.';
}

} // namespace

bool IsSafeArchiveItemPath(const std::wstring& path)
{
    if (!path.empty() && IsSeparator(path[0]))
        return false;
    if (path.find(L':') != std::wstring::npos)
        return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = start;
        while (end < path.size() && !IsSeparator(path[end]))
            ++end;
        if (ClimbsUp(path.substr(start, end - start)))
            return false;
        start = end + 1;
    }
    return true;
}
