#include "config/FileBytes.h"

#include "common/Handles.h"

#include <new>

bool ReadFileBytes(const std::wstring& path, std::string& bytes)
{
    bytes.clear();
    UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        return false;
    }
    LARGE_INTEGER size = {};
    if (!::GetFileSizeEx(file.Get(), &size) || size.QuadPart > static_cast<LONGLONG>(kMaxWholeFileSize)) {
        return false;
    }
    try {
        bytes.resize(static_cast<std::size_t>(size.QuadPart));
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD read = 0;
        if (!::ReadFile(file.Get(), &bytes[done], static_cast<DWORD>(bytes.size() - done), &read, nullptr)) {
            bytes.clear();
            return false;
        }
        if (read == 0) {
            // The file shrank while it was read.
            bytes.resize(done);
            break;
        }
        done += read;
    }
    return true;
}

FileWriteResult WriteFileBytes(const std::wstring& path, const std::string& bytes)
{
    // The old content is gone once this succeeds, so a later Failed can leave a partly written
    // file.
    UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        return FileWriteResult::CannotOpen;
    }
    return WriteAllBytes(file.Get(), bytes.data(), bytes.size()) ? FileWriteResult::Written : FileWriteResult::Failed;
}

bool WriteAllBytes(HANDLE file, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        // Blocks of at most 1 GB, which a DWORD count holds.
        const DWORD block = size < (1u << 30) ? static_cast<DWORD>(size) : (1u << 30);
        DWORD written = 0;
        // Zero bytes written counts as failure; otherwise the loop might never end.
        if (!::WriteFile(file, bytes, block, &written, nullptr) || written == 0) {
            return false;
        }
        bytes += written;
        size -= written;
    }
    return true;
}
