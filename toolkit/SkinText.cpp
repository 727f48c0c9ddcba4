#include "toolkit/SkinText.h"

#include <boost/format.hpp>

#include <cwchar>
#include <cwctype>

std::wstring FillPlaceholders(const std::wstring& text, const std::vector<std::wstring>& args)
{
    std::wstring out;
    std::size_t next = 0;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(L"%s", from);
        if (at == std::wstring::npos)
            break;
        out.append(text, from, at - from);
        // "%s of %s" with the single argument "A" gives "A of ": the second place is skipped with
        // nothing put in.
        if (next < args.size())
            out += args[next++];
        from = at + 2;
    }
    out.append(text, from, std::wstring::npos);
    return out;
}

namespace {

// Skips up to two digits; false when a third follows.
bool SkipShortNumber(const std::wstring& text, std::size_t& i)
{
    int digits = 0;
    while (i < text.size() && std::iswdigit(text[i])) {
        ++i;
        if (++digits > 2)
            return false;
    }
    return true;
}

// Moves i behind the "%" of the next directive ("%%" is none). False when
// there is none.
bool NextDirective(const std::wstring& format, std::size_t& i)
{
    for (; i < format.size(); ++i) {
        if (format[i] != L'%')
            continue;
        if (i + 1 < format.size() && format[i + 1] == L'%') {
            ++i;
            continue;
        }
        ++i;
        return true;
    }
    return false;
}

// True when the format holds exactly one floating-point conversion.
bool IsSingleFloatFormat(const std::wstring& format)
{
    int conversions = 0;
    for (std::size_t i = 0; NextDirective(format, i);) {
        while (i < format.size() && std::wcschr(L"-+ #0", format[i]) && format[i] != L'\0')
            ++i;
        if (!SkipShortNumber(format, i))
            return false;
        if (i < format.size() && format[i] == L'.') {
            ++i;
            if (!SkipShortNumber(format, i))
                return false;
        }
        if (i < format.size() && format[i] == L'l')
            ++i;
        if (i >= format.size() || !std::wcschr(L"fFeEgG", format[i]) || format[i] == L'\0')
            return false;
        ++conversions;
    }
    return conversions == 1;
}

// True when a directive of the format library's syntax carries a number of
// more than two digits (a width, a precision or an argument number): such
// a text would make the library allocate or read as it says.
bool HasLongFormatNumber(const std::wstring& format)
{
    for (std::size_t i = 0; NextDirective(format, i);) {
        // The directive's flags, numbers and modifiers, up to its kind.
        for (int digits = 0; i < format.size() && std::wcschr(L"0123456789$.-+ #'|*_=hlLqjzt", format[i]) &&
                             format[i] != L'\0';
             ++i) {
            digits = std::iswdigit(format[i]) ? digits + 1 : 0;
            if (digits > 2)
                return true;
        }
    }
    return false;
}

} // namespace

std::wstring FormatSkinNumber(const std::wstring& format, double value, std::size_t maxLength)
{
    if (!IsSingleFloatFormat(format))
        return format.substr(0, maxLength);
    // Widths and precisions of two digits keep any double within the buffer.
    wchar_t buffer[1024];
    const int written = std::swprintf(buffer, sizeof buffer / sizeof buffer[0], format.c_str(), value);
    if (written < 0)
        return format.substr(0, maxLength);
    return std::wstring(buffer, static_cast<std::size_t>(written)).substr(0, maxLength);
}

std::wstring FormatSkinText(const std::wstring& format, const std::wstring& argument)
{
    if (HasLongFormatNumber(format))
        return format;
    try {
        boost::wformat formatter(format);
        if (formatter.expected_args() != 1)
            return format;
        formatter % argument;
        return formatter.str();
    } catch (const std::exception&) {
        // A format the library refuses, or no memory for the text.
        return format;
    }
}
