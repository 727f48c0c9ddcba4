/*
 * Reads the current directory, and puts a saved one back on destruction unless it is empty.
 */
#include "common/RestoreCurrentDirectory.h"

#include <windows.h>

#include <vector>

std::wstring GetCurrentDirectoryPath()
{
    const DWORD chars = GetCurrentDirectoryW(0, nullptr);
    if (chars == 0) {
        return std::wstring();
    }
    std::vector<wchar_t> buffer(chars);
    const DWORD written = GetCurrentDirectoryW(chars, buffer.data());
    // Success returns the length without the terminator, so a count reaching chars means the
    // directory grew between calls.
    return written > 0 && written < chars ? std::wstring(buffer.data(), written) : std::wstring();
}

RestoreCurrentDirectory::~RestoreCurrentDirectory()
{
    if (!saved.empty()) {
        SetCurrentDirectoryW(saved.c_str());
    }
}
