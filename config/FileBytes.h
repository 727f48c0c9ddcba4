#pragma once
// Whole-file reads and writes for the document and log files of this folder,
// and the complete write of a block that the archive readers use.
#include <windows.h>

#include <cstddef>
#include <string>

// The largest document or log file read whole: a larger one is refused
// as unreadable rather than allocated.
constexpr std::size_t kMaxWholeFileSize = 64u << 20;

// Reads the whole file. False when it cannot be opened or read, or is larger
// than kMaxWholeFileSize.
bool ReadFileBytes(const std::wstring& path, std::string& bytes);
enum class FileWriteResult { Written, CannotOpen, Failed };

// Replaces the file's content (creating the file).
FileWriteResult WriteFileBytes(const std::wstring& path, const std::string& bytes);

// Writes all the bytes at the file's position. False when a write fails.
bool WriteAllBytes(HANDLE file, const void* data, std::size_t size);
