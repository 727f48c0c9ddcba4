/*
 * Checks how the description of a package, an .xml file at the top level of a zip or 7z archive,
 * is found and extracted. Small archives are written to a scratch folder, and ExtractPackageXml
 * returns the path of the extracted file or an empty string if there is no usable one. Is7zFile
 * tells the two formats apart by content, and IsRootXmlName covers the rule for entry names. Some
 * 7z failures are thrown as ZylInstallException instead, so a caller has to handle both outcomes.
 */
#include "config/PackageXmlExtraction.h"

#include "common/PathHelpers.h"
#include "common/SystemHelpers.h"
#include "config/ZylInstallException.h"
#include "tests/config/SevenZipTestWriter.h"
#include "tests/config/UnixTools.h"
#include "tests/config/ZipTestWriter.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>


using testsupport::Exists;
using testsupport::ReadBytes;
using testsupport::ScratchDir;
using testsupport::WriteBytes;

namespace {

// The extraction folders go to the temporary folder, and the empty ones of
// failed extractions stay: this program gets a temporary folder of its own,
// removed at the end.
const bool kOwnTemp = (testsupport::UseOwnTemporaryFolder(), true);

// Passed as the second argument of ExtractPackageXml, with a closing backslash. A folder without
// the library makes a sound 7z package fail with error 16, as a later test shows.
std::wstring LibraryFolder()
{
    return testsupport::ProgramDir() + L"\\";
}

std::wstring PackageFolder()
{
    return testsupport::Fixture(L"config\\fixtures\\package");
}

// The two texts differ in one word, so the extracted content tells which entry it came from.
const std::string kTopXml = "<ALL><Variables/><ProductInfo>top</ProductInfo></ALL>";
const std::string kNestedXml = "<ALL><Variables/><ProductInfo>nested</ProductInfo></ALL>";

// The result's folder: a GUID in braces directly in the temporary folder.
void ExpectFreshFolder(const std::wstring& xml)
{
    const std::wstring folder = GetDirectoryPart(xml);
    const std::wstring temp = GetTempPath();
    // Stops this helper if the prefix differs: cutting the temporary path off below makes sense
    // only after this check, and substr would throw on a shorter folder.
    ASSERT_EQ(temp, folder.substr(0, temp.size()));
    const std::wstring name = folder.substr(temp.size());
    EXPECT_EQ(L'{', name.front());
    EXPECT_EQ(L"}\\", name.substr(name.size() - 2));
}

} // namespace

TEST(PackageXmlExtraction, IsRootXmlNameWantsATopLevelNameEndingInLowerCaseXml)
{
    // The ending is compared with its case and needs its dot, but nothing has to stand before it.
    // Both kinds of slash mark a nested name.
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"Package.xml", true},       {L".xml", true},         {L"Setup\\Package.xml", false},
        {L"Setup/Package.xml", false}, {L"PACKAGE.XML", false}, {L"Package.Xml", false},
        {L"Package.xml.bak", false},  {L"Packagexml", false},  {L"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, IsRootXmlName(c.first)) << c.first;
}

TEST(PackageXmlExtraction, Is7zFileLooksAtTheFirstTwoBytesOnly)
{
    ScratchDir dir;
    // The names contradict the contents on purpose, so a check by extension would fail both ways.
    // A file of one byte and a missing file count as not 7z, without an exception.
    WriteBytes(dir / L"a7z.zip", sevenziptest::BuildSingleFile7z("x", L"x.txt"));
    WriteBytes(dir / L"azip.7z", ziptest::BuildZip({ziptest::File("x.txt", "x")}));
    WriteBytes(dir / L"short.7z", "7");
    EXPECT_TRUE(Is7zFile(dir / L"a7z.zip"));
    EXPECT_FALSE(Is7zFile(dir / L"azip.7z"));
    EXPECT_FALSE(Is7zFile(dir / L"short.7z"));
    EXPECT_FALSE(Is7zFile(dir / L"missing.7z"));
}

TEST(PackageXmlExtraction, ZipPackageYieldsOnlyTheTopLevelXml)
{
    ScratchDir dir;
    // The nested description comes first in the archive, so taking the first .xml entry found
    // would give the wrong text.
    WriteBytes(dir / L"both.zip", ziptest::BuildZip({ziptest::Folder("Setup/"),
                                                     ziptest::File("Setup/Package.xml", kNestedXml),
                                                     ziptest::File("Package.xml", kTopXml)}));
    const std::wstring xml = ExtractPackageXml(dir / L"both.zip", LibraryFolder());
    ASSERT_FALSE(xml.empty());
    EXPECT_EQ(L"Package.xml", GetFileNamePart(xml));
    EXPECT_EQ(kTopXml, ReadBytes(xml));
    ExpectFreshFolder(xml);

    // Two calls, two folders.
    const std::wstring again = ExtractPackageXml(dir / L"both.zip", LibraryFolder());
    EXPECT_NE(GetDirectoryPart(xml), GetDirectoryPart(again));
}

TEST(PackageXmlExtraction, ZipPackagesWithoutATopLevelXmlYieldNothing)
{
    struct Case {
        const char* what;
        std::vector<ziptest::Entry> entries;
    };
    // Differs from a good entry in its checksum flag alone, so the empty result has no other
    // cause.
    ziptest::Entry damaged = ziptest::File("Package.xml", kTopXml);
    damaged.wrongCrc = true;
    const Case cases[] = {
        {"only the nested one", {ziptest::File("Setup/Package.xml", kNestedXml)}},
        {"an upper-case extension", {ziptest::File("PACKAGE.XML", kTopXml)}},
        {"a folder entry named like one", {ziptest::Folder("Package.xml/")}},
        // A truncated or damaged description must never be parsed.
        {"a description that fails its check", {damaged}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        WriteBytes(dir / L"p.zip", ziptest::BuildZip(c.entries));
        EXPECT_EQ(L"", ExtractPackageXml(dir / L"p.zip", LibraryFolder()));
    }
    // A missing archive also gives an empty result rather than an exception.
    ScratchDir dir;
    EXPECT_EQ(L"", ExtractPackageXml(dir / L"missing.zip", LibraryFolder()));
}

TEST(PackageXmlExtraction, SevenZipPackageIsKnownByItsBytesWhateverItsName)
{
    ScratchDir dir;
    // The shell changes to the package folder first so that Package.xml is stored without a path.
    // Because the commands are joined with &&, a result of 0 means that both archives were
    // written.
    ASSERT_EQ(0, unixtools::RunShell(dir, "cd " + unixtools::Quoted(PackageFolder()) + " && /usr/bin/7zz a -bd -t7z " +
                                              unixtools::Quoted(dir / L"package.zip") + " Setup Package.xml" +
                                              " && /usr/bin/7zz a -bd -t7z " +
                                              unixtools::Quoted(dir / L"nested.7z") + " Setup"));
    const std::wstring xml = ExtractPackageXml(dir / L"package.zip", LibraryFolder());
    ASSERT_FALSE(xml.empty());
    EXPECT_EQ(ReadBytes(PackageFolder() + L"\\Package.xml"), ReadBytes(xml));
    ExpectFreshFolder(xml);
    // The archive holds Setup as well, but nothing except the description may be unpacked.
    EXPECT_FALSE(Exists(GetDirectoryPart(xml) + L"Setup"));

    EXPECT_EQ(L"", ExtractPackageXml(dir / L"nested.7z", LibraryFolder()));
}

TEST(PackageXmlExtraction, SevenZipDescriptionThatFailsItsCheckYieldsNothing)
{
    ScratchDir dir;
    // The third argument makes the stored check fail. As with zip, this counts as having no
    // description and is not thrown.
    WriteBytes(dir / L"p.7z", sevenziptest::BuildSingleFile7z(kTopXml, L"Package.xml", true));
    EXPECT_EQ(L"", ExtractPackageXml(dir / L"p.7z", LibraryFolder()));
}

TEST(PackageXmlExtraction, SevenZipErrorsPassToTheCaller)
{
    ScratchDir dir;
    WriteBytes(dir / L"p.7z", sevenziptest::BuildSingleFile7z(kTopXml, L"Package.xml"));
    try {
        // The archive is sound, but the scratch folder given here does not contain the library.
        ExtractPackageXml(dir / L"p.7z", dir.Path());
        ADD_FAILURE() << "no exception";
    } catch (const ZylInstallException& error) {
        EXPECT_EQ(16, ErrorNumberOf(error));
    }
    // The first two bytes are enough to treat the file as 7z, so the failure comes from opening
    // it, and the error carries the archive's full path.
    WriteBytes(dir / L"broken.7z", "7z but nothing more");
    try {
        ExtractPackageXml(dir / L"broken.7z", LibraryFolder());
        ADD_FAILURE() << "no exception";
    } catch (const ZylInstallException& error) {
        EXPECT_EQ(19, ErrorNumberOf(error));
        EXPECT_EQ(dir / L"broken.7z", ErrorMessageOf(error));
    }
}
