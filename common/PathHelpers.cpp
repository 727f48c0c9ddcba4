/*
 * Splits and reshapes path texts, mostly without touching the disk; only the two existence tests
 * and the module path ask the system. The file-name helpers share one rule for where the name
 * starts and which full stop begins an extension, so they agree with each other. Functions that
 * work in a fixed MAX_PATH buffer check the length first, and return the input or an empty string
 * when it would not fit.
 */
#include "common/PathHelpers.h"

#include <windows.h>
#include <shlwapi.h>
#include <vector>

namespace {

// Start of the file name: just after the last "\", or 0.
std::size_t FileNameStart(const std::wstring& path)
{
    const std::size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? 0 : slash + 1;
}

// Position of the file name's extension dot, or npos.
std::size_t ExtensionDot(const std::wstring& path)
{
    const std::size_t dot = path.rfind(L'.');
    // A full stop before the name belongs to a folder: in C:\a.b\c it is at 4 while the name
    // starts at 7, so there is no extension.
    if (dot == std::wstring::npos || dot < FileNameStart(path)) {
        return std::wstring::npos;
    }
    return dot;
}

DWORD Attributes(const std::wstring& path)
{
    return path.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(path.c_str());
}

} // namespace

bool FileExists(const std::wstring& path)
{
    const DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool IsDirectory(const std::wstring& path)
{
    const DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::wstring GetModulePath()
{
    wchar_t buffer[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    // A full buffer means the path was cut.
    if (length == 0 || length >= MAX_PATH) {
        return std::wstring();
    }
    return std::wstring(buffer, length);
}

std::wstring GetModuleDirectory()
{
    return GetDirectoryPart(GetModulePath());
}

std::wstring GetDirectoryPart(const std::wstring& path)
{
    const std::size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? path : path.substr(0, slash + 1);
}

std::wstring GetFileNamePart(const std::wstring& path)
{
    return path.substr(FileNameStart(path));
}

std::wstring GetExtension(const std::wstring& path)
{
    const std::size_t dot = ExtensionDot(path);
    return dot == std::wstring::npos ? std::wstring() : path.substr(dot + 1);
}

std::wstring ReplaceExtension(const std::wstring& path, const std::wstring& suffix)
{
    const std::size_t dot = ExtensionDot(path);
    if (dot == std::wstring::npos) {
        return path;
    }
    // The name ".isu" has its full stop at the name's start, so the suffix ".bak" gives ".isu.bak"
    // and an empty suffix leaves ".isu" whole.
    if (dot == FileNameStart(path)) {
        return path + suffix;
    }
    return path.substr(0, dot) + suffix;
}

std::wstring GetFileBaseName(const std::wstring& path)
{
    return ReplaceExtension(GetFileNamePart(path), std::wstring());
}

std::wstring AddBackslash(const std::wstring& path)
{
    if (path.empty() || path.size() >= MAX_PATH || path.back() == L'\\') {
        return path;
    }
    return path + L'\\';
}

std::wstring RemoveBackslash(const std::wstring& path)
{
    if (path.empty() || path.size() >= MAX_PATH) {
        return path;
    }
    wchar_t buffer[MAX_PATH] = {};
    // copy writes no terminator; the zero-filled buffer and the length check above supply it.
    path.copy(buffer, path.size());
    ::PathRemoveBackslashW(buffer);
    return buffer;
}

std::wstring GetParentPath(const std::wstring& path)
{
    if (path.empty()) {
        return std::wstring();
    }
    // Both calls only shorten the text in place, so a longer path gets a
    // buffer of its own size.
    std::vector<wchar_t> buffer(path.size() < MAX_PATH ? MAX_PATH : path.size() + 1, L'\0');
    path.copy(buffer.data(), path.size());
    ::PathRemoveBackslashW(buffer.data());
    ::PathRemoveFileSpecW(buffer.data());
    return buffer.data();
}

std::wstring GetPathRoot(const std::wstring& path)
{
    if (path.size() < 2) {
        return std::wstring();
    }
    if (path[1] == L':') {
        return path.substr(0, 2);
    }
    if (path[0] == L'\\' && path[1] == L'\\') {
        // For \\srv\share\dir the server ends at 5 and the share at 11, so the first 11
        // characters, \\srv\share, are the root.
        const std::size_t serverEnd = path.find(L'\\', 2);
        if (serverEnd != std::wstring::npos) {
            const std::size_t shareEnd = path.find(L'\\', serverEnd + 1);
            if (shareEnd != std::wstring::npos) {
                return path.substr(0, shareEnd);
            }
        }
        return path.back() == L'\\' ? path.substr(0, path.size() - 1) : path;
    }
    return std::wstring();
}

std::wstring CanonicalizePath(const std::wstring& path)
{
    // PathCanonicalizeW works with buffers of MAX_PATH characters, so longer input is refused
    // before the call.
    if (path.size() >= MAX_PATH) {
        return std::wstring();
    }
    wchar_t result[MAX_PATH] = {};
    if (!::PathCanonicalizeW(result, path.c_str())) {
        return std::wstring();
    }
    return result;
}
