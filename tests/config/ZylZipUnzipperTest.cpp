/*
 * Builds small ZIP archives, writes them to a scratch folder and checks what ZylZipUnzipper makes
 * of them: result codes, entry fields, extracted bytes and progress calls. The usual path is
 * ziptest::BuildZip for the bytes, WriteBytes to put them on disk, an Open that must succeed
 * before anything is read, and Close before the extracted files are examined. Damage is put in by
 * hand, through switches of the entry such as wrongCrc or by changing a byte of the finished
 * archive. The last test takes its archives from the zip tool instead, so that the reader is not
 * judged only against the tests' own writer.
 */
#include "config/ZylZipUnzipper.h"

#include "common/PathHelpers.h"
#include "tests/config/UnixTools.h"
#include "tests/config/ZipTestWriter.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

using testsupport::Exists;
using testsupport::ReadBytes;
using testsupport::ScratchDir;
using testsupport::WriteBytes;

namespace {

// Keeps the progress calls in order, so that a test can compare the whole sequence and not just
// the last value. Both lists grow by one in each call, so names[i] belongs to calls[i].
class RecordingSink : public ZYLXUNZIP::IUnzipProgressCallBack {
public:
    void OnProgress(const std::wstring& archiveName, bool isTotal, std::uint64_t value) override
    {
        names.push_back(archiveName);
        calls.emplace_back(isTotal, value);
    }
    std::vector<std::wstring> names;
    std::vector<std::pair<bool, std::uint64_t>> calls;
};

// The time expected wherever an entry has nothing better than its DOS date and time.
// DosDateTimeToFileTime applies no time zone, so the result does not depend on the machine's
// settings.
FILETIME DosTime()
{
    FILETIME time = {};
    DosDateTimeToFileTime(ziptest::kDosDate, ziptest::kDosTime, &time);
    return time;
}

FILETIME FromUnix(std::uint64_t seconds)
{
    // A FILETIME counts 100 ns ticks from 1601, Unix time counts seconds from 1970, and
    // 11644473600 seconds lie between the two. For 1600000000 this gives 13244473600 seconds, or
    // 132444736000000000 ticks, which needs the 64-bit arithmetic.
    const std::uint64_t ticks = (seconds + 11644473600ULL) * 10000000ULL;
    FILETIME time;
    // The cast drops the upper half, which the next line stores on its own.
    time.dwLowDateTime = static_cast<DWORD>(ticks);
    time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return time;
}

bool Same(const FILETIME& a, const FILETIME& b)
{
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

// Gives the number as a string, so that the parts of an extra block can be joined with +.
std::string Le32(std::uint32_t v)
{
    std::string out;
    ziptest::Put32(out, v);
    return out;
}

// The sentence stands here twice so that deflate finds a match to refer back to.
const std::string kText = "The same bytes, stored and deflated. The same bytes, stored and deflated.\n";

} // namespace

TEST(ZylZipUnzipper, StoredAndDeflatedEntriesExtractToTheSameBytes)
{
    ScratchDir dir;
    WriteBytes(dir / L"a.zip", ziptest::BuildZip({ziptest::File("stored.txt", kText, 0),
                                                  ziptest::File("deflated.txt", kText, 8)}));
    ZylZipUnzipper zip;
    ASSERT_EQ(kZipOk, zip.Open(dir / L"a.zip"));
    // Nothing has created the folder "out" yet, so UnzipItem has to make the missing folder of its
    // target.
    EXPECT_EQ(kZipOk, zip.UnzipItem(0, dir / L"out\\stored.txt"));
    EXPECT_EQ(kZipOk, zip.UnzipItem(1, dir / L"out\\deflated.txt"));
    zip.Close();
    EXPECT_EQ(kText, ReadBytes(dir / L"out\\stored.txt"));
    EXPECT_EQ(kText, ReadBytes(dir / L"out\\deflated.txt"));
}

TEST(ZylZipUnzipper, ReadsAZipAppendedToAProgramAsIfItBeganAtItsOwnData)
{
    ScratchDir dir;
    const std::string program = ReadBytes(GetModulePath());
    const std::string payload = ziptest::BuildZip({ziptest::File("Install.ini", "[Install]\n"),
                                                   ziptest::File("Files.ini", "[Files]\n", 0)});
    // BuildZip knows nothing of the program before it, so the offsets in the archive count from
    // the payload's first byte. If the program had 100000 bytes, an entry with offset 0 would
    // really begin at byte 100000, and the reader has to add that difference to each offset.
    WriteBytes(dir / L"Setup.exe", program + payload);
    ZylZipUnzipper zip;
    ASSERT_EQ(kZipOk, zip.Open(dir / L"Setup.exe"));
    EXPECT_EQ(kZipOk, zip.UnzipAll(dir / L"payload\\", nullptr));
    zip.Close();
    EXPECT_EQ("[Install]\n", ReadBytes(dir / L"payload\\Install.ini"));
    EXPECT_EQ("[Files]\n", ReadBytes(dir / L"payload\\Files.ini"));
}

TEST(ZylZipUnzipper, OpenResults)
{
    ScratchDir dir;
    // An end record has 22 bytes and a comment of at most 65535, so it begins within the last
    // 65557 bytes of a file. With 100000 bytes the file reaches beyond that range on purpose.
    WriteBytes(dir / L"plain.exe", std::string(100000, 'x'));
    WriteBytes(dir / L"a.zip", ziptest::BuildZip({ziptest::File("a.txt", "a")}));
    std::string twoDisks = ziptest::BuildZip({ziptest::File("a.txt", "a")});
    // Without a comment the end record is the last 22 bytes, and the number of this disk is at its
    // offset 4. Setting it to 1 makes the archive claim to be part of a set, while its signature
    // can still be found.
    twoDisks[twoDisks.size() - 22 + 4] = 1;

    ZylZipUnzipper zip;
    // One object goes through all the results in turn. The three failed calls must leave it
    // closed, or the first good Open below would give kZipAlreadyOpen.
    EXPECT_EQ(kZipCannotOpen, zip.Open(dir / L"missing.zip"));
    EXPECT_EQ(kZipNoEndRecord, zip.Open(dir / L"plain.exe"));
    WriteBytes(dir / L"disks.zip", twoDisks);
    EXPECT_EQ(kZipBadEndRecord, zip.Open(dir / L"disks.zip"));
    ASSERT_EQ(kZipOk, zip.Open(dir / L"a.zip"));
    EXPECT_EQ(kZipAlreadyOpen, zip.Open(dir / L"a.zip"));
    // Close makes the object usable again, and the same archive can be opened a second time.
    zip.Close();
    EXPECT_EQ(kZipOk, zip.Open(dir / L"a.zip"));
    zip.Close();
}

TEST(ZylZipUnzipper, IndexMinusOneGivesTheCountAndTheCountIsOutOfRange)
{
    ScratchDir dir;
    WriteBytes(dir / L"a.zip", ziptest::BuildZip({ziptest::File("a.txt", "aaa"), ziptest::File("b.txt", "bbbbb")}));
    ZylZipUnzipper zip;
    ASSERT_EQ(kZipOk, zip.Open(dir / L"a.zip"));
    ZipEntry entry;
    // For index -1 the count comes back in entry.index and the name stays empty. It is the only
    // negative index that is accepted.
    EXPECT_EQ(kZipOk, zip.GetItem(-1, entry));
    EXPECT_EQ(2, entry.index);
    EXPECT_TRUE(entry.name.empty());
    // With two entries the valid indexes are 0 and 1, so the count itself is already out of range.
    EXPECT_EQ(kZipBadIndex, zip.GetItem(2, entry));
    EXPECT_EQ(kZipBadIndex, zip.GetItem(-2, entry));
    EXPECT_EQ(kZipBadIndex, zip.UnzipItem(2, dir / L"x.txt"));
    ASSERT_EQ(kZipOk, zip.GetItem(1, entry));
    EXPECT_EQ("b.txt", entry.name);
    EXPECT_EQ(5u, entry.uncompressedSize);
    // The sum of the uncompressed sizes, 3 + 5.
    EXPECT_EQ(8u, zip.GetTotalSize());
    zip.Close();
}

TEST(ZylZipUnzipper, TotalSizeKeepsAll64Bits)
{
    ScratchDir dir;
    // The entry has no data and only claims its size, which spares the test gigabytes on disk.
    // That is enough here because GetTotalSize is asked and nothing is extracted.
    ziptest::Entry big = ziptest::File("big1.bin", "", 0);
    big.claimSize = true;
    big.claimedSize = 0xF0000000u;
    ziptest::Entry big2 = big;
    big2.name = "big2.bin";
    WriteBytes(dir / L"big.zip", ziptest::BuildZip({big, big2}));
    ZylZipUnzipper zip;
    ASSERT_EQ(kZipOk, zip.Open(dir / L"big.zip"));
    // 0xF0000000 twice is 0x1E0000000. A sum kept in 32 bits would lose the top digit and give
    // 0xE0000000.
    EXPECT_EQ(0x1E0000000ULL, zip.GetTotalSize());
    zip.Close();
}

TEST(ZylZipUnzipper, MethodOtherThanStoredOrDeflatedGives0x700)
{
    ScratchDir dir;
    // Method 12 is neither stored (0) nor deflated (8). The good entry comes first, to show that
    // such a method spoils its own entry and not the archive: Open still succeeds.
    WriteBytes(dir / L"bz.zip",
               ziptest::BuildZip({ziptest::File("ok.txt", "ok"), ziptest::File("bzip2.txt", "BZh9...", 12)}));
    ZylZipUnzipper zip;
    ASSERT_EQ(kZipOk, zip.Open(dir / L"bz.zip"));
    ZipEntry entry;
    EXPECT_EQ(kZipBadHeader, zip.GetItem(1, entry));
    // Entries are handled in archive order, so ok.txt is already on disk when the second entry
    // ends the run, and it stays there.
    EXPECT_EQ(kZipBadHeader, zip.UnzipAll(dir / L"out\\", nullptr));
    zip.Close();
    EXPECT_EQ("ok", ReadBytes(dir / L"out\\ok.txt"));
    EXPECT_FALSE(Exists(dir / L"out\\bzip2.txt"));
}

TEST(ZylZipUnzipper, RefusesNamesThatLeaveTheTargetFolder)
{
    // Besides plain ".." steps, the names cover both kinds of slash, rooted names, drive letters
    // with and without a slash, a part of three dots and a folder entry.
    const char* names[] = {"../evil.txt",  "sub/../../evil.txt", "..\\evil.txt", "/evil.txt",
                           "\\evil.txt",   "C:evil.txt",         "C:/evil.txt",  "sub/.../evil.txt",
                           "../evil-dir/"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        ScratchDir dir;
        const std::string bad = name;
        // A name that ends with a slash stands for a folder, so folders are held to the same rule
        // as files.
        ziptest::Entry entry = bad.back() == '/' ? ziptest::Folder(bad) : ziptest::File(bad, "evil");
        WriteBytes(dir / L"a.zip", ziptest::BuildZip({ziptest::File("first.txt", "first"), entry}));
        RecordingSink sink;
        ZylZipUnzipper zip;
        ASSERT_EQ(kZipOk, zip.Open(dir / L"a.zip"));
        // The target lies two levels deep so that an escape would still land in the scratch
        // folder: "../evil.txt" and "sub/../../evil.txt" both lead from target\\sub to
        // target\\evil.txt, which is looked for below.
        EXPECT_EQ(kZipUnsafeName, zip.UnzipAll(dir / L"target\\sub\\", &sink));
        zip.Close();
        // The refusal comes when the entry's turn comes, not before the run, so the entry ahead of
        // it is written.
        EXPECT_TRUE(Exists(dir / L"target\\sub\\first.txt"));
        EXPECT_FALSE(Exists(dir / L"target\\evil.txt"));
        EXPECT_FALSE(Exists(dir / L"evil.txt"));
        EXPECT_FALSE(Exists(dir / L"target\\evil-dir"));
        EXPECT_FALSE(Exists(L"C:\\evil.txt"));
        // A count of 2 would mean that the refused entry was reported as done. back() needs at
        // least one call, which the announced total provides.
        EXPECT_NE(std::make_pair(false, std::uint64_t(2)), sink.calls.back());
    }
}

TEST(ZylZipUnzipper, CrcMismatchIsAnErrorAndLeavesNoFile)
{
    // Stored and deflated entries are both run, since a checksum test in only one of the two ways
    // would go unnoticed otherwise.
    for (std::uint16_t method : {0, 8}) {
        SCOPED_TRACE(method);
        ScratchDir dir;
        ziptest::Entry entry = ziptest::File("bad.txt", kText, method);
        entry.wrongCrc = true;
        WriteBytes(dir / L"a.zip", ziptest::BuildZip({entry}));
        ZylZipUnzipper zip;
        ASSERT_EQ(kZipOk, zip.Open(dir / L"a.zip"));
        // The data is complete and only the recorded CRC is wrong, which can't be known before the
        // last byte has been read. The output file therefore has to be removed or held back when
        // the comparison fails.
        EXPECT_EQ(kZipDataError, zip.UnzipItem(0, dir / L"bad.txt"));
        zip.Close();
        EXPECT_FALSE(Exists(dir / L"bad.txt"));
    }
}

TEST(ZylZipUnzipper, ReadsEntriesIntoMemoryCheckedAsExtractionsAre)
{
    ScratchDir dir;
    ziptest::Entry corrupt = ziptest::File("bad.txt", kText, 8);
    corrupt.wrongCrc = true;
    WriteBytes(dir / L"a.zip", ziptest::BuildZip({ziptest::File("stored.txt", kText, 0),
                                                  ziptest::File("deflated.txt", kText, 8),
                                                  ziptest::File("empty.txt", "", 8), corrupt,
                                                  ziptest::Folder("folder/")}));
    ZylZipUnzipper zip;
    ASSERT_EQ(kZipOk, zip.Open(dir / L"a.zip"));
    struct Case {
        int index;
        int result;
        std::string data;
    };
    // Index 3 is the corrupt entry and must hand out none of its data. Index 4 is a folder, which
    // counts as a success without data. Index 5 is the count, and -1 is refused here although
    // GetItem accepts it.
    const Case cases[] = {
        {0, kZipOk, kText}, {1, kZipOk, kText}, {2, kZipOk, ""}, {3, kZipDataError, ""},
        {4, kZipOk, ""},    {5, kZipBadIndex, ""}, {-1, kZipBadIndex, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // Starts with old contents to show that the string is replaced in every case, also when
        // the entry is bad or the index is out of range.
        std::string data = "left over";
        EXPECT_EQ(c.result, zip.UnzipItemToMemory(c.index, data));
        EXPECT_EQ(c.data, data);
    }
    zip.Close();
    // Nothing was written beside the archive.
    EXPECT_FALSE(Exists(dir / L"stored.txt"));
    EXPECT_FALSE(Exists(dir / L"folder"));
}

TEST(ZylZipUnzipper, EntriesAroundTheReadBlockGiveTheirOwnBytesInAnyOrder)
{
    // Small reads are served from a 64 KB block read ahead: headers and data
    // that begin, end or straddle its edges, stored and deflated, the last
    // entry ending at the file's end, read forwards and backwards.
    ScratchDir dir;
    std::vector<ziptest::Entry> entries;
    std::vector<std::string> contents;
    unsigned seed = 12345;
    // The sizes lie just below, on and above 65536, at twice that, and well beyond it, with very
    // small entries and an empty one between them, so that the following headers shift to many
    // different positions.
    const std::size_t sizes[] = {1, 30, 65000, 65535, 65536, 65537, 3, 131072, 200000, 7, 0, 65536 - 46};
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        std::string data(sizes[i], '\0');
        for (char& c : data) {
            // A fixed seed gives the same bytes in each run, and the unsigned product simply wraps
            // at 32 bits. Such noise hardly shrinks when deflated, so the packed entries stay
            // about as long as their sizes say, and a read from a wrong offset shows at once.
            seed = seed * 1103515245u + 12345u;
            // Takes bits 16 to 23, because the lowest bits of such a generator repeat after a few
            // steps.
            c = static_cast<char>(seed >> 16);
        }
        contents.push_back(data);
        // Every third entry is deflated: those at 2, 5, 8 and 11, with 65000, 65537, 200000 and
        // 65490 bytes.
        entries.push_back(ziptest::File("f" + std::to_string(i) + ".bin", data, i % 3 == 2 ? 8 : 0));
    }
    WriteBytes(dir / L"a.zip", ziptest::BuildZip(entries));
    ZylZipUnzipper zip;
    ASSERT_EQ(kZipOk, zip.Open(dir / L"a.zip"));
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t n = 0; n < contents.size(); ++n) {
            // The first pass runs from the last entry to the first, so a block read ahead is of
            // little use and must be given up correctly. The second pass runs forwards over the
            // same open archive.
            const std::size_t i = pass == 0 ? contents.size() - 1 - n : n;
            SCOPED_TRACE(i);
            std::string data;
            EXPECT_EQ(kZipOk, zip.UnzipItemToMemory(static_cast<int>(i), data));
            // Compared inside EXPECT_TRUE so that a failure does not print up to 200000 bytes of
            // noise.
            EXPECT_TRUE(data == contents[i]);
        }
    }
    EXPECT_EQ(kZipOk, zip.UnzipAll(dir / L"out\\", nullptr));
    zip.Close();
    for (std::size_t i = 0; i < contents.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(ReadBytes(dir / (L"out\\f" + std::to_wstring(i) + L".bin")) == contents[i]);
    }
}

TEST(ZylZipUnzipper, ExtendedTimestampGivesTheTimesItHolds)
{
    const std::uint32_t written = 1600000000u;
    const std::uint32_t accessed = 1600000100u;
    struct Case {
        const char* what;
        std::string extra;
        bool accessFromBlock;
    };
    // Header ID 0x5455 is the extended timestamp: one byte of flags, then four bytes for each
    // time. Flag 1 announces the write time and flag 2 the access time, so this block holds 5
    // bytes.
    const std::string onlyWrite = ziptest::ExtraBlock(0x5455, std::string(1, '\x01') + Le32(written));
    // In the second case the foreign block has 44 + 2 + 254 = 300 bytes, or 0x12C. Its low byte is
    // 0x2C = 44, so a walk that ignored the high byte would stop exactly at the "UT" inside and
    // take it for a timestamp block of size 0.
    const Case cases[] = {
        {"a block with only the write time", onlyWrite, false},
        // A block larger than 255 bytes before it: a walk by the low byte of
        // the size would land inside that block.
        {"after a block of 300 bytes",
         ziptest::ExtraBlock(0x7777, std::string(44, '\0') + "UT" + std::string(254, '\0')) + onlyWrite, false},
        // The flags promise an access time that the block has no room for;
        // the bytes after the block belong to the next one.
        {"flags beyond the block's size",
         ziptest::ExtraBlock(0x5455, std::string(1, '\x03') + Le32(written)) +
             ziptest::ExtraBlock(0x7878, Le32(accessed)),
         false},
        {"write and access time",
         ziptest::ExtraBlock(0x5455, std::string(1, '\x03') + Le32(written) + Le32(accessed)), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        ziptest::Entry entry = ziptest::File("t.txt", "time");
        entry.localExtra = c.extra;
        WriteBytes(dir / L"a.zip", ziptest::BuildZip({entry}));
        ZylZipUnzipper zip;
        ASSERT_EQ(kZipOk, zip.Open(dir / L"a.zip"));
        ZipEntry read;
        ASSERT_EQ(kZipOk, zip.GetItem(0, read));
        EXPECT_TRUE(Same(FromUnix(written), read.writeTime));
        // Each time falls back on its own: without a usable access time the DOS time is taken for
        // it, while the write time still comes from the block.
        EXPECT_TRUE(Same(c.accessFromBlock ? FromUnix(accessed) : DosTime(), read.accessTime));
        // None of the blocks announces a creation time, so this one is the DOS time in all cases.
        EXPECT_TRUE(Same(DosTime(), read.creationTime));
        ASSERT_EQ(kZipOk, zip.UnzipItem(0, dir / L"t.txt"));
        zip.Close();

        WIN32_FILE_ATTRIBUTE_DATA data;
        ASSERT_TRUE(GetFileAttributesExW((dir / L"t.txt").c_str(), GetFileExInfoStandard, &data));
        EXPECT_TRUE(Same(FromUnix(written), data.ftLastWriteTime));
    }
}

TEST(ZylZipUnzipper, AttributesComeFromTheExternalAttributes)
{
    const DWORD normal = FILE_ATTRIBUTE_NORMAL;
    // The low byte holds the DOS attributes, and FILE_ATTRIBUTE_NORMAL is expected beside whatever
    // else is set. 0x27 is 0x01 + 0x02 + 0x04 + 0x20. For the Unix modes, 0x41ED has the folder
    // bit 0x4000 and 0x81A4 does not.
    const std::pair<std::uint32_t, DWORD> cases[] = {
        {0x00, normal},
        {0x01, normal | FILE_ATTRIBUTE_READONLY},
        {0x02, normal | FILE_ATTRIBUTE_HIDDEN},
        {0x04, normal | FILE_ATTRIBUTE_SYSTEM},
        {0x20, normal | FILE_ATTRIBUTE_ARCHIVE},
        {0x10, normal | FILE_ATTRIBUTE_DIRECTORY},
        {0x27, normal | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                   FILE_ATTRIBUTE_ARCHIVE},
        // Unix mode in the high 16 bits: a folder (040755) and a plain file (0100644).
        {0x41ED0000, normal | FILE_ATTRIBUTE_DIRECTORY},
        {0x81A40000, normal},
    };
    std::vector<ziptest::Entry> entries;
    for (const auto& c : cases) {
        // All entries are plain files by name, without a slash at the end, so a directory
        // attribute can only come from the external field. They are added in the order of the
        // cases, so entry i answers to cases[i].
        ziptest::Entry entry = ziptest::File("e" + std::to_string(entries.size()), "x");
        entry.external = c.first;
        entries.push_back(entry);
    }
    ScratchDir dir;
    WriteBytes(dir / L"a.zip", ziptest::BuildZip(entries));
    ZylZipUnzipper zip;
    ASSERT_EQ(kZipOk, zip.Open(dir / L"a.zip"));
    for (size_t i = 0; i < entries.size(); ++i) {
        ZipEntry entry;
        ASSERT_EQ(kZipOk, zip.GetItem(static_cast<int>(i), entry));
        EXPECT_EQ(cases[i].second, entry.attributes) << std::hex << cases[i].first;
    }
    // An extracted file carries them (the system may add the archive mark).
    ASSERT_EQ(kZipOk, zip.UnzipItem(1, dir / L"readonly.txt"));
    ASSERT_EQ(kZipOk, zip.UnzipItem(2, dir / L"hidden.txt"));
    zip.Close();
    // The mask leaves out the archive and normal bits. A missing file fails as well:
    // GetFileAttributesW then returns all bits set, which leaves 7 and not the single bit
    // expected.
    const DWORD kept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_READONLY), GetFileAttributesW((dir / L"readonly.txt").c_str()) & kept);
    EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN), GetFileAttributesW((dir / L"hidden.txt").c_str()) & kept);
}

TEST(ZylZipUnzipper, ReadsNamesFlaggedAsUtf8AsUtf8)
{
    ScratchDir dir;
    ziptest::Entry entry = ziptest::File("größe-テスト.txt", "utf8");
    // Bit 11 of the flags says that the name is UTF-8. The name has letters from two scripts, so a
    // conversion through a single legacy code page would hardly bring both back.
    entry.flags = 0x0800;
    WriteBytes(dir / L"a.zip", ziptest::BuildZip({entry}));
    ZylZipUnzipper zip;
    ASSERT_EQ(kZipOk, zip.Open(dir / L"a.zip"));
    EXPECT_EQ(kZipOk, zip.UnzipAll(dir / L"out\\", nullptr));
    zip.Close();
    EXPECT_EQ("utf8", ReadBytes(dir / L"out\\größe-テスト.txt"));
}

TEST(ZylZipUnzipper, UnzipAllCreatesTheTreeAndReportsProgress)
{
    ScratchDir dir;
    WriteBytes(dir / L"a.zip", ziptest::BuildZip({ziptest::Folder("a/"), ziptest::File("a/b/c.txt", "c")}));
    RecordingSink sink;
    ZylZipUnzipper zip;
    ASSERT_EQ(kZipOk, zip.Open(dir / L"a.zip"));
    EXPECT_EQ(kZipOk, zip.UnzipAll(dir / L"out\\", &sink));
    zip.Close();
    EXPECT_TRUE(IsDirectory(dir / L"out\\a"));
    // The archive has no entry for "a/b", so that folder has to be made from the file's own name.
    EXPECT_EQ("c", ReadBytes(dir / L"out\\a\\b\\c.txt"));
    // The total comes first, marked true, then the number of finished entries from 0 up to that
    // total. The folder entry counts like a file.
    const std::vector<std::pair<bool, std::uint64_t>> expected = {{true, 2}, {false, 0}, {false, 1}, {false, 2}};
    EXPECT_EQ(expected, sink.calls);
    EXPECT_EQ(dir / L"a.zip", sink.names.front());
}

TEST(ZylZipUnzipper, UnzipAllStopsAtTheFirstEntryThatCannotBeWritten)
{
    ScratchDir dir;
    WriteBytes(dir / L"a.zip", ziptest::BuildZip({ziptest::File("one.txt", "1"), ziptest::File("two.txt", "2"),
                                                  ziptest::File("three.txt", "3")}));
    // A folder in the way of the second file.
    ASSERT_TRUE(CreateDirectoryW((dir / L"out").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((dir / L"out\\two.txt").c_str(), nullptr));
    RecordingSink sink;
    ZylZipUnzipper zip;
    ASSERT_EQ(kZipOk, zip.Open(dir / L"a.zip"));
    EXPECT_EQ(kZipCannotOpen, zip.UnzipAll(dir / L"out\\", &sink));
    zip.Close();
    EXPECT_TRUE(Exists(dir / L"out\\one.txt"));
    EXPECT_FALSE(Exists(dir / L"out\\three.txt"));
    // The reports end at 0 although one.txt was written: the count 1 is not sent once the second
    // entry has failed.
    const std::vector<std::pair<bool, std::uint64_t>> expected = {{true, 3}, {false, 0}};
    EXPECT_EQ(expected, sink.calls);
}

TEST(ZylZipUnzipper, UnzipAllStreamsEntriesTooLargeToHoldInTurn)
{
    // Larger than what the reader decompresses into memory.
    std::string large(17u << 20, '\0');
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>('a' + (i / 4096) % 26);
    const struct {
        const wchar_t* what;
        bool damaged;
        int result;
        std::vector<std::pair<bool, std::uint64_t>> progress;
    } cases[] = {
        {L"whole", false, kZipOk, {{true, 3}, {false, 0}, {false, 1}, {false, 2}, {false, 3}}},
        // A failure of the large entry keeps the entry after it unwritten.
        {L"damaged", true, kZipDataError, {{true, 3}, {false, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ziptest::Entry big = ziptest::File("big/large.bin", large);
        // Only the recorded checksum changes, so the damaged case goes through the same long
        // extraction and fails at its end.
        big.wrongCrc = c.damaged;
        ScratchDir dir;
        WriteBytes(dir / L"a.zip", ziptest::BuildZip({ziptest::File("one.txt", "1"), big, ziptest::File("two.txt", "2")}));
        RecordingSink sink;
        ZylZipUnzipper zip;
        ASSERT_EQ(kZipOk, zip.Open(dir / L"a.zip"));
        EXPECT_EQ(c.result, zip.UnzipAll(dir / L"out\\", &sink));
        zip.Close();
        EXPECT_EQ("1", ReadBytes(dir / L"out\\one.txt"));
        EXPECT_EQ(!c.damaged, Exists(dir / L"out\\big\\large.bin"));
        EXPECT_EQ(!c.damaged, Exists(dir / L"out\\two.txt"));
        // In the damaged case there is no file to read, and the check above has already settled
        // that.
        if (!c.damaged) {
            EXPECT_TRUE(ReadBytes(dir / L"out\\big\\large.bin") == large);
        }
        EXPECT_EQ(c.progress, sink.calls);
    }
}

TEST(ZylZipUnzipper, UnzipAllStopsAtADamagedEntryAfterWrittenOnes)
{
    ziptest::Entry damaged = ziptest::File("c/bad.txt", "damaged data");
    damaged.wrongCrc = true;
    ScratchDir dir;
    WriteBytes(dir / L"a.zip", ziptest::BuildZip({ziptest::File("a/one.txt", "1"), ziptest::Folder("b/"), damaged,
                                                  ziptest::File("d/two.txt", "2")}));
    // A file of the damaged entry's name is replaced, then gone.
    ASSERT_TRUE(CreateDirectoryW((dir / L"out").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((dir / L"out\\c").c_str(), nullptr));
    // The older file is not brought back when the entry fails: neither the old contents nor the
    // damaged ones remain.
    WriteBytes(dir / L"out\\c\\bad.txt", "old");
    RecordingSink sink;
    ZylZipUnzipper zip;
    ASSERT_EQ(kZipOk, zip.Open(dir / L"a.zip"));
    EXPECT_EQ(kZipDataError, zip.UnzipAll(dir / L"out\\", &sink));
    zip.Close();
    EXPECT_EQ("1", ReadBytes(dir / L"out\\a\\one.txt"));
    EXPECT_TRUE(IsDirectory(dir / L"out\\b"));
    EXPECT_FALSE(Exists(dir / L"out\\c\\bad.txt"));
    // The run ends at the damaged entry, so not even the folder of the entry after it is made.
    EXPECT_FALSE(Exists(dir / L"out\\d"));
    // With the third entry failing the last report is 1, again one less than the entries that were
    // finished.
    const std::vector<std::pair<bool, std::uint64_t>> expected = {{true, 4}, {false, 0}, {false, 1}};
    EXPECT_EQ(expected, sink.calls);
}

TEST(ZylZipUnzipper, AnEntryNamedLikeADeviceIsWrittenToTheDevice)
{
    ScratchDir dir;
    // The names show that neither a folder before the device name nor an extension after it makes
    // an ordinary file of it. The writes count as successful, so b.txt is reached, and the folder
    // "sub" is still created.
    WriteBytes(dir / L"a.zip", ziptest::BuildZip({ziptest::File("a.txt", "a"), ziptest::File("sub/NUL", "gone"),
                                                  ziptest::File("nul.txt", "gone too"), ziptest::File("b.txt", "b")}));
    ZylZipUnzipper zip;
    ASSERT_EQ(kZipOk, zip.Open(dir / L"a.zip"));
    EXPECT_EQ(kZipOk, zip.UnzipAll(dir / L"out\\", nullptr));
    zip.Close();
    EXPECT_EQ("a", ReadBytes(dir / L"out\\a.txt"));
    EXPECT_EQ("b", ReadBytes(dir / L"out\\b.txt"));
    // Windows (and Wine) take these names for the null device: no file.
    EXPECT_EQ((std::vector<std::wstring>{L"a.txt", L"b.txt", L"sub"}), testsupport::FilesIn(dir / L"out"));
}

// Archives as Info-ZIP writes them on Linux: deflated, stored, and streamed
// through a pipe (sizes and CRC in data descriptors after the data).
TEST(ZylZipUnzipper, ExtractsArchivesMadeByInfoZip)
{
    ScratchDir dir;
    const std::wstring source = testsupport::Fixture(L"config\\fixtures\\archive-source");
    // The cd makes the stored names relative to the source folder. In the third command "-" sends
    // the archive to standard output, and since a pipe can't be rewound, zip has to put sizes and
    // CRC after the data.
    ASSERT_EQ(0, unixtools::RunShell(dir, "cd " + unixtools::Quoted(source) + " && /usr/bin/zip -q -r -9 " +
                                              unixtools::Quoted(dir / L"deflated.zip") + " . && /usr/bin/zip -q -r -0 " +
                                              unixtools::Quoted(dir / L"stored.zip") +
                                              " . && /usr/bin/zip -q -r - . | cat > " +
                                              unixtools::Quoted(dir / L"streamed.zip")));
    const std::string streamed = ReadBytes(dir / L"streamed.zip");
    ASSERT_GT(streamed.size(), 8u);
    // Byte 6 of a local header is the low byte of its flags, after 4 bytes of signature and 2 of
    // version, and bit 3 announces a data descriptor. Without this check the test could pass
    // without ever having met one.
    ASSERT_TRUE(streamed[6] & 0x08) << "the streamed archive has no data descriptors";

    for (const wchar_t* name : {L"deflated", L"stored", L"streamed"}) {
        SCOPED_TRACE(name);
        const std::wstring out = dir / (std::wstring(name) + L"\\");
        ZylZipUnzipper zip;
        ASSERT_EQ(kZipOk, zip.Open(dir / (std::wstring(name) + L".zip")));
        EXPECT_EQ(kZipOk, zip.UnzipAll(out, nullptr));
        zip.Close();
        // Compares with the source files themselves, so the expected contents are not repeated
        // here.
        for (const wchar_t* file : {L"readme.txt", L"docs\\guide.txt", L"docs\\deep\\notes.txt"})
            EXPECT_EQ(ReadBytes(source + L"\\" + file), ReadBytes(out + file)) << file;
    }
}
