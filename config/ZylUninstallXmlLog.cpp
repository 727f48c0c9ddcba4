#include "config/ZylUninstallXmlLog.h"

#include "common/ConfigKeys.h"
#include "common/PathHelpers.h"

namespace {

const wchar_t Declaration[] = L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";
const wchar_t EntryElement[] = L"Entry";
const wchar_t CaptionAttribute[] = L"Caption";
const wchar_t GuidAttribute[] = L"GUID";
// Saved position of the entry that SetValue appends to.
const wchar_t CurrentEntry[] = L"ZylUninstallXmlLog.Entry";

bool IsNamedByKey(const std::wstring& key)
{
    return key == UninstallLogValue::MainApp || key == UninstallLogValue::Guid;
}

// Escapes an element name so that it reads back whole: besides the usual
// escapes, blanks and "/" (which end a name) and a leading "!" or "?"
// (which would start another kind of markup) become character references.
std::wstring EscapeName(const std::wstring& name)
{
    std::wstring result;
    for (wchar_t c : CMarkup::EscapeText(name)) {
        if (c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'/'
            || (result.empty() && (c == L'!' || c == L'?'))) {
            result += L"&#" + std::to_wstring(static_cast<unsigned>(c)) + L";";
        } else {
            result += c;
        }
    }
    return result;
}

// The text before the last ">"; the whole text when it has none.
std::wstring CutBeforeLastBracket(const std::wstring& text)
{
    const std::size_t last = text.rfind(L'>');
    return last == std::wstring::npos ? text : text.substr(0, last);
}

// Whether the part occurs in the name (ignoring case) as whole captions of
// its tree path: at the start or after a ">", and followed by ">", U+007F
// or the end.
bool ContainsPathPart(const std::wstring& name, const std::wstring& part)
{
    if (part.empty()) {
        return false;
    }
    for (std::size_t at = FindIgnoringCase(name, part); at != std::wstring::npos;
         at = FindIgnoringCase(name, part, at + 1)) {
        const std::size_t end = at + part.size();
        if ((at == 0 || name[at - 1] == L'>') && (end == name.size() || name[end] == L'>' || name[end] == L'\x7f')) {
            return true;
        }
    }
    return false;
}

} // namespace

ZylUninstallXmlLog::ZylUninstallXmlLog(const std::wstring& path) : path_(path)
{
    if (FileExists(path)) {
        doc_.Load(path);
    } else {
        doc_.SetDoc(Declaration);
    }
}

bool ZylUninstallXmlLog::EnterRoot()
{
    doc_.ResetPos();
    return doc_.FindElem(ConfigKeys::XmlAll) && doc_.IntoElem();
}

bool ZylUninstallXmlLog::FindNextEntry(const std::wstring& name)
{
    while (doc_.FindElem(EntryElement)) {
        if (doc_.GetAttrib(CaptionAttribute) == name || doc_.GetAttrib(GuidAttribute) == name) {
            return true;
        }
    }
    return false;
}

bool ZylUninstallXmlLog::EnterEntry(const std::wstring& name)
{
    return EnterRoot() && FindNextEntry(name) && doc_.IntoElem();
}

void ZylUninstallXmlLog::BeginEntry(const std::wstring& name, bool)
{
    doc_.ResetPos();
    if (!doc_.FindElem(ConfigKeys::XmlAll) && !doc_.AddElem(ConfigKeys::XmlAll)) {
        // Some other root: this file is no log, and nothing is added to it.
        doc_.SavePos(CurrentEntry);
        return;
    }
    doc_.IntoElem();
    doc_.ResetMainPos();
    doc_.AddElem(EntryElement);
    doc_.SetAttrib(CaptionAttribute, name);
    doc_.SetAttrib(GuidAttribute, name);
    doc_.SavePos(CurrentEntry);
}

void ZylUninstallXmlLog::SetValue(const std::wstring& key, const std::wstring& value)
{
    const bool byKey = IsNamedByKey(key);
    const std::wstring name = EscapeName(byKey ? key : value);
    if (name.empty() || !doc_.RestorePos(CurrentEntry) || doc_.GetTagName() != EntryElement) {
        return;
    }
    doc_.ResetChildPos();
    doc_.AddChildElem(name, CMarkup::EscapeText(byKey ? value : key));
}

std::wstring ZylUninstallXmlLog::GetValue(const std::wstring& entry, const std::wstring& key,
                                          const std::wstring& defaultValue)
{
    std::wstring result = defaultValue;
    if (!EnterEntry(entry)) {
        return result;
    }
    const bool byKey = IsNamedByKey(key);
    while (doc_.FindElem()) {
        const std::wstring name = CMarkup::UnescapeText(doc_.GetTagName());
        const std::wstring text = CMarkup::UnescapeText(doc_.GetData());
        if (byKey && name == key) {
            result = text;
        } else if (!byKey && text == key) {
            result = name;
        }
    }
    return result;
}

std::vector<std::wstring> ZylUninstallXmlLog::GetEntryLines(const std::wstring& entry)
{
    std::vector<std::wstring> lines;
    if (EnterEntry(entry)) {
        while (doc_.FindElem()) {
            lines.push_back(CMarkup::UnescapeText(doc_.GetData()) + L"=" + CMarkup::UnescapeText(doc_.GetTagName()));
        }
    }
    return lines;
}

std::vector<std::wstring> ZylUninstallXmlLog::GetEntryKeys(const std::wstring&)
{
    return std::vector<std::wstring>();
}

std::vector<std::wstring> ZylUninstallXmlLog::GetEntries()
{
    std::vector<std::wstring> entries;
    if (EnterRoot()) {
        while (doc_.FindElem(EntryElement)) {
            entries.push_back(doc_.GetAttrib(GuidAttribute));
        }
    }
    return entries;
}

bool ZylUninstallXmlLog::IsEmpty()
{
    return !(EnterRoot() && doc_.FindElem(EntryElement));
}

void ZylUninstallXmlLog::Save()
{
    doc_.Save(path_);
}

void ZylUninstallXmlLog::RemoveEntry(const std::wstring& name)
{
    if (!EnterRoot()) {
        return;
    }
    while (FindNextEntry(name)) {
        doc_.RemoveElem();
    }
}

std::wstring ZylUninstallXmlLog::FindEntry(const std::wstring& caption, const std::wstring&, bool&)
{
    const std::wstring cut = CutBeforeLastBracket(caption);
    // Exact names first, so that a look-up for one component never lands
    // on another whose name merely starts with the same text.
    for (bool exact : {true, false}) {
        if (!EnterRoot()) {
            return std::wstring();
        }
        while (doc_.FindElem(EntryElement)) {
            for (const wchar_t* attribute : {CaptionAttribute, GuidAttribute}) {
                const std::wstring name = doc_.GetAttrib(attribute);
                if (name.empty()) {
                    continue;
                }
                if (exact ? (name == caption || CutBeforeLastBracket(name) == cut) : ContainsPathPart(name, cut)) {
                    return name;
                }
            }
        }
    }
    return std::wstring();
}

int ZylUninstallXmlLog::GetValueCount(const std::wstring& entry)
{
    int count = 0;
    if (EnterEntry(entry)) {
        while (doc_.FindElem()) {
            ++count;
        }
    }
    return count;
}

bool ZylUninstallXmlLog::HasValue(const std::wstring&)
{
    return false;
}
