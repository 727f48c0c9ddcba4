#pragma once
// Small helpers shared by the test programs: fixture paths, scratch folders
// that remove themselves, and whole-file reads and writes.
#include <string>
#include <vector>

namespace testsupport {

// Full Windows path of a file below tests/, e.g. Fixture(L"config\\fixtures\\a.ini").
std::wstring Fixture(const std::wstring& relative);

// A text unique to this call in this run (process, time, counter), for
// scratch names that parallel test programs must not share.
std::wstring UniqueSuffix();

// Folder of the running test program (where the build puts 7z.dll and the
// tests' helper programs).
std::wstring ProgramDir();

// A fresh folder under the temporary folder, removed with all it holds when
// the object goes.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    // The folder's path without a trailing backslash.
    const std::wstring& Path() const { return path_; }
    // Path of a name inside the folder.
    std::wstring operator/(const std::wstring& name) const { return path_ + L"\\" + name; }

private:
    std::wstring path_;
};

// Removes the folder with everything in it (read-only files too).
void RemoveTree(const std::wstring& folder);

// Gives the test program a temporary folder of its own (TMP and TEMP) for
// its whole run, removed at the end, for code that leaves files there.
void UseOwnTemporaryFolder();

// The names of the folder's entries that match the pattern, sorted, without
// "." and "..".
std::vector<std::wstring> FilesIn(const std::wstring& folder, const std::wstring& pattern = L"*");

// Removes the folder with all it holds (read-only files too).
void RemoveTree(const std::wstring& folder);

std::string ReadBytes(const std::wstring& path);
void WriteBytes(const std::wstring& path, const std::string& bytes);
bool Exists(const std::wstring& path);

} // namespace testsupport
