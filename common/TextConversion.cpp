/*
 * Each conversion asks Win32 twice: a measuring call returns the needed size, then a second call
 * fills a string of exactly that size. The narrow-to-wide functions all end in ToWide and differ
 * in code page and in the flag that rejects invalid bytes. The wide-to-narrow ones end in
 * WideToCodePage, except WideToCodePageExact, which makes its own calls to learn whether a
 * character was replaced. No state is kept between calls.
 */
#include "common/TextConversion.h"

#include <climits>

namespace {

// Length up to the first NUL, or -1 when the text is too long for the Win32 calls.
template <typename Char>
int CountedLength(const std::basic_string<Char>& text)
{
    const std::size_t length = text.find(Char());
    const std::size_t counted = length == std::basic_string<Char>::npos ? text.size() : length;
    // The size is checked before the cast, which could otherwise turn a huge length into a
    // negative or much smaller int.
    return counted > static_cast<std::size_t>(INT_MAX) ? -1 : static_cast<int>(counted);
}

std::wstring ToWide(const std::string& text, UINT codePage, DWORD flags)
{
    const int length = CountedLength(text);
    // Neither case may reach the call: it fails on length 0 and takes -1 to mean that the text
    // ends at a NUL.
    if (length <= 0) {
        return std::wstring();
    }
    const int needed = ::MultiByteToWideChar(codePage, flags, text.data(), length, nullptr, 0);
    if (needed <= 0) {
        return std::wstring();
    }
    std::wstring result(static_cast<std::size_t>(needed), L'\0');
    // The length was passed explicitly, so `needed` counts no terminating NUL and the string has
    // none to trim.
    if (::MultiByteToWideChar(codePage, flags, text.data(), length, &result[0], needed) != needed) {
        return std::wstring();
    }
    return result;
}

} // namespace

std::wstring CodePageToWide(const std::string& text, UINT codePage)
{
    return ToWide(text, codePage, MB_ERR_INVALID_CHARS);
}

std::string WideToCodePage(const std::wstring& text, UINT codePage)
{
    const int length = CountedLength(text);
    if (length <= 0) {
        return std::string();
    }
    // The last two pointers stay null because the call refuses them for UTF-8, which WideToUtf8
    // sends through here.
    const int needed = ::WideCharToMultiByte(codePage, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) {
        return std::string();
    }
    std::string result(static_cast<std::size_t>(needed), '\0');
    if (::WideCharToMultiByte(codePage, 0, text.data(), length, &result[0], needed, nullptr, nullptr) != needed) {
        return std::string();
    }
    return result;
}

// Every false return leaves `out` empty, and so does an empty text, which counts as success; the
// return value alone tells the two apart.
bool WideToCodePageExact(const std::wstring& text, UINT codePage, std::string& out)
{
    out.clear();
    const int length = CountedLength(text);
    if (length < 0) {
        return false;
    }
    if (length == 0) {
        return true;
    }
    BOOL usedDefault = FALSE;
    const int needed =
        ::WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text.data(), length, nullptr, 0, nullptr, &usedDefault);
    // A replaced character still gives a positive size, so the flag has to be tested beside it.
    if (needed <= 0 || usedDefault) {
        return false;
    }
    out.resize(static_cast<std::size_t>(needed));
    if (::WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text.data(), length, &out[0], needed, nullptr,
                              &usedDefault) != needed
        || usedDefault) {
        out.clear();
        return false;
    }
    return true;
}

std::string WideToUtf8(const std::wstring& text)
{
    return WideToCodePage(text, CP_UTF8);
}

std::string WideToAnsi(const std::wstring& text)
{
    return WideToCodePage(text, CP_ACP);
}

std::string WideToCp936(const std::wstring& text)
{
    return WideToCodePage(text, 936);
}

std::wstring Utf8ToWide(const std::string& text)
{
    return ToWide(text, CP_UTF8, 0);
}

std::wstring AnsiToWide(const std::string& text)
{
    // No MB_PRECOMPOSED (the default anyway): where the system code page is
    // UTF-8, the call refuses that flag and every ANSI text would be lost.
    return ToWide(text, CP_ACP, MB_ERR_INVALID_CHARS);
}

std::wstring Cp936ToWide(const std::string& text)
{
    return CodePageToWide(text, 936);
}

std::wstring DecodeText(const std::string& text, bool utf8)
{
    return utf8 ? Utf8ToWide(text) : AnsiToWide(text);
}
