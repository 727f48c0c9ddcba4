/*
 * Builds the marker and kind texts of log records and does the case-blind searches; the
 * comparisons and the build-suffix removal all rest on FindIgnoringCase.
 */
#include "config/ZylUninstallLog.h"

#include <cwctype>

namespace UninstallRecordKind {

std::wstring MakeFileCopyKind(int flags)
{
    return FileCopy + std::to_wstring(flags);
}

bool IsFileCopyKind(const std::wstring& kind)
{
    return ContainsIgnoringCase(kind, FileCopy);
}

} // namespace UninstallRecordKind

std::wstring GetEscapedEqualSign()
{
    return std::wstring(1, L'\x02');
}

std::wstring GetX64Marker()
{
    // The hex escape ends at "x", which is no hex digit, so the text is U+007F and then "x64".
    return L"\x7fx64";
}

std::size_t FindIgnoringCase(const std::wstring& text, const std::wstring& part, std::size_t from)
{
    if (part.size() > text.size()) {
        return std::wstring::npos;
    }
    for (std::size_t at = from; at + part.size() <= text.size(); ++at) {
        std::size_t k = 0;
        while (k < part.size() && std::towlower(text[at + k]) == std::towlower(part[k])) {
            ++k;
        }
        if (k == part.size()) {
            return at;
        }
    }
    return std::wstring::npos;
}

bool ContainsIgnoringCase(const std::wstring& text, const std::wstring& part)
{
    return FindIgnoringCase(text, part) != std::wstring::npos;
}

bool EqualsIgnoringCase(const std::wstring& a, const std::wstring& b)
{
    // With equal lengths a match can only start at position 0.
    return a.size() == b.size() && FindIgnoringCase(a, b) == 0;
}

std::wstring StripBuildSuffix(const std::wstring& name)
{
    const std::wstring build = SharedConstants::BuildWord;
    std::wstring result = name;
    // Each pass erases at least the word found, so the loop ends. "App Build 12>Tool Build 7>"
    // first becomes "App>Tool Build 7>" (word at 4, erased from 3 up to the ">" at 12), then
    // "App>Tool>".
    for (std::size_t at = FindIgnoringCase(result, build); at != std::wstring::npos;
         at = FindIgnoringCase(result, build)) {
        const std::size_t from = at == 0 ? 0 : at - 1;
        const std::size_t closer = result.find(L'>', at + build.size());
        result.erase(from, closer == std::wstring::npos ? std::wstring::npos : closer - from);
    }
    return result;
}
