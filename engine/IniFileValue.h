#pragma once
// One value of an ordinary INI file, as the INI items of a package write it
// at installation and their removal puts it back or takes it away. The file
// is edited line by line: every other section, key, comment and blank line
// stays as it was, and no twin is written beside it.
#include <string>

// Only ".ini" and ".isu" files (any case) are written this way.
bool IsIniFileName(const std::wstring& path);

// What a write added to the file, so that its removal takes back no more;
// stored in the item's record as its decimal number.
enum class IniValueMade : int {
    // The key was there already.
    Nothing = 0,
    Key = 1,
    // The key's section too.
    Section = 2,
    // The file itself.
    File = 3,
};

// What SetIniFileValue would add to the file as it is now.
IniValueMade ProbeIniFileValue(const std::wstring& path, const std::wstring& section, const std::wstring& ident,
                               bool utf8);

// Sets the key of the section to the value, creating the section and the
// file when missing. Writes nothing into a file of another extension.
IniValueMade SetIniFileValue(const std::wstring& path, const std::wstring& section, const std::wstring& ident,
                             const std::wstring& value, bool utf8);

// Removes the key's line; with removeEmptySection also the section's
// header once nothing but blank lines is left below it.
void RemoveIniFileValue(const std::wstring& path, const std::wstring& section, const std::wstring& ident,
                        bool removeEmptySection, bool utf8);

// True when the file exists and holds nothing but section headers and blank lines.
bool IsIniFileEmpty(const std::wstring& path, bool utf8);
