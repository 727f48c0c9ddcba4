/*
 * Reads ZIP archives through positional file reads and extracts stored or deflated entries to
 * files or into memory. Open locates the end record, loads the central directory into an Archive
 * and notes where each well-formed record starts. GetItem and ReadEntry check an entry against its
 * local header and cache it together with its data offset, method and CRC. CopyEntryData decodes
 * whichever entry is cached, so the wanted entry must be read right before it. UnzipEntries
 * decodes on the calling thread and hands the buffers to a background writer, while large entries
 * stream to their file.
 */
#include "config/ZylZipUnzipper.h"

#include "common/FileHelpers.h"
#include "common/Handles.h"
#include "common/PathHelpers.h"
#include "common/TextConversion.h"
#include "config/ArchiveItemPath.h"
#include "config/BackgroundFileWriter.h"
#include "config/FileBytes.h"

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace {

// ZIP stores numbers low byte first, so these signatures appear in the file as the bytes 50 4b 05
// 06, 50 4b 01 02 and 50 4b 03 04.
constexpr std::uint32_t kEndRecordSignature = 0x06054b50;
constexpr std::uint32_t kCentralRecordSignature = 0x02014b50;
constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
// Sizes of the fixed parts. Names, extra fields and comments of variable length follow them, so a
// record's full length must be worked out from its length fields.
constexpr size_t kEndRecordSize = 22;
constexpr size_t kCentralRecordSize = 46;
constexpr size_t kLocalHeaderSize = 30;
// The end record lies within the last 64 KB: its comment is at most that long.
constexpr std::uint64_t kEndRecordSearch = 0xFFFF;
constexpr std::uint16_t kMethodStored = 0;
constexpr std::uint16_t kMethodDeflated = 8;
// With this flag the CRC and sizes follow the entry's data, and the local header may hold zeros in
// their place.
constexpr std::uint16_t kFlagDataDescriptor = 0x0008;
constexpr std::uint16_t kFlagUtf8Name = 0x0800;
constexpr std::uint16_t kExtendedTimestampId = 0x5455; // "UT"
// The upper half of the external attributes can carry a Unix mode; this is its directory bit
// 0x4000, shifted up by 16.
constexpr DWORD kUnixDirectory = 0x40000000;
constexpr DWORD kBufferSize = 64 * 1024;
// Smaller reads are served from a block of this size read at their offset:
// local headers and small entries lie one after the other, and under Wine a
// read costs about as much for 30 bytes as for 64 KB (tens of microseconds).
constexpr DWORD kReadBlockSize = 64 * 1024;
// Entries up to this size are decompressed into memory and written by the
// background writer; larger ones stream to their file block by block.
constexpr std::uint32_t kInMemoryEntrySize = 16u << 20;

// Puts the low byte first whatever the alignment of p: the bytes 50 4b give 0x4b50.
std::uint16_t Le16(const unsigned char* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t Le32(const unsigned char* p)
{
    // The bytes are widened to unsigned before shifting, since a plain int shifted by 24 would
    // reach the sign bit for bytes from 0x80 up.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Reads exactly size bytes at the offset.
bool ReadAt(HANDLE file, std::uint64_t offset, void* buffer, DWORD size)
{
    auto* out = static_cast<unsigned char*>(buffer);
    // ReadFile may deliver fewer bytes than asked for, so the loop goes on from where the last
    // read ended.
    while (size > 0) {
        // On a handle opened without overlapped I/O this structure just supplies the position, so
        // no separate seek is needed.
        OVERLAPPED at = {};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD got = 0;
        // Zero bytes read means the end of the file. The full size was promised, so that is a
        // failure, and without the test the loop would spin.
        if (!ReadFile(file, out, size, &got, &at) || got == 0)
            return false;
        out += got;
        offset += got;
        size -= got;
    }
    return true;
}

// Reads up to size bytes at the offset, fewer only at the end of the file;
// the count read, or -1 after a failure.
long long ReadUpTo(HANDLE file, std::uint64_t offset, unsigned char* buffer, DWORD size)
{
    DWORD total = 0;
    while (total < size) {
        OVERLAPPED at = {};
        at.Offset = static_cast<DWORD>(offset + total);
        at.OffsetHigh = static_cast<DWORD>((offset + total) >> 32);
        DWORD got = 0;
        if (!ReadFile(file, buffer + total, size - total, &got, &at))
            return GetLastError() == ERROR_HANDLE_EOF ? total : -1;
        // The end of the file is a valid outcome here, unlike in ReadAt: the shorter total is
        // returned.
        if (got == 0)
            break;
        total += got;
    }
    return total;
}

// Zero seconds give 116444736000000000 ticks. The count is unsigned, so times reach into the year
// 2106, and even the largest product fits in 64 bits.
FILETIME UnixTimeToFileTime(std::uint32_t seconds)
{
    // 100-nanosecond steps between 1601-01-01 and 1970-01-01.
    const std::uint64_t ticks = (static_cast<std::uint64_t>(seconds) + 11644473600ULL) * 10000000ULL;
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(ticks);
    time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return time;
}

// Maps the low DOS bits one by one: 0x21 becomes archive plus read-only. FILE_ATTRIBUTE_NORMAL
// stays set beside them, which Windows ignores when other attributes are present.
DWORD AttributesFromExternal(std::uint32_t external)
{
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    // Either the Unix or the DOS bit makes the entry a folder. The extraction methods go by this
    // attribute and do not look for a trailing slash in the name.
    if (external & (kUnixDirectory | 0x10))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (external & 0x20)
        attributes |= FILE_ATTRIBUTE_ARCHIVE;
    if (external & 0x2)
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    if (external & 0x1)
        attributes |= FILE_ATTRIBUTE_READONLY;
    if (external & 0x4)
        attributes |= FILE_ATTRIBUTE_SYSTEM;
    return attributes;
}

// Takes the times of the first extended-timestamp block, reading each block
// by its full size and nothing beyond it.
void ApplyExtendedTimestamp(const std::vector<unsigned char>& extra, ZipEntry& entry)
{
    size_t pos = 0;
    // A block is a two-byte id, a two-byte size and then its data, so at least four bytes must
    // remain for another one.
    while (pos + 4 <= extra.size()) {
        const std::uint16_t id = Le16(&extra[pos]);
        const size_t size = Le16(&extra[pos + 2]);
        const size_t begin = pos + 4;
        // A block that claims more than the field holds ends the walk, and the entry keeps the
        // times it already has.
        if (begin + size > extra.size())
            return;
        if (id == kExtendedTimestampId) {
            if (size < 1)
                return;
            const unsigned char flags = extra[begin];
            size_t at = 1;
            // The order matches the flag bits: bit 0 is the write time, bit 1 the access time, bit
            // 2 the creation time. Absent times take no space. With flags 5 and size 9, the write
            // time is at offset 1 and the creation time at offset 5.
            FILETIME* targets[] = {&entry.writeTime, &entry.accessTime, &entry.creationTime};
            for (int bit = 0; bit < 3; ++bit) {
                if (!(flags & (1 << bit)))
                    continue;
                // A block may flag more times than it stores; those already taken from it are
                // kept.
                if (at + 4 > size)
                    return;
                *targets[bit] = UnixTimeToFileTime(Le32(&extra[begin + at]));
                at += 4;
            }
            return;
        }
        pos = begin + size;
    }
}

// True when the path may name something else than a disk file: a device
// path, or a file name that Windows takes for a device (CON, PRN, AUX, NUL,
// COM1 to COM9, LPT1 to LPT9, CONIN$, CONOUT$, also before an extension or
// blanks). Only then the handle is asked, which costs a call per file.
bool MayNameDevice(const std::wstring& path)
{
    if (path.compare(0, 4, L"\\\\.\\") == 0 || path.compare(0, 4, L"\\\\?\\") == 0)
        return true;
    // Without a separator find_last_of gives npos, and adding 1 wraps to 0, the start of the path.
    // For C:\out\con.txt the name starts at 7 and the base ends before the dot at 10, giving
    // "con", which is compared as "CON".
    const size_t nameStart = path.find_last_of(L"\\/:") + 1;
    std::wstring base = path.substr(nameStart, path.find_first_of(L". ", nameStart) - nameStart);
    // A name such as ".txt" leaves an empty base, which has no first character to point to.
    if (!base.empty())
        CharUpperBuffW(&base[0], static_cast<DWORD>(base.size()));
    static const wchar_t* const devices[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    for (const wchar_t* device : devices) {
        if (base == device)
            return true;
    }
    // The length test keeps ordinary names such as COM10 or COMMON from matching.
    return base.size() == 4 && (base.compare(0, 3, L"COM") == 0 || base.compare(0, 3, L"LPT") == 0) &&
           base[3] >= L'1' && base[3] <= L'9';
}

std::wstring WithBackslashes(std::wstring path)
{
    for (auto& c : path) {
        if (c == L'/')
            c = L'\\';
    }
    return path;
}

} // namespace

std::wstring ZipEntryName(const ZipEntry& entry)
{
    return DecodeText(entry.name, entry.utf8Name);
}

// Holds what belongs to one open file, so that dropping the object closes the file and frees the
// buffers and zlib's state together.
struct ZylZipUnzipper::Archive {
    ~Archive()
    {
        // inflateEnd may run only on a stream that inflateInit2 has set up, and an archive without
        // deflated entries has none.
        if (inflaterReady)
            inflateEnd(&inflater);
    }

    // Reads exactly size bytes at the offset, small reads through the block.
    bool Read(std::uint64_t offset, void* buffer, DWORD size)
    {
        // Written with subtractions so that no sum of offset and size can wrap. With blockStart
        // 1000 and 65536 bytes held, a read of 30 at 66500 fits in the remaining 36 bytes; a read
        // of 40 does not, and loads a new block starting at 66500.
        if (offset >= blockStart && offset - blockStart <= block.size() &&
            size <= block.size() - (offset - blockStart)) {
            std::copy_n(block.data() + (offset - blockStart), size, static_cast<unsigned char*>(buffer));
            return true;
        }
        // Full data chunks have this size and go straight to the caller's buffer, leaving the
        // block as it was. The shorter last chunk of an entry goes through the block, which often
        // brings in the next local header as well.
        if (size >= kReadBlockSize)
            return ReadAt(file.Get(), offset, buffer, size);
        block.resize(kReadBlockSize);
        const long long got = ReadUpTo(file.Get(), offset, block.data(), kReadBlockSize);
        // Near the end of the file the block is cut to the bytes actually read, because the test
        // above takes its size as the range that can be served.
        block.resize(got > 0 ? static_cast<size_t>(got) : 0);
        blockStart = offset;
        // The file ends before the request does. The bytes that were read stay in the block for a
        // smaller request.
        if (got < static_cast<long long>(size))
            return false;
        std::copy_n(block.data(), size, static_cast<unsigned char*>(buffer));
        return true;
    }

    UniqueHandle file;
    // The count the end record states. It can exceed records.size() when the central directory is
    // damaged, so it bounds the index while records bounds what can be read.
    std::uint32_t entryCount = 0;
    // Where the archive's own offset 0 lies in the file.
    std::uint64_t shift = 0;
    // Raw bytes of the directory; the values in records are offsets into it.
    std::vector<unsigned char> centralDirectory;
    // Start of each well-formed central-directory record, in stored order.
    std::vector<size_t> records;
    // Where the cached entry's data begins, and what decoding it needs.
    std::uint64_t dataOffset = 0;
    // Method and CRC come from the central directory and describe the same entry as cachedEntry_.
    std::uint16_t method = 0;
    std::uint32_t crc = 0;
    // Kept from entry to entry.
    std::vector<unsigned char> input;
    std::vector<unsigned char> output;
    // zlib's state refers back to this structure, so it must stay at one address. It does, because
    // Archive lives on the heap and just its pointer is moved.
    z_stream inflater = {};
    bool inflaterReady = false;
    // The bytes of the file from blockStart on, as last read for Read.
    std::vector<unsigned char> block;
    std::uint64_t blockStart = 0;
};

ZylZipUnzipper::ZylZipUnzipper() = default;

ZylZipUnzipper::~ZylZipUnzipper() = default;

int ZylZipUnzipper::Open(const std::wstring& zipPath)
{
    // A second Open is refused before anything changes, so the open archive stays usable until
    // Close.
    if (archive_)
        return kZipAlreadyOpen;
    wchar_t current[MAX_PATH] = {};
    const DWORD length = GetCurrentDirectoryW(MAX_PATH, current);
    // When the buffer is too short, GetCurrentDirectoryW returns the size it needs instead of a
    // length, and an empty string is used in place of the folder.
    rootFolder_ = AddBackslash(length < MAX_PATH ? std::wstring(current, length) : std::wstring());
    zipPath_ = zipPath;

    try {
        // Built aside and moved into archive_ as the last step, so a failed Open leaves the reader
        // closed and releases the file on return.
        auto archive = std::make_unique<Archive>();
        archive->file.Reset(CreateFileW(zipPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!archive->file)
            return kZipCannotOpen;
        HANDLE file = archive->file.Get();
        LARGE_INTEGER size;
        if (!GetFileSizeEx(file, &size))
            return kZipNoEndRecord;
        const std::uint64_t fileSize = static_cast<std::uint64_t>(size.QuadPart);

        const std::uint64_t tailSize = fileSize < kEndRecordSearch ? fileSize : kEndRecordSearch;
        const std::uint64_t tailStart = fileSize - tailSize;
        std::vector<unsigned char> tail(static_cast<size_t>(tailSize));
        // A file shorter than the 22 bytes of an end record cannot be an archive.
        if (tailSize < kEndRecordSize || !ReadAt(file, tailStart, tail.data(), static_cast<DWORD>(tailSize)))
            return kZipNoEndRecord;
        // The whole record must fit; the one nearest the end of the file wins.
        size_t found = tail.size();
        // Searches backwards from the last place where a whole record fits. The test comes before
        // the decrement, which lets the unsigned index reach 0 and stop there. For a tail of 100
        // bytes the first position tried is 78.
        for (size_t i = tail.size() - kEndRecordSize + 1; i-- > 0;) {
            if (Le32(&tail[i]) == kEndRecordSignature) {
                found = i;
                break;
            }
        }
        if (found == tail.size())
            return kZipNoEndRecord;
        const unsigned char* end = &tail[found];
        const std::uint64_t endPosition = tailStart + found;
        const std::uint16_t disk = Le16(end + 4);
        const std::uint16_t centralDisk = Le16(end + 6);
        const std::uint16_t entriesOnDisk = Le16(end + 8);
        const std::uint16_t entries = Le16(end + 10);
        const std::uint32_t centralSize = Le32(end + 12);
        const std::uint32_t centralOffset = Le32(end + 16);
        if (disk != 0 || centralDisk != 0 || entriesOnDisk != entries)
            return kZipBadEndRecord;
        // The directory is taken to end where the end record begins, so it cannot be larger than
        // what lies before that. This also limits the buffer allocated below to the file's size.
        if (endPosition < static_cast<std::uint64_t>(centralOffset) + centralSize)
            return kZipBadEndRecord;
        // Data in front of the archive moves everything by the same amount. With the end record at
        // 6000, a directory offset of 800 and a size of 200, the archive starts at 5000.
        archive->shift = endPosition - (static_cast<std::uint64_t>(centralOffset) + centralSize);
        archive->entryCount = entries;

        archive->centralDirectory.resize(centralSize);
        if (centralSize > 0 &&
            !ReadAt(file, archive->shift + centralOffset, archive->centralDirectory.data(), centralSize))
            return kZipNoEndRecord;
        const auto& cd = archive->centralDirectory;
        size_t pos = 0;
        archive->records.reserve(entries);
        for (std::uint32_t i = 0; i < entries; ++i) {
            // The walk stops at the first malformed record, but Open still succeeds. Entries from
            // there on fail with kZipBadHeader when they are read.
            if (pos + kCentralRecordSize > cd.size() || Le32(&cd[pos]) != kCentralRecordSignature)
                break;
            // Fixed part, name, extra field and comment: 46 + 9 + 24 + 0 gives 79. Checking this
            // length here lets ReadEntry take the fixed fields and the name without further range
            // checks.
            const size_t length =
                kCentralRecordSize + Le16(&cd[pos + 28]) + Le16(&cd[pos + 30]) + Le16(&cd[pos + 32]);
            if (pos + length > cd.size())
                break;
            archive->records.push_back(pos);
            pos += length;
        }
        archive_ = std::move(archive);
        cachedIndex_ = -1;
        return kZipOk;
    } catch (const std::exception&) {
        // No memory for the central directory.
        return kZipNoEndRecord;
    }
}

int ZylZipUnzipper::GetItem(int index, ZipEntry& entry)
{
    // Without an open archive the count is 0: index -1 still succeeds and reports 0 entries, and
    // other indexes are refused.
    const int count = archive_ ? static_cast<int>(archive_->entryCount) : 0;
    if (index < -1 || index >= count)
        return kZipBadIndex;
    if (index == -1) {
        entry = ZipEntry();
        entry.index = count;
        return kZipOk;
    }
    // The data offset, method and CRC in the archive still belong to this entry, so nothing needs
    // to be read again.
    if (index == cachedIndex_) {
        entry = cachedEntry_;
        return kZipOk;
    }
    return ReadEntry(index, entry);
}

// Takes the entry's values from the central directory and uses the local header to confirm them
// and to find the data. The caller's entry and the cache are written after the last check, so a
// refused entry leaves both as they were.
int ZylZipUnzipper::ReadEntry(int index, ZipEntry& entry)
{
    Archive& archive = *archive_;
    if (static_cast<size_t>(index) >= archive.records.size())
        return kZipBadHeader;
    const unsigned char* record = &archive.centralDirectory[archive.records[index]];
    const std::uint16_t flags = Le16(record + 8);
    const std::uint16_t method = Le16(record + 10);
    const std::uint16_t dosTime = Le16(record + 12);
    const std::uint16_t dosDate = Le16(record + 14);
    const std::uint32_t crc = Le32(record + 16);
    const std::uint32_t compressedSize = Le32(record + 20);
    const std::uint32_t uncompressedSize = Le32(record + 24);
    const std::uint16_t nameLength = Le16(record + 28);
    const std::uint32_t external = Le32(record + 38);
    const std::uint32_t localOffset = Le32(record + 42);

    unsigned char local[kLocalHeaderSize];
    const std::uint64_t localPosition = archive.shift + localOffset;
    if (!archive.Read(localPosition, local, sizeof local))
        return kZipBadHeader;
    if (Le32(local) != kLocalHeaderSignature || Le16(local + 8) != method ||
        (method != kMethodStored && method != kMethodDeflated) || Le16(local + 26) != nameLength)
        return kZipBadHeader;
    // The local values are compared just when they are meant to be filled in. The sizes and CRC
    // used later are those of the central directory in both cases.
    if (!(flags & kFlagDataDescriptor) &&
        (Le32(local + 14) != crc || Le32(local + 18) != compressedSize || Le32(local + 22) != uncompressedSize))
        return kZipBadHeader;
    // The local extra field can differ in length from the one in the central directory, so the
    // local length must be used to find the data.
    const std::uint16_t extraLength = Le16(local + 28);
    std::vector<unsigned char> extra(extraLength);
    if (extraLength > 0 &&
        !archive.Read(localPosition + kLocalHeaderSize + nameLength, extra.data(), extraLength))
        return kZipBadExtraField;

    ZipEntry read;
    read.index = index;
    read.name.assign(reinterpret_cast<const char*>(record + kCentralRecordSize), nameLength);
    read.utf8Name = (flags & kFlagUtf8Name) != 0;
    read.attributes = AttributesFromExternal(external);
    FILETIME dos = {};
    DosDateTimeToFileTime(dosDate, dosTime, &dos);
    // DOS times have two-second steps and serve as the default for all three. The extended
    // timestamp, applied next, replaces the ones it contains.
    read.accessTime = read.creationTime = read.writeTime = dos;
    ApplyExtendedTimestamp(extra, read);
    read.compressedSize = compressedSize;
    read.uncompressedSize = uncompressedSize;

    // A header at 1000 with a 9-byte name and a 28-byte extra field puts the data at 1067. This
    // offset, the method and the CRC must change together with cachedEntry_, since CopyEntryData
    // combines them.
    archive.dataOffset = localPosition + kLocalHeaderSize + nameLength + extraLength;
    archive.method = method;
    archive.crc = crc;
    cachedEntry_ = read;
    cachedIndex_ = index;
    entry = read;
    return kZipOk;
}

int ZylZipUnzipper::ReadEntryAt(int index, ZipEntry& entry)
{
    const int count = archive_ ? static_cast<int>(archive_->entryCount) : 0;
    // Refuses -1, which GetItem would answer with the entry count without caching an entry to
    // decode.
    if (index < 0 || index >= count)
        return kZipBadIndex;
    return GetItem(index, entry);
}

int ZylZipUnzipper::UnzipItem(int index, const std::wstring& target)
{
    ZipEntry entry;
    const int read = ReadEntryAt(index, entry);
    if (read != kZipOk)
        return read;

    if (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) {
        const std::wstring name = ZipEntryName(entry);
        // The stored name decides where the folder goes, so it is checked before it is joined to
        // the root; target plays no part for folder entries.
        if (!IsSafeArchiveItemPath(name))
            return kZipUnsafeName;
        CreateDirectoryTree(rootFolder_ + WithBackslashes(name));
        return kZipOk;
    }

    const size_t lastSeparator = target.find_last_of(L"\\/");
    if (lastSeparator != std::wstring::npos) {
        const std::wstring folder = WithBackslashes(target.substr(0, lastSeparator + 1));
        const bool absolute = folder[0] == L'\\' || (folder.size() > 1 && folder[1] == L':');
        const std::wstring path =
            absolute || folder.find(L"..\\") != std::wstring::npos ? folder : rootFolder_ + folder;
        if (!IsDirectory(path))
            CreateDirectoryTree(path);
    }
    // Decodes the entry that ReadEntryAt has just cached; reading another entry in between would
    // write the wrong data. The target is the caller's choice, so the handle is asked for its
    // type.
    return WriteTarget(target, entry, true, [this](HANDLE file) {
        return CopyEntryData([file](const unsigned char* data, DWORD size) { return WriteAllBytes(file, data, size); });
    });
}

// Static because UnzipEntries runs it in writer jobs while the calling thread goes on changing the
// reader's cache and buffers.
int ZylZipUnzipper::WriteTarget(const std::wstring& target, const ZipEntry& entry, bool askType,
                                const std::function<int(HANDLE)>& writeData)
{
    // The directory bit is masked out since CreateFileW makes files. A read-only attribute set at
    // creation does not stop writing through this handle.
    UniqueHandle file(CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  entry.attributes & ~FILE_ATTRIBUTE_DIRECTORY, nullptr));
    if (!file)
        return kZipCannotOpen;
    const bool diskFile = !askType || GetFileType(file.Get()) == FILE_TYPE_DISK;
    const int copied = writeData(file.Get());
    // Stamped after the data, because writing would change the write time again.
    if (copied == kZipOk && diskFile)
        SetFileTime(file.Get(), &entry.creationTime, &entry.accessTime, &entry.writeTime);
    // The handle shares nothing, so the file must be closed before it can be deleted by name.
    file.Reset();
    if (copied != kZipOk && diskFile) {
        // A half-written or corrupt file must not pass for the entry.
        SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
        // DeleteFileW refuses a read-only file, which is why the attributes are reset first.
        DeleteFileW(target.c_str());
    }
    return copied;
}

int ZylZipUnzipper::UnzipItemToMemory(int index, std::string& data)
{
    data.clear();
    ZipEntry entry;
    const int read = ReadEntryAt(index, entry);
    if (read != kZipOk)
        return read;
    // A folder has no data: success with an empty string.
    if (entry.attributes & FILE_ATTRIBUTE_DIRECTORY)
        return kZipOk;
    // Tested before memory is reserved. CopyEntryData stops once the output passes the declared
    // size, so the string cannot grow beyond this limit either.
    if (entry.uncompressedSize > kZipMaxMemoryEntrySize)
        return kZipDataError;
    try {
        data.reserve(entry.uncompressedSize);
        const int copied = CopyEntryData([&data](const unsigned char* chunk, DWORD size) {
            data.append(reinterpret_cast<const char*>(chunk), size);
            return true;
        });
        // Chunks are appended before the final size and CRC checks, so a failed entry may have
        // left data here.
        if (copied != kZipOk)
            data.clear();
        return copied;
    } catch (const std::exception&) {
        // No memory for the entry.
        data.clear();
        return kZipDataError;
    }
}

int ZylZipUnzipper::CopyEntryData(const std::function<bool(const unsigned char*, DWORD)>& write)
{
    Archive& archive = *archive_;
    const ZipEntry& entry = cachedEntry_;
    try {
        archive.input.resize(kBufferSize);
        const bool deflated = archive.method == kMethodDeflated;
        z_stream& stream = archive.inflater;
        if (deflated) {
            archive.output.resize(kBufferSize);
            // Resetting keeps zlib's memory from the previous entry. The negative window size
            // selects raw deflate data, since ZIP entries carry no zlib header.
            const int ready = archive.inflaterReady ? inflateReset(&stream) : inflateInit2(&stream, -MAX_WBITS);
            if (ready != Z_OK)
                return kZipDataError;
            archive.inflaterReady = true;
        }
        std::uint64_t remaining = entry.compressedSize;
        std::uint64_t offset = archive.dataOffset;
        std::uint64_t produced = 0;
        uLong crc = crc32(0L, Z_NULL, 0);
        int status = Z_OK;
        bool failed = false;
        // More than the entry's size is a damaged entry: the rest is not even decoded.
        const auto take = [&](const unsigned char* data, DWORD size) {
            crc = crc32(crc, data, size);
            produced += size;
            return produced <= entry.uncompressedSize && (size == 0 || write(data, size));
        };
        // Ends with the input, at the end of the deflate stream or on a failure. Stored data
        // leaves status at Z_OK, so there the input alone decides.
        while (!failed && remaining > 0 && status != Z_STREAM_END) {
            // A compressed size of 150000 is read as 65536, 65536 and 18928 bytes.
            const DWORD chunk = remaining < kBufferSize ? static_cast<DWORD>(remaining) : kBufferSize;
            if (!archive.Read(offset, archive.input.data(), chunk)) {
                failed = true;
                break;
            }
            offset += chunk;
            remaining -= chunk;
            if (!deflated) {
                failed = !take(archive.input.data(), chunk);
                continue;
            }
            stream.next_in = archive.input.data();
            stream.avail_in = chunk;
            // A full output buffer may mean that more output is waiting, so inflate is called
            // again before new input is read.
            do {
                stream.next_out = archive.output.data();
                stream.avail_out = kBufferSize;
                status = inflate(&stream, Z_NO_FLUSH);
                // Z_BUF_ERROR means no progress was possible, as when the output was filled
                // exactly and the input is used up. The next chunk can continue the stream.
                if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
                    failed = true;
                    break;
                }
                if (!take(archive.output.data(), kBufferSize - stream.avail_out)) {
                    failed = true;
                    break;
                }
            } while (stream.avail_out == 0 && status != Z_STREAM_END);
        }
        // An empty entry may be stored as deflated with no data at all.
        if (deflated && status != Z_STREAM_END && entry.compressedSize != 0)
            failed = true;
        // The CRC is known only now, after the chunks have reached write, so callers have to
        // discard their output on failure.
        if (failed || produced != entry.uncompressedSize || crc != archive.crc)
            return kZipDataError;
        return kZipOk;
    } catch (const std::exception&) {
        // No memory for the buffers, or the writer refused the data.
        return kZipDataError;
    }
}

int ZylZipUnzipper::UnzipAll(const std::wstring& folder, ZYLXUNZIP::IUnzipProgressCallBack* sink)
{
    sink_ = sink;
    const int count = archive_ ? static_cast<int>(archive_->entryCount) : 0;
    if (sink_)
        sink_->OnProgress(zipPath_, true, static_cast<std::uint64_t>(count));
    std::wstring root = folder;
    // Entry names are appended directly to the root, so C:\out has to become C:\out\.
    if (!root.empty() && root.back() != L'\\' && root.back() != L'/')
        root += L'\\';
    if (!IsDirectory(root))
        CreateDirectoryTree(root);
    try {
        const int result = UnzipEntries(root, count);
        // Sent on success alone. For three entries the sink sees the total 3, then 0, 1 and 2, and
        // finally 3.
        if (result == kZipOk && sink_)
            sink_->OnProgress(zipPath_, false, static_cast<std::uint64_t>(count));
        return result;
    } catch (const std::exception&) {
        // No memory or no thread for the writer.
        return kZipDataError;
    }
}

int ZylZipUnzipper::UnzipEntries(const std::wstring& root, int count)
{
    // Entries are decompressed here while the writer makes the files of the
    // ones before; each entry is one job, so the writer's count of jobs done
    // is the count of entries done, reported from this thread as before.
    BackgroundFileWriter writer(kZipDataError);
    int reported = 0;
    const auto report = [&] {
        // Catches up with the writer: if its count went from 2 to 5 since the last call, indexes
        // 2, 3 and 4 are reported.
        for (const int done = static_cast<int>(writer.Done()); reported < done; ++reported) {
            if (sink_)
                sink_->OnProgress(zipPath_, false, static_cast<std::uint64_t>(reported));
        }
    };
    // The folder the writer made last: the next file of the same folder needs no check.
    auto lastFolder = std::make_shared<std::wstring>();
    int stopped = kZipOk;
    for (int i = 0; i < count && stopped == kZipOk; ++i) {
        report();
        ZipEntry entry;
        // Also caches the entry, which the CopyEntryData call below depends on.
        stopped = GetItem(i, entry);
        if (stopped != kZipOk)
            break;
        const std::wstring name = ZipEntryName(entry);
        if (!IsSafeArchiveItemPath(name)) {
            stopped = kZipUnsafeName;
            break;
        }
        const std::wstring target = root + WithBackslashes(name);
        if (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) {
            // When Queue refuses a job, stopped remains kZipOk and the result of Finish decides
            // the return value.
            if (!writer.Queue([target] {
                    return IsDirectory(target) || CreateDirectoryTree(target) ? kZipOk : kZipCannotOpen;
                }))
                break;
            continue;
        }
        // The folder name is captured by value and lastFolder is shared, because a queued job can
        // run after this iteration has ended.
        const auto makeFolder = [lastFolder, targetFolder = GetDirectoryPart(target)] {
            if (targetFolder != *lastFolder && !IsDirectory(targetFolder))
                CreateDirectoryTree(targetFolder);
            *lastFolder = targetFolder;
        };
        if (entry.compressedSize > kInMemoryEntrySize || entry.uncompressedSize > kInMemoryEntrySize) {
            // Too large to hold: streamed to its file once the files before it are made.
            stopped = writer.RunHere([&] {
                makeFolder();
                return UnzipItem(i, target);
            });
            continue;
        }
        // Shared so that copies of the job refer to one buffer instead of duplicating up to 16 MB.
        auto data = std::make_shared<std::vector<unsigned char>>();
        data->reserve(entry.uncompressedSize);
        const int decoded = CopyEntryData([&data](const unsigned char* bytes, DWORD size) {
            data->insert(data->end(), bytes, bytes + size);
            return true;
        });
        const std::size_t bytes = data->size();
        // An entry that failed to decode is queued too. Its code is returned from inside
        // WriteTarget, which deletes the target, and so takes its place in order behind the
        // entries before it.
        if (!writer.Queue(
                [=] {
                    makeFolder();
                    return WriteTarget(target, entry, MayNameDevice(target), [&](HANDLE file) {
                        return decoded != kZipOk ? decoded
                               : WriteAllBytes(file, data->data(), data->size()) ? kZipOk
                                                                                               : kZipDataError;
                    });
                },
                bytes))
            break;
    }
    // A failure of the writer lies before the entry that stopped this loop.
    const int failure = writer.Finish();
    // Covers the jobs completed since the last pass of the loop.
    report();
    return failure != kZipOk ? failure : stopped;
}

// Reads each entry through GetItem, local header included, and leaves out those that fail. The
// cache holds the last readable entry afterwards.
std::uint64_t ZylZipUnzipper::GetTotalSize()
{
    const int count = archive_ ? static_cast<int>(archive_->entryCount) : 0;
    std::uint64_t total = 0;
    for (int i = 0; i < count; ++i) {
        ZipEntry entry;
        if (GetItem(i, entry) == kZipOk)
            total += entry.uncompressedSize;
    }
    return total;
}

void ZylZipUnzipper::Close()
{
    // The data offset goes with the archive, so the cached index has to be invalidated as well.
    archive_.reset();
    cachedIndex_ = -1;
    sink_ = nullptr;
}
