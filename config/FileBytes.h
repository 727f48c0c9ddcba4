#pragma once
// Whole-file reads and writes for the document and log files of this folder,
// and the complete write of a block that the archive readers use.
#include <windows.h>

#include <cstddef>
#include <string>

// Reads the whole file. False when it cannot be opened or read.
bool ReadFileBytes(const std::wstring& path, std::string& bytes);
enum class FileWriteResult { Written, CannotOpen, Failed };

// Replaces the file's content (creating the file).
FileWriteResult WriteFileBytes(const std::wstring& path, const std::string& bytes);

// Writes all the bytes at the file's position. False when a write fails.
bool WriteAllBytes(HANDLE file, const void* data, std::size_t size);
