#pragma once
// Taking paths apart and asking the file system about them. Paths use "\" as
// their separator; no helper turns "/" into "\". Folder paths in this system
// normally end with "\"; each helper says whether it keeps, adds or drops it.
// Failures show as false or an empty string.
#include <string>

// True when the path names an existing entry that is not a folder.
bool FileExists(const std::wstring& path);
// True when the path names an existing folder.
bool IsDirectory(const std::wstring& path);

// Full path of the running program; empty when it does not fit MAX_PATH.
std::wstring GetModulePath();
// The running program's folder, with a trailing "\".
std::wstring GetModuleDirectory();

// The text up to and including the last "\"; the whole input when it has none.
std::wstring GetDirectoryPart(const std::wstring& path);
// The text after the last "\" (empty when the path ends in one); the whole
// input when it has none.
std::wstring GetFileNamePart(const std::wstring& path);

// The file name's extension without its full stop; empty when the file name
// has none. A full stop in a folder name is not an extension.
std::wstring GetExtension(const std::wstring& path);
// The path with its file name's extension replaced by the suffix, which
// carries its own full stop (".bak"; empty drops the extension). Without an
// extension the path comes back unchanged; a file name that begins with its
// only full stop (".isu") is kept whole and the suffix appended.
std::wstring ReplaceExtension(const std::wstring& path, const std::wstring& suffix);
// The file name without folder and extension.
std::wstring GetFileBaseName(const std::wstring& path);

// Appends "\" unless the path already ends in one; an empty path, or one of
// MAX_PATH characters or more, is returned unchanged.
std::wstring AddBackslash(const std::wstring& path);
// Drops a trailing "\" except from a root ("C:\", "\"); an empty path, or one
// of MAX_PATH characters or more, is returned unchanged.
std::wstring RemoveBackslash(const std::wstring& path);
// The folder that holds the path, without a trailing "\" except for a root:
// C:\a\b and C:\a\b\ give C:\a, C:\a gives C:\, a root gives itself.
std::wstring GetParentPath(const std::wstring& path);
// The drive ("C:", never with "\") or the network share ("\\srv\share") that
// the path begins with; empty for relative paths and paths that begin with a
// single "\".
std::wstring GetPathRoot(const std::wstring& path);
// The path with its "." and ".." parts resolved; empty when that fails or the
// path has MAX_PATH characters or more.
std::wstring CanonicalizePath(const std::wstring& path);
