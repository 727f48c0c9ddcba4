/*
 * Checks the JSON files that record an installation or a replaced version, from the bare file
 * writer up to the records made from a package's node. The records of several tests may share a
 * folder with others, so each test puts its own marker in the sub_product member before writing
 * and reads back only what carries it. The first tests fill a record by hand; the later ones let
 * the node functions derive it from a node, a logged version and the silent switch. That switch
 * sits in a process-wide object, which the fixture sets before each test and puts back afterwards.
 */
#include "engine/InstallResultRecord.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "common/FileHelpers.h"
#include "common/Handles.h"
#include "common/PathHelpers.h"
#include "common/SystemHelpers.h"
#include "common/TextConversion.h"
#include "common/ZylInstallCmdParse.h"
#include "config/ComponentRecord.h"
#include "config/ZylInstallNode.h"
#include "engine/NodeUsageRecords.h"
#include "tests/support/MarkedUsageRecords.h"
#include "tests/support/TestSupport.h"

namespace {

using testsupport::ReadBytes;
using testsupport::UniqueSuffix;

using MarkedRecords = testsupport::MarkedUsageRecords;

// The text of the "guid" member; empty when there is none.
std::string GuidMember(const std::string& json)
{
    // Searches for the writer's exact layout instead of parsing. After "{\r\n" the member starts
    // at 3, the searched text is 13 characters long, and so the GUID starts at 16.
    const std::string start = "    \"guid\": \"";
    const std::size_t at = json.find(start);
    if (at == std::string::npos) {
        return std::string();
    }
    const std::size_t from = at + start.size();
    return json.substr(from, json.find('"', from) - from);
}

bool LooksLikeGuid(const std::wstring& text)
{
    // 38 characters are two braces, 32 hex digits and four dashes.
    if (text.size() != 38 || text.front() != L'{' || text.back() != L'}') {
        return false;
    }
    for (std::size_t i = 1; i < 37; ++i) {
        // Counting the opening brace as 0, the groups of 8, 4, 4, 4 and 12 digits put the dashes
        // at 9, 14, 19 and 24.
        const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        if (dash ? text[i] != L'-' : !iswxdigit(text[i])) {
            return false;
        }
    }
    return true;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    // Goes on behind the inserted text, so a replacement that contains the searched text is not
    // replaced again. The searched text must not be empty, or the loop would never end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The quotes, the Chinese letters and the slash are there to make the writer escape and encode.
// The marker goes in subProduct, where the reading side looks for it.
InstallResultRecord SampleRecord(const std::wstring& marker)
{
    InstallResultRecord record;
    record.product = L"维尔办公 \"Pro\"";
    record.version = L"3.1.0.7";
    record.productBits = UsageBits(true);
    record.installFlag = UsageFlagInstall;
    record.silent = UsageSilent(true);
    record.subProduct = marker;
    record.moduleName = L"spell/check";
    record.moduleVersion = L"1.2";
    record.SetEngineFields();
    return record;
}

TEST(InstallResultRecord, OneRecordIsWrittenInTheWritersLayout)
{
    MarkedRecords records;
    ASSERT_TRUE(WriteInstallResultRecord(SampleRecord(records.Marker())));

    const auto found = records.Read();
    // Stops the test here if nothing was found, as begin() is dereferenced next.
    ASSERT_EQ(1u, found.size());
    const std::wstring fileName = found.begin()->first;
    const std::string json = found.begin()->second;
    ASSERT_EQ(L".info", fileName.substr(fileName.size() - 5));
    const std::wstring fileGuid = fileName.substr(0, fileName.size() - 5);
    const std::wstring memberGuid = Utf8ToWide(GuidMember(json));
    EXPECT_TRUE(LooksLikeGuid(fileGuid)) << fileGuid;
    EXPECT_TRUE(LooksLikeGuid(memberGuid)) << memberGuid;
    // The file's name and the member inside carry two separate GUIDs.
    EXPECT_NE(fileGuid, memberGuid);

    const std::string expected = "{\r\n"
                                 "    \"guid\": \"{GUID}\",\r\n"
                                 "    \"install_flag\": \"install\",\r\n"
                                 "    \"install_result_code\": \"0\",\r\n"
                                 "    \"install_tool\": \"ZylInstall\",\r\n"
                                 "    \"install_tool_version\": \"2.0.0.63\",\r\n"
                                 "    \"module_name\": \"spell\\/check\",\r\n"
                                 "    \"module_version\": \"1.2\",\r\n"
                                 "    \"product\": \"\xE7\xBB\xB4\xE5\xB0\x94\xE5\x8A\x9E\xE5\x85\xAC \\\"Pro\\\"\",\r\n"
                                 "    \"product_bits\": \"64\",\r\n"
                                 "    \"silent\": \"1\",\r\n"
                                 "    \"sub_product\": \"{MARKER}\",\r\n"
                                 "    \"version\": \"3.1.0.7\"\r\n"
                                 "}\r\n";
    // The GUID and the marker are not known beforehand, so fixed words take their place and the
    // rest can be compared byte for byte.
    std::string placed = ReplaceAll(json, WideToUtf8(memberGuid), "{GUID}");
    placed = ReplaceAll(placed, WideToUtf8(records.Marker()), "{MARKER}");
    EXPECT_EQ(expected, placed);
}

TEST(InstallResultRecord, TwoQuickRecordsGiveTwoFiles)
{
    MarkedRecords records;
    ASSERT_TRUE(WriteInstallResultRecord(SampleRecord(records.Marker())));
    ASSERT_TRUE(WriteInstallResultRecord(SampleRecord(records.Marker())));

    const auto found = records.Read();
    // With one shared file name the second record would have taken the place of the first, and a
    // single one would be found.
    ASSERT_EQ(2u, found.size());
    std::set<std::string> guids;
    for (const auto& record : found) {
        const std::string guid = GuidMember(record.second);
        EXPECT_NE(WideToUtf8(record.first), guid + ".info");
        guids.insert(guid);
    }
    EXPECT_EQ(2u, guids.size());
}

TEST(InstallResultRecord, NoPathWithoutFolderOrGuid)
{
    // Only the path is built here; no file is written. The folder gives the same path with or
    // without its closing backslash.
    const std::wstring guid = L"{1B4F0E3A-9C2D-4e1f-8A7B-0123456789AB}";
    EXPECT_EQ(L"", MakeUsageRecordPath(L"", guid));
    EXPECT_EQ(L"", MakeUsageRecordPath(L"C:\\ProgramData", L""));
    EXPECT_EQ(L"C:\\ProgramData\\Zylotec\\ZylUX\\Install\\" + guid + L".info",
              MakeUsageRecordPath(L"C:\\ProgramData", guid));
    EXPECT_EQ(L"C:\\ProgramData\\Zylotec\\ZylUX\\Install\\" + guid + L".info",
              MakeUsageRecordPath(L"C:\\ProgramData\\", guid));
}

TEST(InstallResultRecord, WriteJsonFileMakesItsFolderAndReportsFailures)
{
    testsupport::ScratchDir scratch;
    // The map sorts by key, so "a" comes out first although "b" is listed first.
    const std::map<std::wstring, std::wstring> members = {{L"b", L"2"}, {L"a", L"1"}};

    // Neither x nor y exists yet, so two levels of folders have to be made.
    const std::wstring nested = scratch / L"x\\y\\r.info";
    ASSERT_TRUE(WriteJsonFile(nested, members));
    EXPECT_EQ("{\r\n    \"a\": \"1\",\r\n    \"b\": \"2\"\r\n}\r\n", ReadBytes(nested));

    // A file stands where the folder should be.
    testsupport::WriteBytes(scratch / L"file", "x");
    EXPECT_FALSE(WriteJsonFile(scratch / L"file\\r.info", members));

    // The path names a folder; a file held open without sharing cannot be replaced.
    ASSERT_TRUE(CreateDirectoryW((scratch / L"folder.info").c_str(), nullptr));
    EXPECT_FALSE(WriteJsonFile(scratch / L"folder.info", members));
    const std::wstring held = scratch / L"held.info";
    testsupport::WriteBytes(held, "old");
    {
        // Share mode 0 keeps everyone else from opening the file. The inner block closes the
        // handle again, without which the read below would fail too.
        UniqueHandle lock(CreateFileW(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(lock.Valid());
        EXPECT_FALSE(WriteJsonFile(held, members));
    }
    // A failed write must leave the old content whole, neither emptied nor half written.
    EXPECT_EQ("old", ReadBytes(held));
}

TEST(InstallResultRecord, GuidField)
{
    EXPECT_EQ(std::make_pair(std::wstring(L"guid"), std::wstring(L"{X}")), MakeGuidField(L"{X}"));
}

// The member's text in a record.
std::string Member(const std::string& json, const std::string& name)
{
    // The blanks and the quote before the name matter: a search for version alone would also hit
    // module_version.
    const std::string start = "    \"" + name + "\": \"";
    const std::size_t at = json.find(start);
    if (at == std::string::npos) {
        // Differs from an empty text, so a member that is absent is not mistaken for one without a
        // value.
        return "<missing>";
    }
    const std::size_t from = at + start.size();
    return json.substr(from, json.find('"', from) - from);
}

class NodeUsageRecords : public ::testing::Test {
protected:
    void SetUp() override
    {
        node.AppName = L"Velm Office";
        node.Version = L"3.2";
        node.IsX64 = true;
        node.SubProduct = records.Marker();
        node.ModuleName = L"writer";
        node.ModuleVersion = L"3.2.1";
        // Silent is the starting state of each test here; one that needs the other state switches
        // it off itself.
        ZylInstallCmdParse::Instance()->silent = true;
    }
    // The object outlives the test, and later tests in the same process would otherwise run as
    // silent.
    void TearDown() override { ZylInstallCmdParse::Instance()->silent = false; }

    MarkedRecords records;
    ZylInstallNode node;
};

TEST_F(NodeUsageRecords, SilentInstallOfA64BitPackage)
{
    WriteNodeInstallRecord(node);
    const auto found = records.Read();
    ASSERT_EQ(1u, found.size());
    const std::string json = found.begin()->second;
    EXPECT_EQ("install", Member(json, "install_flag"));
    EXPECT_EQ("64", Member(json, "product_bits"));
    EXPECT_EQ("1", Member(json, "silent"));
    EXPECT_EQ("3.2", Member(json, "version"));
    EXPECT_EQ("3.2.1", Member(json, "module_version"));
}

TEST_F(NodeUsageRecords, ReplacedVersionNamesTheLoggedVersion)
{
    ZylInstallCmdParse::Instance()->silent = false;
    LoggedVersion logged;
    logged.Version = L"3.0";
    logged.ModuleVersion = L"3.0.9";
    logged.IsX64 = false;
    WriteReplacedVersionRecord(node, logged);
    WriteNodeInstallRecord(node);

    const auto found = records.Read();
    ASSERT_EQ(2u, found.size());
    // Files named by GUID are not found in the order they were written, so the two records are
    // told apart by their flag.
    std::map<std::string, std::string> byFlag;
    for (const auto& record : found) {
        byFlag[Member(record.second, "install_flag")] = record.second;
    }
    // Checked first because operator[] would quietly add an empty record for a missing flag.
    ASSERT_EQ(1u, byFlag.count("uninstall"));
    EXPECT_EQ("3.0", Member(byFlag["uninstall"], "version"));
    EXPECT_EQ("3.0.9", Member(byFlag["uninstall"], "module_version"));
    EXPECT_EQ("32", Member(byFlag["uninstall"], "product_bits"));
    EXPECT_EQ("0", Member(byFlag["uninstall"], "silent"));
    EXPECT_EQ("3.2", Member(byFlag["install"], "version"));
}

TEST_F(NodeUsageRecords, NoRecordWithoutNameOrVersion)
{
    LoggedVersion logged;
    logged.Version = L"3.0";
    node.AppName.clear();
    WriteNodeInstallRecord(node);
    WriteReplacedVersionRecord(node, logged);
    // The name is put back so that the next two calls lack only a version: the node's in the
    // first, the logged one in the second.
    node.AppName = L"Velm Office";
    node.Version.clear();
    WriteNodeInstallRecord(node);
    WriteReplacedVersionRecord(node, LoggedVersion());
    EXPECT_TRUE(records.Read().empty());
}

} // namespace
