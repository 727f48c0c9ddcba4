#pragma once
// Writing one value into an ordinary INI file, as the INI items of a package
// do at installation and their removal does when it puts a value back. The
// file is written through the uninstall log's INI form, whose object the log
// factory keeps for the whole run, so every value written to one file in a
// run ends up in it.
#include <string>

// Only ".ini" and ".isu" files (any case) can be written this way.
bool IsIniFileName(const std::wstring& path);

// Deletes the file, then saves the run's object of it with the value added.
// Writes nothing into a file of another extension.
void RewriteIniFileValue(const std::wstring& path, const std::wstring& section, const std::wstring& ident,
                         const std::wstring& value, bool utf8);
