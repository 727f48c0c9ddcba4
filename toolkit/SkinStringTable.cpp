/*
 * Reads a language file into a map from number to text and gives up at the first bad or repeated
 * number. Entries read before a failure stay in texts, so callers go by the result.
 */
#include "toolkit/SkinStringTable.h"

#include "common/StringHelpers.h"
#include "common/TextConversion.h"
#include "config/Markup.h"

#include <cwchar>

// The code "en" gives "Language_en.xml".
std::wstring SkinLanguageFile(const std::wstring& code)
{
    return L"Language_" + code + L".xml";
}

bool ParseSkinStringTable(const std::string& utf8, std::map<int, std::wstring>& texts, std::wstring& error)
{
    texts.clear();
    std::string bytes = utf8;
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        bytes.erase(0, 3);
    CMarkup xml;
    if (!xml.SetDoc(Utf8ToWide(bytes)) || !xml.FindElem(L"Language")) {
        error = L"no Language element";
        return false;
    }
    xml.IntoElem();
    // Elements with other names are passed over.
    while (xml.FindElem(L"Text")) {
        const std::wstring number = xml.GetAttrib(L"id");
        wchar_t* end = nullptr;
        const long id = std::wcstol(number.c_str(), &end, 10);
        // The number must fill the whole attribute: "12a" stops at the "a" and is refused, as are
        // 0 and negatives.
        if (number.empty() || *end != L'\0' || id <= 0) {
            error = L"text with the number \"" + number + L"\"";
            return false;
        }
        // emplace keeps the first text and reports the repeated number.
        if (!texts.emplace(static_cast<int>(id), xml.GetData()).second) {
            error = L"number " + IntToWString(static_cast<int>(id)) + L" given twice";
            return false;
        }
    }
    return true;
}
