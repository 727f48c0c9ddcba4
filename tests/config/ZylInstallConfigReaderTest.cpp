/*
 * Checks which configuration reader a folder gets and how the ini reader turns Install.ini and
 * Files.ini into an InstallConfig and a list of package files. CreateConfigReader picks the reader
 * by the files it finds, ReadInstallConfig then fills the structure, and ReadFileList appends to
 * the caller's list. Many tests preset fields or list entries first, so that a value left alone
 * can be told from one that was written. A successful ini read puts defaults where keys are
 * absent, while a failed read leaves the caller's data as it was.
 */
#include "config/ZylInstallConfigReader.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::wstring>;

// The trailing backslash matters: the expected ConfigFolder and DriverPath values are compared as
// exact text built on this form.
std::wstring FixtureFolder(const std::wstring& name)
{
    return testsupport::Fixture(L"config\\fixtures\\installconfig\\" + name + L"\\");
}

// Checks the reader's type but cannot stop the test, as a function with a return value cannot use
// ASSERT_NE. A null reader fails the cast too and is returned all the same, so callers test for
// null before using it.
std::shared_ptr<ZylInstallConfigReader> IniReaderFor(const std::wstring& folder)
{
    auto reader = CreateConfigReader(folder);
    EXPECT_NE(std::dynamic_pointer_cast<ZylInstallIniConfigReader>(reader), nullptr);
    return reader;
}

// The bytes "café" in UTF-8 as the ANSI code page reads them.
std::wstring Utf8BytesReadAsAnsi(const std::string& bytes)
{
    wchar_t text[64] = {};
    // The byte count is passed, so no terminator is converted or counted. With code page 1252, the
    // five bytes 63 61 66 C3 A9 become five characters, the last two being "Ã" and "©". A failed
    // conversion gives length 0 and so an empty text.
    int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), text, 64);
    return std::wstring(text, length > 0 ? length : 0);
}

TEST(ZylInstallConfigReader, SectionLineAloneGivesTheDefaults)
{
    const std::wstring folder = FixtureFolder(L"minimal");
    auto reader = IniReaderFor(folder);
    ASSERT_NE(reader, nullptr);
    InstallConfig config;
    ASSERT_TRUE(reader->ReadInstallConfig(config));

    EXPECT_EQ(config.ConfigFolder, folder);
    EXPECT_EQ(config.License, L"License.rtf");
    EXPECT_EQ(config.Res, L"ZylInstallRes.zip");
    // The default is the subfolder "Drive\" placed behind the configuration folder, not a bare
    // relative path.
    EXPECT_EQ(config.DriverPath, folder + L"Drive\\");
    // These two switches default to true, unlike the ones below. A new InstallConfig has them
    // false, so the values come from the reader and not from the structure.
    EXPECT_TRUE(config.Debug);
    EXPECT_TRUE(config.SecondInstallAllChecked);
    EXPECT_FALSE(config.DefaultApply);
    EXPECT_FALSE(config.DefaultAllCheck);
    EXPECT_FALSE(config.IsInter);
    EXPECT_FALSE(config.CheckPortableDevice);
    EXPECT_FALSE(config.IsX64);
    EXPECT_FALSE(config.CheckMemory);
    EXPECT_FALSE(config.CheckFileIni);
    EXPECT_FALSE(config.IniUTF8);
    EXPECT_EQ(config.ADPicTimeInterval, 3);
    EXPECT_EQ(config.CheckXP, 0);
    EXPECT_EQ(config.CheckOSBit, 0);
    // Without any picture entries the list is not empty but holds one default name.
    EXPECT_EQ(config.Pictures, Strings{L"ZylInstallProcessBack.png"});
    EXPECT_EQ(config.ExtRegeditEnabled, 0);
    EXPECT_TRUE(config.ProjectGUID.empty());
    EXPECT_TRUE(config.ProjectName.empty());
    EXPECT_TRUE(config.RunAfterInstall.FileName.empty());
    EXPECT_FALSE(config.RunBeforeInstall.Wait);

    // No "Files.ini": an empty list, read successfully.
    Strings files;
    EXPECT_TRUE(reader->ReadFileList(files));
    EXPECT_TRUE(files.empty());
}

TEST(ZylInstallConfigReader, ValuesAsWritten)
{
    const std::wstring folder = FixtureFolder(L"values");
    auto reader = IniReaderFor(folder);
    ASSERT_NE(reader, nullptr);
    InstallConfig config;
    // Preset to show that the caption is left alone while the registry check is off, instead of
    // being cleared.
    config.ExtRegeditCaption = L"untouched";
    ASSERT_TRUE(reader->ReadInstallConfig(config));

    EXPECT_EQ(config.ProjectGUID, L"{0A1B2C3D-1111-2222-3333-444455556666}");
    EXPECT_EQ(config.ProjectGroup, L"Group");
    EXPECT_EQ(config.ProjectName, L"Product");
    EXPECT_EQ(config.MainAppName, L"Main.exe");
    EXPECT_EQ(config.UninsCaption, L"Remove Product");
    EXPECT_EQ(config.Update, L"update.exe");
    EXPECT_EQ(config.DefaultPath, L"%PROGRAMFILES%\\Product");
    EXPECT_EQ(config.Language, L"EN");
    EXPECT_EQ(config.DisplayVersion, L"1.2.3");
    // Present but empty is empty, not the default.
    EXPECT_EQ(config.License, L"");
    EXPECT_EQ(config.Res, L"");
    // An absolute value is still put behind the configuration folder.
    EXPECT_EQ(config.DriverPath, folder + L"D:\\Drivers\\");

    // Only the exact text "1" is true.
    EXPECT_TRUE(config.Debug) << "\"Debug = 1\"";
    EXPECT_FALSE(config.DefaultApply) << "\"true\"";
    EXPECT_FALSE(config.DefaultAllCheck) << "\"01\"";
    EXPECT_FALSE(config.IsInter) << "\"1x\"";
    EXPECT_FALSE(config.CheckMemory) << "\"yes\"";
    EXPECT_FALSE(config.SecondInstallAllChecked) << "\"0\"";
    EXPECT_TRUE(config.CheckPortableDevice);
    EXPECT_TRUE(config.IsX64);
    EXPECT_TRUE(config.CheckFileIni);
    EXPECT_TRUE(config.IniUTF8);

    // Numbers are read from the front and stop at the first character that does not fit: "12s"
    // gives 12, and "abc" gives 0 without failing the read. Leading blanks and a minus sign are
    // accepted.
    EXPECT_EQ(config.ADPicTimeInterval, 12) << "\"12s\"";
    EXPECT_EQ(config.CheckXP, 0) << "\"abc\"";
    EXPECT_EQ(config.CheckOSBit, -2) << "\"  -2\"";

    // ExtCheckType differs from "ExtRegedit" only in case.
    EXPECT_EQ(config.ExtRegeditEnabled, 0);
    EXPECT_EQ(config.ExtRegeditCaption, L"untouched");

    // The names are not sorted: b.png stays ahead of a.png.
    EXPECT_EQ(config.Pictures, (Strings{L"b.png", L"a.png"}));

    EXPECT_EQ(config.RunAfterInstall.FileName, L"after.exe");
    EXPECT_EQ(config.RunAfterInstall.Params, L"/quiet");
    EXPECT_TRUE(config.RunAfterInstall.Wait);
    EXPECT_FALSE(config.RunAfterInstall.ShowWindow);
    EXPECT_EQ(config.RunBeforeInstall.FileName, L"before.exe");
    EXPECT_EQ(config.RunBeforeInstall.Params, L"");
    EXPECT_FALSE(config.RunBeforeInstall.Wait);
    EXPECT_TRUE(config.RunBeforeInstall.ShowWindow);

    // The preset entry shows that ReadFileList appends and does not clear the list. An entry with
    // an empty value is kept as an empty string, so users of the list have to expect one.
    Strings files{L"kept"};
    EXPECT_TRUE(reader->ReadFileList(files));
    EXPECT_EQ(files, (Strings{L"kept", L"core.7z", L"", L"extra.zip"}));
}

TEST(ZylInstallConfigReader, ExtRegeditCheckReadsItsCaption)
{
    auto reader = IniReaderFor(FixtureFolder(L"extregedit"));
    ASSERT_NE(reader, nullptr);
    InstallConfig config;
    ASSERT_TRUE(reader->ReadInstallConfig(config));
    // The counterpart of the case above where only the letter case differed: here the check is
    // switched on, and only then is the caption read.
    EXPECT_EQ(config.ExtRegeditEnabled, 1);
    EXPECT_EQ(config.ExtRegeditCaption, L"Registry check");
}

TEST(ZylInstallConfigReader, ByteOrderMarkAloneChoosesUtf8)
{
    const std::string cafeUtf8 = "caf\xC3\xA9";
    const std::wstring cafe = L"caf\u00E9";
    const std::wstring cafeAsAnsi = Utf8BytesReadAsAnsi(cafeUtf8);
    // On a system whose ANSI code page is UTF-8 both readings would be equal and the cases below
    // could not tell them apart, so the test stops here instead of passing for nothing.
    ASSERT_NE(cafeAsAnsi, cafe) << "the ANSI code page must differ from UTF-8 for this test";

    struct Case {
        const wchar_t* folder;
        std::wstring projectName;
        bool iniUtf8;
        std::wstring packageFile;
    };
    // Each file decides by its own mark; the IniUTF8 setting plays no part.
    const Case cases[] = {
        {L"utf8bom", cafe, false, cafeAsAnsi + L".7z"},
        {L"ansi", cafeAsAnsi, true, cafe + L".7z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.folder)));
        auto reader = IniReaderFor(FixtureFolder(c.folder));
        ASSERT_NE(reader, nullptr);
        InstallConfig config;
        ASSERT_TRUE(reader->ReadInstallConfig(config));
        EXPECT_EQ(config.ProjectName, c.projectName);
        EXPECT_EQ(config.IniUTF8, c.iniUtf8);
        Strings files;
        ASSERT_TRUE(reader->ReadFileList(files));
        EXPECT_EQ(files, Strings{c.packageFile});
    }
}

TEST(ZylInstallConfigReader, WindowsLineEndsAreNotPartOfValues)
{
    testsupport::ScratchDir dir;
    testsupport::WriteBytes(dir / L"Install.ini",
                            "[Install]\r\nProjectName = Product \r\nDebug=0\r\n[Picture]\r\n1=p.png\r\n");
    testsupport::WriteBytes(dir / L"Files.ini", "[Files]\r\n1=core.7z\r\n");
    auto reader = IniReaderFor(dir.Path() + L"\\");
    ASSERT_NE(reader, nullptr);
    InstallConfig config;
    ASSERT_TRUE(reader->ReadInstallConfig(config));
    EXPECT_EQ(config.ProjectName, L"Product");
    EXPECT_FALSE(config.Debug);
    EXPECT_EQ(config.Pictures, Strings{L"p.png"});
    Strings files;
    ASSERT_TRUE(reader->ReadFileList(files));
    EXPECT_EQ(files, Strings{L"core.7z"});
}

TEST(ZylInstallConfigReader, KeyOrSectionGivenTwiceFailsAndChangesNothing)
{
    for (const wchar_t* name : {L"duplicatekey", L"duplicatesection"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
        auto reader = IniReaderFor(FixtureFolder(name));
        ASSERT_NE(reader, nullptr);
        InstallConfig config;
        config.ConfigFolder = L"before";
        config.ProjectName = L"before";
        // False differs from the default true, so even a read that had only filled in defaults
        // before failing would be noticed.
        config.Debug = false;
        EXPECT_FALSE(reader->ReadInstallConfig(config));
        EXPECT_EQ(config.ConfigFolder, L"before");
        EXPECT_EQ(config.ProjectName, L"before");
        EXPECT_FALSE(config.Debug);
        // Not even the default picture may be added when the read fails.
        EXPECT_TRUE(config.Pictures.empty());
    }
}

TEST(ZylInstallConfigReader, MalformedLinesFailTheRead)
{
    const struct {
        const char* name;
        const char* body;
    } cases[] = {
        {"line without =", "[Install]\nProjectName=Product\nDebug\n"},
        {"line beginning with =", "[Install]\nProjectName=Product\n=1\n"},
        {"unmatched [", "[Install\nProjectName=Product\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScratchDir dir;
        testsupport::WriteBytes(dir / L"Install.ini", c.body);
        auto reader = IniReaderFor(dir.Path() + L"\\");
        ASSERT_NE(reader, nullptr);
        InstallConfig config;
        config.ProjectName = L"before";
        EXPECT_FALSE(reader->ReadInstallConfig(config));
        EXPECT_EQ(config.ProjectName, L"before");
        // The folder is known before the file is parsed, yet it too may only be stored once the
        // read has succeeded.
        EXPECT_TRUE(config.ConfigFolder.empty());
    }
}

TEST(ZylInstallConfigReader, MalformedFileListFailsAndKeepsTheList)
{
    auto reader = IniReaderFor(FixtureFolder(L"badfiles"));
    ASSERT_NE(reader, nullptr);
    InstallConfig config;
    // Install.ini and Files.ini are parsed separately, so the malformed file list does not spoil
    // the configuration read.
    ASSERT_TRUE(reader->ReadInstallConfig(config));
    EXPECT_EQ(config.ProjectName, L"Product");
    Strings files{L"kept"};
    EXPECT_FALSE(reader->ReadFileList(files));
    // Entries read ahead of the bad line must not be appended either; the list is extended only
    // after the whole file has parsed.
    EXPECT_EQ(files, Strings{L"kept"});
}

TEST(ZylInstallConfigReader, InstallXmlWinsAndReadsNothing)
{
    auto reader = CreateConfigReader(FixtureFolder(L"xmlmode"));
    ASSERT_NE(std::dynamic_pointer_cast<ZylInstallXMLConfigReader>(reader), nullptr);
    InstallConfig config;
    // The XML reader reports success without touching the structure. A caller therefore gets the
    // initial values of InstallConfig and not the ini defaults: License is empty instead of
    // License.rtf, and the picture interval is 0 instead of 3.
    EXPECT_TRUE(reader->ReadInstallConfig(config));
    EXPECT_TRUE(config.ConfigFolder.empty());
    EXPECT_TRUE(config.ProjectName.empty());
    EXPECT_TRUE(config.License.empty());
    EXPECT_TRUE(config.Res.empty());
    EXPECT_TRUE(config.DriverPath.empty());
    EXPECT_TRUE(config.Pictures.empty());
    EXPECT_FALSE(config.Debug);
    EXPECT_FALSE(config.SecondInstallAllChecked);
    EXPECT_EQ(config.ADPicTimeInterval, 0);
    Strings files;
    EXPECT_TRUE(reader->ReadFileList(files));
    EXPECT_TRUE(files.empty());
}

TEST(ZylInstallConfigReader, FolderIsCanonicalised)
{
    // The path goes into one fixture folder and back out to its neighbour. The stored folder has
    // to match the direct path as text, so the ".." must be resolved and the trailing backslash
    // kept.
    auto reader = IniReaderFor(FixtureFolder(L"minimal\\..\\values"));
    ASSERT_NE(reader, nullptr);
    InstallConfig config;
    ASSERT_TRUE(reader->ReadInstallConfig(config));
    EXPECT_EQ(config.ConfigFolder, FixtureFolder(L"values"));
    EXPECT_EQ(config.ProjectName, L"Product");
}

TEST(ZylInstallConfigReader, FolderWithoutConfigurationHasNoReader)
{
    testsupport::ScratchDir dir;
    const std::wstring folder = dir.Path() + L"\\";
    // Null is the regular answer for a folder without configuration, not an exception, so callers
    // have to check the result before using it.
    EXPECT_EQ(CreateConfigReader(folder), nullptr);

    // Folders of those names are not configuration files.
    ASSERT_TRUE(CreateDirectoryW((dir / L"Install.ini").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((dir / L"Install.xml").c_str(), nullptr));
    EXPECT_EQ(CreateConfigReader(folder), nullptr);
}

} // namespace
