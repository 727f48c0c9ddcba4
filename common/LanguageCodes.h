#pragma once
// User-interface language codes in their fixed order; a language's number is
// its position in this list.
#include <cstddef>
#include <string>

namespace LanguageCodes {

inline constexpr std::size_t Count = 5;
inline constexpr const wchar_t* Codes[Count] = {L"", L"CHS", L"EN", L"ZHM", L"JP"};

// Position taken when a code matches no entry: "CHS".
inline constexpr int DefaultIndex = 1;

// Position of the entry equal to the code (exact, case-sensitive), or
// DefaultIndex when none is.
inline int IndexOf(const std::wstring& code)
{
    for (std::size_t i = 0; i < Count; ++i) {
        if (code == Codes[i]) {
            return static_cast<int>(i);
        }
    }
    return DefaultIndex;
}

} // namespace LanguageCodes
