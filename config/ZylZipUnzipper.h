#pragma once
// Reader of ZIP archives: packages that are not 7z archives and the payload
// appended to a self-extracting installer. Stored and deflated entries only;
// no encryption, no multi-disk archives, no ZIP64.
//
// Used by one thread at a time; the caller opens, uses and closes it. It logs
// nothing and throws nothing: every operation returns one of the codes below.
// UnzipAll makes the files on a thread of its own while it decompresses the
// entries after them (BackgroundFileWriter); its progress sink is called on
// the caller's thread all the same.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ZYLXUNZIP {

// Receives the progress of ZylZipUnzipper::UnzipAll: first (name, true, number
// of entries), then (name, false, index of the entry just handled) after each
// entry and (name, false, number of entries) at the end.
class IUnzipProgressCallBack {
public:
    virtual void OnProgress(const std::wstring& archiveName, bool isTotal, std::uint64_t value) = 0;

protected:
    ~IUnzipProgressCallBack() = default;
};

} // namespace ZYLXUNZIP

// Result codes of the reader.
enum ZipResult : int {
    kZipOk = 0,
    // The archive cannot be opened, or a target file or folder cannot be created.
    kZipCannotOpen = 0x200,
    // Reading or inflating an entry's data, its CRC-32 or size check, or writing the target failed.
    kZipDataError = 0x400,
    // The local header does not match the central directory, or the method is neither stored nor deflated.
    kZipBadHeader = 0x700,
    // The local header's extra field cannot be read.
    kZipBadExtraField = 0x800,
    // The entry's name would place it outside the target folder.
    kZipUnsafeName = 0x900,
    kZipBadIndex = 0x10000,
    kZipAlreadyOpen = 0x1000000,
    // No end-of-central-directory record, or a read of it failed.
    kZipNoEndRecord = -1,
    // Not a single-disk archive, or its central directory does not fit.
    kZipBadEndRecord = -103,
};

// The largest entry read into memory (skin files, package descriptions).
constexpr std::uint32_t kZipMaxMemoryEntrySize = 64u << 20;

struct ZipEntry {
    // The entry's index; for GetItem(-1, ...) the number of entries.
    int index = 0;
    // The name exactly as stored ("/" or "\" separators), not converted.
    std::string name;
    // The name is UTF-8 (general-purpose flag bit 11), else the ANSI code page.
    bool utf8Name = false;
    DWORD attributes = 0;
    FILETIME accessTime = {};
    FILETIME creationTime = {};
    FILETIME writeTime = {};
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
};

// The entry's name as UTF-16, decoded as its flag says.
std::wstring ZipEntryName(const ZipEntry& entry);

class ZylZipUnzipper {
public:
    ZylZipUnzipper();
    ~ZylZipUnzipper();
    ZylZipUnzipper(const ZylZipUnzipper&) = delete;
    ZylZipUnzipper& operator=(const ZylZipUnzipper&) = delete;

    // Opens the archive, which may follow other data in the file (a program
    // with an appended payload): offsets are taken from where its own data
    // begins. Remembers the current folder as the root for relative targets.
    int Open(const std::wstring& zipPath);
    // The entry at the index; index -1 gives the number of entries in
    // entry.index.
    int GetItem(int index, ZipEntry& entry);
    // Extracts one entry to the target file, creating its folder. A folder
    // entry is created under the root folder instead. A target left half
    // written by a failure is deleted.
    int UnzipItem(int index, const std::wstring& target);
    // Reads one file entry's data into memory, checked as an extraction is
    // (size and CRC-32); data is empty after a failure. An entry declaring
    // more than kZipMaxMemoryEntrySize bytes is refused with kZipDataError.
    int UnzipItemToMemory(int index, std::string& data);
    // Extracts every entry below the folder (which ends with "\"); stops at
    // the first failure and returns its code.
    int UnzipAll(const std::wstring& folder, ZYLXUNZIP::IUnzipProgressCallBack* sink);
    // The sum of all entries' uncompressed sizes.
    std::uint64_t GetTotalSize();
    // Frees the archive state and closes the file; Open may be called again.
    void Close();

private:
    struct Archive;

    int ReadEntry(int index, ZipEntry& entry);
    // GetItem for an entry's own index (not -1); the entry's data comes next.
    int ReadEntryAt(int index, ZipEntry& entry);
    // Creates the target, has writeData fill it and stamps its times; a
    // target that failed is deleted. Both only for a disk file: askType
    // asks the handle, else the target is known to be one.
    static int WriteTarget(const std::wstring& target, const ZipEntry& entry, bool askType,
                           const std::function<int(HANDLE)>& writeData);
    // Inflates the cached entry's data and hands it to write chunk by chunk,
    // then checks its size and CRC-32.
    int CopyEntryData(const std::function<bool(const unsigned char*, DWORD)>& write);
    // The entries of UnzipAll below the root folder; the final progress
    // report is left to the caller.
    int UnzipEntries(const std::wstring& root, int count);

    std::unique_ptr<Archive> archive_;
    ZipEntry cachedEntry_;
    int cachedIndex_ = -1;
    std::wstring rootFolder_;
    ZYLXUNZIP::IUnzipProgressCallBack* sink_ = nullptr;
    std::wstring zipPath_;
};
