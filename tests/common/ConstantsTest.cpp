/*
 * Pins constants and lookup results to literal values, so that an edit which alters a stored
 * spelling, a template text, a language index or a version-compare code fails here. The tests
 * share no state and can run in any order.
 */
#include "common/ConfigKeys.h"
#include "common/LanguageCodes.h"
#include "common/SharedConstants.h"
#include "common/TextConversion.h"
#include "common/VersionCompareCodes.h"

#include <gtest/gtest.h>

namespace {

// Spellings that stored files, registry entries and existing packages rely on.
TEST(Constants, StoredSpellings)
{
    const struct {
        const wchar_t* constant;
        const wchar_t* stored;
    } cases[] = {
        {ConfigKeys::XmlAssociation, L"Assocication"},
        {ConfigKeys::XmlSelfRegistered, L"Self-Registered"},
        {ConfigKeys::XmlOldVerReg, L"OldVerREG"},
        {SharedConstants::DeleteFileErrorPrefix, L"deleteFileError:"},
        {SharedConstants::ValueIniUtf8, L"IniUTF8"},
        {SharedConstants::UninstallKeyPath, L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"},
        {SharedConstants::InstallerMutexName, L"{7F8C83BE-79C4-802C-E49D-025CC312AE5B}"},
        {ConfigKeys::InfoFolderPattern, L"%sVelmsoft Installation Information\\%s"},
    };
    for (const auto& c : cases) {
        // Compares the characters; EXPECT_EQ would compare the two pointers.
        EXPECT_STREQ(c.constant, c.stored);
    }
    EXPECT_STREQ(ConfigKeys::IniKeyDebug, "Debug");
}

// The template texts must reach the program as the same characters the
// authoring template writes; a source read in the wrong encoding breaks them.
TEST(Constants, TemplateTextsKeepTheirCharacters)
{
    // The expected bytes are written as escapes, so they do not depend on how this source itself
    // is read.
    EXPECT_EQ(WideToUtf8(ConfigKeys::TemplateGuid),
              "\xe6\xad\xa4\xe5\xa4\x84\xe5\xa1\xab\xe5\x86\x99\xe5\xbd\x93\xe5\x89\x8d"
              "ZylIP\xe5\x8c\x85\xe7\x9a\x84GUID");
    EXPECT_EQ(std::wstring(ConfigKeys::TemplateAppPath).back(), L'\'');
    // Positions count from zero: nineteen characters come before the first fullwidth comma.
    EXPECT_EQ(std::wstring(ConfigKeys::TemplateOtherUnInstall).find(L"\uff0c"), 19u);
}

TEST(LanguageCodes, IndexOf)
{
    EXPECT_EQ(LanguageCodes::IndexOf(L""), 0);
    EXPECT_EQ(LanguageCodes::IndexOf(L"CHS"), 1);
    EXPECT_EQ(LanguageCodes::IndexOf(L"EN"), 2);
    EXPECT_EQ(LanguageCodes::IndexOf(L"ZHM"), 3);
    EXPECT_EQ(LanguageCodes::IndexOf(L"JP"), 4);
    // Lower-case and unlisted codes both give 1, the index of CHS, so "en" gives 1 where "EN"
    // gives 2.
    EXPECT_EQ(LanguageCodes::IndexOf(L"chs"), 1);
    EXPECT_EQ(LanguageCodes::IndexOf(L"en"), 1);
    EXPECT_EQ(LanguageCodes::IndexOf(L"DE"), 1);
}

TEST(VersionCompareCodes, Find)
{
    const struct {
        int result, interactive, silent;
    } cases[] = {{-1, 4, 1}, {1, 6, 3}, {2, 5, 2}};
    for (const auto& c : cases) {
        const VersionCompareCodes::Entry* entry = VersionCompareCodes::Find(c.result);
        ASSERT_NE(entry, nullptr) << c.result;
        EXPECT_EQ(entry->interactiveCode, c.interactive) << c.result;
        EXPECT_EQ(entry->silentCode, c.silent) << c.result;
    }
    // Results without an entry give null, so a caller has to test the pointer before it reads the
    // codes.
    EXPECT_EQ(VersionCompareCodes::Find(0), nullptr);
    EXPECT_EQ(VersionCompareCodes::Find(3), nullptr);
}

} // namespace
