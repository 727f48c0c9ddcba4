// Damaged archives fed to the zip reader and to the 7z client: whatever the
// damage, neither may crash, write outside the target folder or fail
// without one of its documented codes.
#include "config/Zyl7zUnzipper.h"
#include "config/ZylInstallException.h"
#include "config/ZylZipUnzipper.h"

#include "common/SystemHelpers.h"

#include "tests/config/InputMutator.h"
#include "tests/config/SevenZipTestWriter.h"
#include "tests/config/UnixTools.h"
#include "tests/config/ZipTestWriter.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <vector>

using testsupport::ScratchDir;
using testsupport::WriteBytes;

namespace {

// A stray file lands in this program's own temporary folder at worst.
const bool kOwnTemp = (testsupport::UseOwnTemporaryFolder(), true);

std::string Text(int length, char seed)
{
    std::string text;
    for (int i = 0; text.size() < static_cast<size_t>(length); ++i)
        text += static_cast<char>('a' + (seed + i * 7) % 26) + std::string(i % 5 == 0 ? "\r\n" : " ");
    text.resize(length);
    return text;
}

// Small entries, so that the headers make up much of each archive and most
// changes hit them.
std::string SampleZip()
{
    ziptest::Entry stamped = ziptest::File("docs/stamped.txt", Text(40, 3));
    std::string stamp = "\x07";
    ziptest::Put32(stamp, 1600000000);
    ziptest::Put32(stamp, 1600000100);
    ziptest::Put32(stamp, 1600000200);
    stamped.localExtra = ziptest::ExtraBlock(0x5455, stamp);
    return ziptest::BuildZip({ziptest::Folder("docs/"), ziptest::File("docs/a.txt", Text(120, 1)),
                              ziptest::File("b.bin", std::string("\x00\x01\x02\xFF", 4), 0), stamped,
                              ziptest::Folder("docs/deep/"), ziptest::File("docs/deep/c.txt", Text(60, 2)),
                              ziptest::File("Package.xml", "<ALL><Variables/></ALL>")},
                             "comment");
}

// The folders of the rounds: the archive beside the target, the target a
// few levels down, so that a write that escapes it is seen.
class Sandbox {
public:
    Sandbox() : before_(fuzz::TreeContents(GetTempPath()))
    {
        CreateDirectoryW((dir_ / L"a").c_str(), nullptr);
        CreateDirectoryW((dir_ / L"a\\b").c_str(), nullptr);
    }

    // Nothing is left beside the sandbox in the temporary folder.
    ~Sandbox()
    {
        for (const std::wstring& path : fuzz::TreeContents(GetTempPath())) {
            EXPECT_TRUE(before_.count(path) || fuzz::IsInside(path, dir_.Path())) << "wrote " << path;
        }
    }

    const std::wstring& Archive() const { return archive_; }
    const std::wstring& Target() const { return target_; }

    // A new round: the archive holds the bytes, the target is gone.
    void Begin(const std::string& bytes)
    {
        testsupport::RemoveTree(target_);
        WriteBytes(archive_, bytes);
    }

    // Everything in the sandbox is the archive, the folders down to the
    // target, or inside the target.
    void ExpectNothingOutsideTarget(const std::wstring& what) const
    {
        const std::set<std::wstring> allowed = {dir_.Path(), archive_, dir_ / L"a", dir_ / L"a\\b"};
        for (const std::wstring& path : fuzz::TreeContents(dir_.Path())) {
            EXPECT_TRUE(allowed.count(path) || fuzz::IsInside(path, target_)) << what << ": wrote " << path;
        }
    }

private:
    const std::set<std::wstring> before_;
    ScratchDir dir_;
    const std::wstring archive_ = dir_ / L"in.bin";
    const std::wstring target_ = dir_ / L"a\\b\\out";
};

class CountingSink : public ZYLXUNZIP::IUnzipProgressCallBack, public I7zUnZipperProgressCallBack {
public:
    void OnProgress(const std::wstring&, bool, std::uint64_t) override { ++calls; }
    std::atomic<int> calls{0};
};

bool IsZipCode(int code)
{
    static const std::set<int> codes = {kZipOk,        kZipCannotOpen, kZipDataError,  kZipBadHeader,
                                        kZipBadExtraField, kZipUnsafeName, kZipBadIndex, kZipNoEndRecord,
                                        kZipBadEndRecord};
    return codes.count(code) != 0;
}

std::wstring RoundName(const wchar_t* sample, int round)
{
    return std::wstring(sample) + L" round " + std::to_wstring(round);
}

void ReadWithZipReader(Sandbox& sandbox, const std::string& bytes, const std::wstring& what)
{
    sandbox.Begin(bytes);
    CreateDirectoryW(sandbox.Target().c_str(), nullptr);
    // Relative targets and folder entries land in the current folder.
    wchar_t current[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, current);
    SetCurrentDirectoryW(sandbox.Target().c_str());
    {
        ZylZipUnzipper zip;
        const int opened = zip.Open(sandbox.Archive());
        EXPECT_TRUE(opened == kZipOk || opened == kZipNoEndRecord || opened == kZipBadEndRecord)
            << what << ": Open gave " << opened;
        if (opened == kZipOk) {
            ZipEntry count;
            EXPECT_EQ(kZipOk, zip.GetItem(-1, count)) << what;
            for (int i = 0; i < count.index; ++i) {
                ZipEntry entry;
                const int read = zip.GetItem(i, entry);
                EXPECT_TRUE(read == kZipOk || read == kZipBadHeader || read == kZipBadExtraField)
                    << what << ": GetItem gave " << read;
                EXPECT_LE(entry.name.size(), 0xFFFFu) << what;
            }
            zip.GetTotalSize();
            CountingSink sink;
            const int unzipped = zip.UnzipAll(sandbox.Target() + L"\\", &sink);
            EXPECT_TRUE(IsZipCode(unzipped) && unzipped != kZipAlreadyOpen) << what << ": UnzipAll gave " << unzipped;
            // One entry again, to a relative target.
            ZipEntry entry;
            if (count.index > 0 && zip.GetItem(count.index - 1, entry) == kZipOk) {
                const int unzippedItem = zip.UnzipItem(count.index - 1, L"again\\item.bin");
                EXPECT_TRUE(IsZipCode(unzippedItem)) << what << ": UnzipItem gave " << unzippedItem;
            }
            zip.Close();
        }
    }
    SetCurrentDirectoryW(current);
    sandbox.ExpectNothingOutsideTarget(what);
}

void ReadWith7zClient(Sandbox& sandbox, const std::string& bytes, const std::wstring& what)
{
    sandbox.Begin(bytes);
    try {
        Zyl7zUnzipper unzipper(testsupport::ProgramDir());
        unzipper.Open(sandbox.Archive());
        const unsigned count = unzipper.GetItemCount();
        for (unsigned i = 0; i < count; ++i) {
            try {
                unzipper.GetItemPath(i);
                unzipper.IsItemDir(i);
            } catch (const ZylComError&) {
                // A property of the wrong type: a clear refusal.
            }
        }
        unzipper.GetTotalSize();
        CountingSink sink;
        if (!unzipper.ExtractAll(sandbox.Target(), &sink)) {
            const int code = unzipper.GetErrorCode();
            EXPECT_TRUE(code == k7zCannotCreateFolder || code == k7zExtractFailed || code == k7zCannotCreateFile)
                << what << ": error code " << code;
            EXPECT_FALSE(unzipper.GetErrorMessage().empty()) << what;
        }
    } catch (const ZylInstallException& error) {
        const int number = ErrorNumberOf(error);
        EXPECT_TRUE(number == 18 || number == 19) << what << ": exception " << number;
    }
    sandbox.ExpectNothingOutsideTarget(what);
}

struct Sample {
    const wchar_t* name;
    std::string bytes;
};

// Each sample as it is, then damaged copies of it, until the first failure.
void FeedDamaged(const std::vector<Sample>& samples, std::uint32_t seed, int rounds,
                 void (*read)(Sandbox&, const std::string&, const std::wstring&))
{
    fuzz::InputMutator mutator(seed);
    Sandbox sandbox;
    for (const Sample& sample : samples) {
        read(sandbox, sample.bytes, sample.name);
        for (int round = 0; round < rounds && !::testing::Test::HasFailure(); ++round)
            read(sandbox, mutator.Mutate(sample.bytes), RoundName(sample.name, round));
    }
}

} // namespace

TEST(ArchiveFuzz, DamagedZipArchivesGiveTheReadersCodes)
{
    FeedDamaged({{L"zip", SampleZip()},
                 // A payload appended to a program.
                 {L"appended zip", std::string("MZ\x90\x00", 4) + std::string(200, '\x11') + SampleZip()}},
                17001, 300, ReadWithZipReader);
}

TEST(ArchiveFuzz, DamagedArchivesGiveThe7zClientsCodes)
{
    ScratchDir made;
    // 7zz's own archive of the fixture tree, with its header left unpacked so
    // that changes reach the header's reader rather than only its checksum.
    ASSERT_EQ(0, unixtools::RunShell(made, "cd " + unixtools::Quoted(testsupport::Fixture(L"config\\fixtures\\archive-source")) +
                                               " && /usr/bin/7zz a -bd -mhc=off -mx=1 " +
                                               unixtools::Quoted(made / L"tree.7z") + " readme.txt docs"));
    FeedDamaged({{L"7zz", testsupport::ReadBytes(made / L"tree.7z")},
                 {L"stored 7z", sevenziptest::BuildSingleFile7z(Text(80, 5), L"docs/one.txt")},
                 {L"zip", SampleZip()}},
                17002, 150, ReadWith7zClient);
}
