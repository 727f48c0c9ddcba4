#pragma once
// The process's current folder, and a guard that sets it back when a scope
// that changed it ends, also by an exception.
#include <string>

// GetCurrentDirectoryW, read whole; empty when it fails.
std::wstring GetCurrentDirectoryPath();

class RestoreCurrentDirectory {
public:
    RestoreCurrentDirectory() : saved(GetCurrentDirectoryPath()) {}
    ~RestoreCurrentDirectory();
    RestoreCurrentDirectory(const RestoreCurrentDirectory&) = delete;
    RestoreCurrentDirectory& operator=(const RestoreCurrentDirectory&) = delete;

private:
    std::wstring saved;
};
