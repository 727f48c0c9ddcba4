#include "common/StringHelpers.h"

std::wstring IntToWString(int value)
{
    return std::to_wstring(value);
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
    return ident + L'\x7f' + std::to_wstring(flags);
}
