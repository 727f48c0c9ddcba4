/*
 * Makes GUIDs with CoCreateGuid and writes them as braced text.
 */
#include "common/GuidHelpers.h"

#include <objbase.h>
#include <cwchar>

std::wstring FormatGuidString(const GUID& guid)
{
    // The text is 38 characters, 32 digits, four hyphens and two braces, plus the terminator.
    wchar_t text[40];
    std::swprintf(text, 40, L"{%08lX-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned long>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1],
                  guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return text;
}

std::wstring NewGuidString()
{
    GUID guid;
    if (FAILED(::CoCreateGuid(&guid))) {
        return std::wstring();
    }
    return FormatGuidString(guid);
}
