/*
 * Turns numbers into decimal text, cuts lists at a separator and builds log keys, each function
 * working on its arguments alone.
 */
#include "common/StringHelpers.h"

std::wstring IntToWString(int value)
{
    return std::to_wstring(value);
}

std::vector<std::wstring> SplitSkippingEmpty(const std::wstring& text, wchar_t separator)
{
    std::vector<std::wstring> parts;
    std::size_t start = 0;
    // A separator at the end leaves start equal to the size; that last round finds an empty part
    // and adds nothing.
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::wstring::npos) {
            end = text.size();
        }
        if (end > start) {
            parts.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return parts;
}

std::wstring FormatUInt64(std::uint64_t value)
{
    return std::to_wstring(value);
}

std::wstring MakeRealIdent(const std::wstring& ident, bool visible, bool shared, bool needed)
{
    int flags = 0;
    if (!visible) {
        flags |= 1;
    }
    if (shared) {
        flags |= 2;
    }
    if (needed) {
        flags |= 4;
    }
    // Visible, shared and needed gives 2 + 4, so the key ends in 6.
    return ident + L'\x7f' + std::to_wstring(flags);
}
