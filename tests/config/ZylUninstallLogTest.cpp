/*
 * Checks the helpers shared by the uninstall logs, then runs one write, save, reopen and read
 * sequence over both INI encodings and the XML form. The sequence is written once against
 * ZylUninstallLog; Forms supplies the functions that open each concrete log. Expected lines come
 * from the shared samples and are adjusted where a form stores something differently, so a change
 * to the samples affects every form at once.
 */
#include "config/ZylUninstallIniLog.h"
#include "config/ZylUninstallLog.h"
#include "config/ZylUninstallXmlLog.h"

#include "tests/config/UninstallLogSamples.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using testsupport::ScratchDir;

TEST(ZylUninstallLog, Markers)
{
    EXPECT_EQ(GetEscapedEqualSign(), std::wstring(1, L'\x02'));
    EXPECT_EQ(GetX64Marker(), std::wstring(L"\x7f") + L"x64");
}

TEST(ZylUninstallLog, FileCopyKinds)
{
    // The two flags combine to 3, and that number becomes the suffix of the kind.
    EXPECT_EQ(UninstallRecordKind::MakeFileCopyKind(UninstallRecordKind::FileShared | UninstallRecordKind::FileUninstall),
              L"FileCopy3");
    // The test is a prefix match that ignores case: any digits may follow, the bare prefix counts,
    // and a name one letter short of it does not.
    EXPECT_TRUE(UninstallRecordKind::IsFileCopyKind(L"filecopy9"));
    EXPECT_TRUE(UninstallRecordKind::IsFileCopyKind(L"FILECOPY"));
    EXPECT_FALSE(UninstallRecordKind::IsFileCopyKind(L"CreateFolder"));
    EXPECT_FALSE(UninstallRecordKind::IsFileCopyKind(L"FileCop"));
}

TEST(ZylUninstallLog, StripBuildSuffix)
{
    struct Case {
        std::wstring name;
        std::wstring stripped;
    };
    // A hex escape takes in all hex digits after it, so \x7f and 0 must stay separate literals;
    // joined, they would form the single character 0x7f0.
    const Case cases[] = {
        {L"Product Build 1234>Tools>\x7f" L"0", L"Product>Tools>\x7f" L"0"},
        {L"Product build 12>Tools BUILD 7>", L"Product>Tools>"},
        {L"Product>Tools>", L"Product>Tools>"},
        // Never written, but must end: the rest is dropped, or "Build" alone
        // when it begins the name.
        {L"Product Build 12", L"Product"},
        {L"Build 3>Tools>", L">Tools>"},
        {L"BuildBuild>x", L">x"},
    };
    // The cut runs from the blank before "Build" up to the next ">", which stays: "Product Build
    // 1234>Tools>" becomes "Product>Tools>". It repeats until no "Build" is left, as
    // "BuildBuild>x" shows.
    for (const Case& c : cases) {
        EXPECT_EQ(StripBuildSuffix(c.name), c.stripped) << c.name;
    }
}

namespace {

// Holds a function rather than a log, because the test opens the same file twice: once to write
// and once to read back.
struct Form {
    const char* name;
    std::function<std::unique_ptr<ZylUninstallLog>(const std::wstring& folder)> open;
};

std::vector<Form> Forms()
{
    return {
        {"ini utf8", [](const std::wstring& folder) { return std::make_unique<ZylUninstallIniLog>(folder + L"\\p.isu", true); }},
        {"ini ansi", [](const std::wstring& folder) { return std::make_unique<ZylUninstallIniLog>(folder + L"\\p.isu", false); }},
        {"xml", [](const std::wstring& folder) { return std::make_unique<ZylUninstallXmlLog>(folder + L"\\p.xml"); }},
    };
}

} // namespace

// Every record kind, with "=" carried as 0x02 and both separators, comes
// back from a fresh log opened on the saved file.
TEST(ZylUninstallLog, EveryRecordKindReadsBackInEveryForm)
{
    for (const Form& form : Forms()) {
        SCOPED_TRACE(form.name);
        ScratchDir dir;
        {
            // The inner scope destroys the writing log first, so what is read below can come only
            // from the saved file.
            auto log = form.open(dir.Path());
            samples::WriteSampleEntry(*log, !log->IsXmlFormat());
            log->Save();
        }
        auto log = form.open(dir.Path());
        ASSERT_EQ(log->GetEntries(), std::vector<std::wstring>{samples::ToolsEntry});
        std::vector<samples::Line> expected;
        // The INI forms were written with the flag that adds this line, and it comes before the
        // records; the XML form was written without it.
        if (!log->IsXmlFormat()) {
            expected.push_back(samples::OwnAliasLine());
        }
        for (const auto& line : samples::RecordLines()) {
            expected.push_back(line);
        }
        for (const auto& line : samples::NamedValues()) {
            // The XML form names these two elements by the key.
            const bool byKey = log->IsXmlFormat()
                && (line.first == UninstallLogValue::MainApp || line.first == UninstallLogValue::Guid);
            expected.push_back(byKey ? samples::Line(line.second, line.first) : line);
        }
        // A separate copy, since the lookups below need the record keys in the same transcoded
        // form as the expected lines.
        std::vector<samples::Line> records = samples::RecordLines();
        // ANSI mode keeps only what the code page holds; the characters
        // outside it are compared through the same code page.
        if (std::string(form.name) == "ini ansi") {
            // Encoding and decoding loses the same characters that saving in ANSI loses, so the
            // comparison holds on whatever code page the machine uses.
            const auto throughCodePage = [](std::vector<samples::Line>& lines) {
                for (auto& line : lines) {
                    line.first = AnsiCodePageCodec().Decode(AnsiCodePageCodec().Encode(line.first));
                    line.second = AnsiCodePageCodec().Decode(AnsiCodePageCodec().Encode(line.second));
                }
            };
            throughCodePage(expected);
            throughCodePage(records);
        }
        EXPECT_EQ(log->GetEntryLines(samples::ToolsEntry), samples::JoinLines(expected));
        EXPECT_EQ(log->GetValueCount(samples::ToolsEntry), static_cast<int>(expected.size()));
        for (const auto& line : records) {
            EXPECT_EQ(log->GetValue(samples::ToolsEntry, line.first, L"-"), line.second);
        }
        EXPECT_EQ(log->GetValue(samples::ToolsEntry, L"Version", L"-"), L"2.0.1");
        EXPECT_EQ(log->GetValue(samples::ToolsEntry, L"GUID", L"-"), L"{6B29FC40-CA47-1067-B31D-00DD010662DA}");
        // The caller's default comes back both for an unknown key and for an unknown entry.
        EXPECT_EQ(log->GetValue(samples::ToolsEntry, L"Missing", L"-"), L"-");
        EXPECT_EQ(log->GetValue(L"No entry", L"Version", L"-"), L"-");
        EXPECT_FALSE(log->IsEmpty());
        log->RemoveEntry(samples::ToolsEntry);
        EXPECT_TRUE(log->IsEmpty());
        EXPECT_TRUE(log->GetEntryLines(samples::ToolsEntry).empty());
        EXPECT_EQ(log->GetValueCount(samples::ToolsEntry), 0);
    }
}
