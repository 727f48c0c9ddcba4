#include "engine/IniFileValue.h"

#include "common/FileHelpers.h"
#include "common/PathHelpers.h"
#include "common/TextConversion.h"
#include "config/FileBytes.h"
#include "config/ZylUninstallLog.h"

#include <boost/algorithm/string/trim.hpp>

#include <windows.h>

#include <vector>

namespace {

const char kUtf8Mark[] = "\xEF\xBB\xBF";

std::wstring Trim(const std::wstring& text)
{
    return boost::algorithm::trim_copy_if(text, [](wchar_t c) { return c == L' ' || c == L'\t'; });
}

// The file as its lines, each with its own line end, so that the lines
// this code does not touch are written back byte for byte.
struct IniText {
    bool exists = false;
    std::string mark;
    std::vector<std::string> lines;
    bool utf8 = false;

    // The file's own line end: LF when its first line ends so, else CR LF.
    std::string LineEnd() const
    {
        if (!lines.empty()) {
            const std::string& first = lines[0];
            if (!first.empty() && first.back() == '\n' && (first.size() < 2 || first[first.size() - 2] != '\r')) {
                return "\n";
            }
        }
        return "\r\n";
    }

    // The line's text without its end and without surrounding blanks.
    std::wstring Text(std::size_t index) const
    {
        std::string line = lines[index];
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
            line.pop_back();
        }
        const std::wstring text = DecodeText(line, utf8);
        // Bytes that do not decode are a line of the user's all the same.
        return text.empty() && !line.empty() ? std::wstring(1, L'\xFFFD') : Trim(text);
    }

    // The name of a "[name]" line; false for any other line.
    bool SectionName(std::size_t index, std::wstring& name) const
    {
        const std::wstring text = Text(index);
        const std::size_t close = text.find(L']');
        if (text.empty() || text[0] != L'[' || close == std::wstring::npos) {
            return false;
        }
        name = Trim(text.substr(1, close - 1));
        return true;
    }

    // The key of a "key=value" line; false for any other line.
    bool KeyName(std::size_t index, std::wstring& key) const
    {
        const std::wstring text = Text(index);
        const std::size_t equals = text.find(L'=');
        if (text.empty() || text[0] == L';' || text[0] == L'#' || text[0] == L'[' || equals == std::wstring::npos) {
            return false;
        }
        key = Trim(text.substr(0, equals));
        return true;
    }

    // The header line of the section, or lines.size().
    std::size_t FindSection(const std::wstring& section) const
    {
        std::wstring name;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (SectionName(i, name) && EqualsIgnoringCase(name, Trim(section))) {
                return i;
            }
        }
        return lines.size();
    }

    // The line after the section's last line.
    std::size_t SectionEnd(std::size_t header) const
    {
        std::wstring name;
        std::size_t end = header + 1;
        while (end < lines.size() && !SectionName(end, name)) {
            ++end;
        }
        return end;
    }

    // The key's line inside the section, or lines.size().
    std::size_t FindKey(std::size_t header, const std::wstring& ident) const
    {
        std::wstring key;
        const std::size_t end = SectionEnd(header);
        for (std::size_t i = header + 1; i < end; ++i) {
            if (KeyName(i, key) && EqualsIgnoringCase(key, Trim(ident))) {
                return i;
            }
        }
        return lines.size();
    }

    // A new line of the file.
    std::string Encode(const std::wstring& text) const
    {
        return (utf8 ? WideToUtf8(text) : WideToAnsi(text)) + LineEnd();
    }
};

IniText ReadIniText(const std::wstring& path, bool utf8)
{
    IniText ini;
    ini.utf8 = utf8;
    std::string bytes;
    if (!FileExists(path) || !ReadFileBytes(path, bytes)) {
        return ini;
    }
    ini.exists = true;
    if (bytes.compare(0, 3, kUtf8Mark) == 0) {
        ini.mark = kUtf8Mark;
        ini.utf8 = true;
        bytes.erase(0, 3);
    }
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find('\n', start);
        const std::size_t next = end == std::string::npos ? bytes.size() : end + 1;
        ini.lines.push_back(bytes.substr(start, next - start));
        start = next;
    }
    return ini;
}

void WriteIniText(const std::wstring& path, const IniText& ini)
{
    std::string bytes = ini.mark;
    for (const std::string& line : ini.lines) {
        bytes += line;
    }
    WriteFileBytes(path, bytes);
}

IniValueMade WhatWouldBeMade(const IniText& ini, const std::wstring& section, const std::wstring& ident)
{
    if (!ini.exists) {
        return IniValueMade::File;
    }
    const std::size_t header = ini.FindSection(section);
    if (header == ini.lines.size()) {
        return IniValueMade::Section;
    }
    return ini.FindKey(header, ident) == ini.lines.size() ? IniValueMade::Key : IniValueMade::Nothing;
}

} // namespace

bool IsIniFileName(const std::wstring& path)
{
    const std::wstring extension = GetExtension(path);
    // The extension is compared without its dot, so "Setup.INI" passes and "Setup.ini.bak" does
    // not.
    return EqualsIgnoringCase(extension, L"ini") || EqualsIgnoringCase(extension, L"isu");
}

IniValueMade ProbeIniFileValue(const std::wstring& path, const std::wstring& section, const std::wstring& ident,
                               bool utf8)
{
    return WhatWouldBeMade(ReadIniText(path, utf8), section, ident);
}

IniValueMade SetIniFileValue(const std::wstring& path, const std::wstring& section, const std::wstring& ident,
                             const std::wstring& value, bool utf8)
{
    if (!IsIniFileName(path)) {
        return IniValueMade::Nothing;
    }
    IniText ini = ReadIniText(path, utf8);
    const IniValueMade made = WhatWouldBeMade(ini, section, ident);
    const std::string line = ini.Encode(ident + L"=" + value);
    std::size_t header = ini.FindSection(section);
    if (header == ini.lines.size()) {
        if (!ini.lines.empty() && ini.lines.back().back() != '\n') {
            ini.lines.back() += ini.LineEnd();
        }
        ini.lines.push_back(ini.Encode(L"[" + section + L"]"));
        ini.lines.push_back(line);
    } else if (made == IniValueMade::Nothing) {
        ini.lines[ini.FindKey(header, ident)] = line;
    } else {
        // After the section's last line that is not blank.
        std::size_t at = ini.SectionEnd(header);
        while (at > header + 1 && ini.Text(at - 1).empty()) {
            --at;
        }
        if (ini.lines[at - 1].back() != '\n') {
            ini.lines[at - 1] += ini.LineEnd();
        }
        ini.lines.insert(ini.lines.begin() + static_cast<std::ptrdiff_t>(at), line);
    }
    WriteIniText(path, ini);
    return made;
}

void RemoveIniFileValue(const std::wstring& path, const std::wstring& section, const std::wstring& ident,
                        bool removeEmptySection, bool utf8)
{
    IniText ini = ReadIniText(path, utf8);
    const std::size_t header = ini.FindSection(section);
    if (header == ini.lines.size()) {
        return;
    }
    const std::size_t key = ini.FindKey(header, ident);
    bool changed = key != ini.lines.size();
    if (changed) {
        ini.lines.erase(ini.lines.begin() + static_cast<std::ptrdiff_t>(key));
    }
    if (removeEmptySection) {
        const std::size_t end = ini.SectionEnd(header);
        bool empty = true;
        for (std::size_t i = header + 1; i < end; ++i) {
            empty = empty && ini.Text(i).empty();
        }
        if (empty) {
            ini.lines.erase(ini.lines.begin() + static_cast<std::ptrdiff_t>(header),
                            ini.lines.begin() + static_cast<std::ptrdiff_t>(end));
            changed = true;
        }
    }
    if (changed) {
        WriteIniText(path, ini);
    }
}

bool IsIniFileEmpty(const std::wstring& path, bool utf8)
{
    const IniText ini = ReadIniText(path, utf8);
    std::wstring name;
    for (std::size_t i = 0; i < ini.lines.size(); ++i) {
        if (!ini.Text(i).empty() && !ini.SectionName(i, name)) {
            return false;
        }
    }
    return ini.exists;
}
