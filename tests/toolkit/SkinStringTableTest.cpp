/*
 * Checks how skin texts and skin archives are read from zip files that the tests write into a
 * scratch folder. ParseSkinStringTable is fed XML directly, while the language tests go through
 * CPaintManagerUI, whose resource path and text table are static and so shared by the whole
 * process. TwoLanguages sets that state up and clears it again, so each language test starts from
 * an empty table. The SkinArchive tests use their own archive object and full paths and need none
 * of the shared state.
 */
#include "toolkit/CPaintManagerUI.h"
#include "toolkit/SkinArchive.h"
#include "toolkit/SkinStringTable.h"

#include "tests/config/ZipTestWriter.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using DuiLib::CPaintManagerUI;

namespace {

// The byte order mark in front of the declaration is part of the test: the parser has to accept a
// table that begins with one.
std::string Table(const std::string& texts)
{
    return "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Language>" + texts + "</Language>";
}

// A skin archive with an English and a Chinese table.
struct TwoLanguages {
    // The archive is written first and the resource path set last. Loads in the tests name only
    // "skin.zip", which is found through that path.
    TwoLanguages()
    {
        testsupport::WriteBytes(
            dir / L"skin.zip",
            ziptest::BuildZip({ziptest::File("Language_EN.xml", Table("<Text id=\"1\">Quit %s?</Text>")),
                               ziptest::File("Language_CHS.xml", Table("<Text id=\"1\">\xE9\x80\x80\xE5\x87\xBA %s\xEF\xBC\x9F</Text>"))}));
        CPaintManagerUI::SetResourcePath(dir.Path());
    }
    // This body runs before the member dir is destroyed, so the static state lets go of the folder
    // while it still exists.
    ~TwoLanguages()
    {
        CPaintManagerUI::RemoveAllMultiLanguageString();
        CPaintManagerUI::Term();
        CPaintManagerUI::SetResourcePath(L"");
    }
    testsupport::ScratchDir dir;
};

} // namespace

TEST(SkinStringTable, ReadsTextsByNumber)
{
    std::map<int, std::wstring> texts;
    std::wstring error;
    // The parser's own message is streamed into the failure output, since the map alone would not
    // tell why a table was refused.
    ASSERT_TRUE(ParseSkinStringTable(Table("<Text id=\"1\">Quit %s?</Text><Text id=\"100\">a &amp; b</Text>"), texts,
                                     error))
        << error;
    EXPECT_EQ(L"Quit %s?", texts.at(1));
    // Entities are decoded, so "a &amp; b" in the XML is stored as "a & b".
    EXPECT_EQ(L"a & b", texts.at(100));
    EXPECT_EQ(2u, texts.size());
}

TEST(SkinStringTable, RefusesBrokenTables)
{
    // One table for each rule: the root must be Language, and a number must be present, unique,
    // above zero and free of trailing letters ("7x" is not read as 7). The last table is not
    // well-formed XML.
    const char* const bad[] = {
        "<Other/>",
        "<Language><Text id=\"1\">a</Text><Text id=\"1\">b</Text></Language>",
        "<Language><Text id=\"0\">a</Text></Language>",
        "<Language><Text id=\"-3\">a</Text></Language>",
        "<Language><Text id=\"7x\">a</Text></Language>",
        "<Language><Text>a</Text></Language>",
        "<Language><Text id=\"1\">a</Language>",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        std::map<int, std::wstring> texts;
        std::wstring error;
        EXPECT_FALSE(ParseSkinStringTable(text, texts, error));
        // A refusal has to come with a message as well as the false result.
        EXPECT_FALSE(error.empty());
    }
}

TEST(SkinStringTable, TheConfiguredLanguageIsLoadedElseEnglish)
{
    TwoLanguages skin;
    struct Case {
        const wchar_t* code;
        std::wstring text;
    };
    // The order matters: EN follows CHS on the same static table, so the English text shows that a
    // load replaces the earlier texts. JP has no table in the archive and falls back to
    // Language_EN.xml.
    const Case cases[] = {
        {L"CHS", L"\u9000\u51FA %s\uFF1F"},
        {L"EN", L"Quit %s?"},
        // A language the skin has no texts for.
        {L"JP", L"Quit %s?"},
        // The system's language: this machine's is not Chinese.
        {L"", L"Quit %s?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_TRUE(CPaintManagerUI::LoadMultiLanguageString(L"skin.zip", c.code));
        // This has to be an ASSERT, because the next line dereferences the optional.
        ASSERT_TRUE(CPaintManagerUI::GetMultiLanguageString(1).has_value());
        EXPECT_EQ(c.text, *CPaintManagerUI::GetMultiLanguageString(1));
        EXPECT_FALSE(CPaintManagerUI::GetMultiLanguageString(2).has_value());
    }
    CPaintManagerUI::RemoveAllMultiLanguageString();
    EXPECT_FALSE(CPaintManagerUI::GetMultiLanguageString(1).has_value());
}

TEST(SkinStringTable, AnArchiveWithoutTablesLeavesTheTableEmpty)
{
    TwoLanguages skin;
    // Fills the table first. Without this the check for an empty table below would pass even if a
    // failing load left old texts in place.
    ASSERT_TRUE(CPaintManagerUI::LoadMultiLanguageString(L"skin.zip", L"EN"));
    // A readable archive that merely holds no language file, so the load fails for lack of a table
    // and not for a bad zip.
    testsupport::WriteBytes(skin.dir / L"bare.zip", ziptest::BuildZip({ziptest::File("a.xml", "<Window/>")}));
    EXPECT_FALSE(CPaintManagerUI::LoadMultiLanguageString(L"bare.zip", L"EN"));
    EXPECT_FALSE(CPaintManagerUI::GetMultiLanguageString(1).has_value());
    EXPECT_FALSE(CPaintManagerUI::LoadMultiLanguageString(L"missing.zip", L"EN"));
}

TEST(SkinArchive, ReadsEveryEntryAndClosesTheFile)
{
    testsupport::ScratchDir dir;
    const std::wstring path = dir / L"skin.zip";
    testsupport::WriteBytes(path, ziptest::BuildZip({ziptest::File("Layout.xml", "<Window/>"),
                                                     ziptest::Folder("images/"),
                                                     ziptest::File("images/a.png", "png", 0)}));
    SkinArchive archive;
    ASSERT_TRUE(archive.Load(path));
    // The file can go at once: nothing holds it open.
    EXPECT_TRUE(DeleteFileW(path.c_str()));
    // Lookups after the deletion show that the contents were copied into memory by Load. Names
    // match without regard to case, a backslash equals a slash and a leading slash is ignored, so
    // "images\A.png" and "/images/a.png" reach the same entry.
    ASSERT_NE(nullptr, archive.Find(L"Layout.xml"));
    EXPECT_EQ("<Window/>", *archive.Find(L"layout.XML"));
    ASSERT_NE(nullptr, archive.Find(L"images\\A.png"));
    EXPECT_EQ("png", *archive.Find(L"/images/a.png"));
    // A folder entry in the zip does not make the load fail, but it can't be found as a file.
    EXPECT_EQ(nullptr, archive.Find(L"images/"));
    EXPECT_EQ(nullptr, archive.Find(L"b.png"));
}

TEST(SkinArchive, RefusesArchivesItCannotRead)
{
    testsupport::ScratchDir dir;
    SkinArchive archive;
    EXPECT_FALSE(archive.Load(dir / L"missing.zip"));
    ziptest::Entry broken = ziptest::File("a.xml", "<Window/>");
    // One entry whose checksum does not match its data makes the whole load fail, and the entry is
    // not kept for Find either.
    broken.wrongCrc = true;
    testsupport::WriteBytes(dir / L"broken.zip", ziptest::BuildZip({broken}));
    EXPECT_FALSE(archive.Load(dir / L"broken.zip"));
    EXPECT_EQ(nullptr, archive.Find(L"a.xml"));
}
