#pragma once
// The skin's multi-language string table: one file per language in the
// skin archive, "Language_<code>.xml" with the codes of the configuration
// ("EN", "CHS", ...):
//
//   <Language>
//     <Text id="1">Do you want to quit the setup of %s?</Text>
//   </Language>
#include <map>
#include <string>

// The file of the language code's texts.
std::wstring SkinLanguageFile(const std::wstring& code);

// The language whose texts are used when the archive has none for the code
// asked for.
inline constexpr wchar_t SkinFallbackLanguage[] = L"EN";

// Reads the texts by number; false with the reason in error when the text
// is no string table or a number is missing, not above 0 or given twice.
bool ParseSkinStringTable(const std::string& utf8, std::map<int, std::wstring>& texts, std::wstring& error);
