#pragma once
// Taking a package's XML description out of the package (a 7z or zip
// archive) into a fresh temporary folder, before the package XML cache
// parses it.
#include <string>

// True when the file can be read and begins with "7z"; false otherwise (a
// missing file too). Any other package is read as a zip archive.
bool Is7zFile(const std::wstring& path);

// True when the entry lies at the archive's top (no "\" or "/") and its name
// ends with ".xml", compared exactly.
bool IsRootXmlName(const std::wstring& name);

// Extracts the package's first top-level ".xml" entry into a new folder named
// by a fresh GUID in the temporary folder and returns the file's full path.
// Empty when the package has no such entry, cannot be opened, or the entry's
// extraction failed (the folder then stays). The folder and the file are left
// for the caller. From a 7z package, ZylInstallException and ZylComError
// pass to the caller.
std::wstring ExtractPackageXml(const std::wstring& packagePath, const std::wstring& libraryFolder);
