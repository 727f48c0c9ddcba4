// Damaged uninstall logs, in the INI form (with its twin) and the XML form,
// read and then written by their classes: no crash, no file written beside
// the log and its twin, and what a save writes reads back as it was.
#include "config/ZylUninstallIniLog.h"
#include "config/ZylUninstallXmlLog.h"

#include "common/TextConversion.h"
#include "tests/config/InputMutator.h"
#include "tests/config/UninstallLogSamples.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

using testsupport::ScratchDir;
using testsupport::WriteBytes;

namespace {

const std::vector<std::string> kIniTokens = {
    "[", "]", "=", ";", "#", "\r\n", "\n", "\r", " ", "\t", "[a]\r\n", "[a]]\r\n", "[]\r\n", "=x\r\n", "k=\r\n",
    "\x01", "\x02", "\x7F", "\x7Fx64", ">", "Build 7>", "\xEF\xBB\xBF", "\xE5\xB7\xA5", "\xC3", "\xFF", "\x00"};

const std::vector<std::string> kXmlTokens = {
    "<", ">", "</", "/>", "=", "\"", "&", "&amp;", "&#", ";", "&#0;", "&#xD800;", "<![CDATA[", "]]>", "<!--",
    "-->", "<Entry Caption=\"c\" GUID=\"g\">", "</Entry>", "<ALL>", "</ALL>", "<FileCopy3>C:\\x</FileCopy3>",
    "\x01", "\x02", "\x7F", "\xEF\xBB\xBF", "\xC3", " ", "\r\n"};

const std::vector<std::wstring> kXmlNames = {L"ALL", L"Entry", L"Caption", L"GUID", L"MainApp", L"FileCopy3",
                                             L"CreateFolder", L"REG", L"LNK", L"1.0", L"Version", L"a&b", L"x"};
const std::vector<std::wstring> kXmlTexts = {L"", L"C:\\x", L"A>\x7f" L"0", L"Version", L"FileCopy3",
                                             L"a&amp;b", L"\x7fx64", L"<>", L"\x01\x02", L" lead", L"trail "};

// Every entry and its lines, in order.
using Snapshot = std::vector<std::pair<std::wstring, std::vector<std::wstring>>>;

Snapshot Take(ZylUninstallLog& log)
{
    Snapshot snapshot;
    for (const std::wstring& entry : log.GetEntries())
        snapshot.emplace_back(entry, log.GetEntryLines(entry));
    return snapshot;
}

// What the uninstaller and the installer ask of a log.
void ReadEverything(ZylUninstallLog& log)
{
    for (const std::wstring& entry : log.GetEntries()) {
        log.GetEntryKeys(entry);
        log.GetValueCount(entry);
        log.GetValue(entry, UninstallLogValue::MainApp, L"none");
        bool isX64 = false;
        log.FindEntry(entry, std::wstring(), isX64);
        log.FindEntry(StripBuildSuffix(entry), L"Alias", isX64);
    }
    bool isX64 = false;
    log.FindEntry(samples::ToolsPath, std::wstring(), isX64);
    log.IsEmpty();
}

bool IsAscii(const std::wstring& text)
{
    for (wchar_t c : text) {
        if (c >= 0x80)
            return false;
    }
    return true;
}

bool IsAscii(const Snapshot& snapshot)
{
    for (const auto& entry : snapshot) {
        if (!IsAscii(entry.first))
            return false;
        for (const std::wstring& line : entry.second) {
            if (!IsAscii(line))
                return false;
        }
    }
    return true;
}

// A component's lines appended, as an installation does, and the first
// entry removed, as an uninstallation does. Only a UTF-8 log holds every
// text: the ANSI code page may lack a character, which its saves replace.
void WriteSome(ZylUninstallLog& log, bool utf8)
{
    const std::vector<std::wstring> entries = log.GetEntries();
    log.BeginEntry(samples::ToolsEntry, false);
    std::vector<samples::Line> lines = samples::RecordLines();
    const std::vector<samples::Line> named = samples::NamedValues();
    lines.insert(lines.end(), named.begin(), named.end());
    for (const samples::Line& line : lines) {
        if (utf8 || (IsAscii(line.first) && IsAscii(line.second)))
            log.SetValue(line.first, line.second);
    }
    log.HasValue(UninstallLogValue::MainApp);
    if (!entries.empty())
        log.RemoveEntry(entries.front());
}

void ExpectOnly(const ScratchDir& dir, const std::set<std::wstring>& files, const std::wstring& what)
{
    for (const std::wstring& path : fuzz::TreeContents(dir.Path())) {
        EXPECT_TRUE(path == dir.Path() || files.count(path)) << what << ": wrote " << path;
    }
}

std::wstring RoundName(const char* sample, int round)
{
    return Utf8ToWide(sample) + L" round " + std::to_wstring(round);
}

} // namespace

TEST(UninstallLogFuzz, DamagedIniLogsReadAndSaveWhatTheyHold)
{
    // The golden file, and one written by this class.
    std::string written;
    {
        ScratchDir dir;
        ZylUninstallIniLog log(dir / L"w.isu", true);
        samples::WriteSampleEntry(log, true);
        log.BeginEntry(L"Other>\x7f" L"1", false);
        log.SetValue(L"C:\\Other\\x.dll", UninstallRecordKind::MakeFileCopyKind(1));
        log.Save();
        written = testsupport::ReadBytes(dir / L"w.isu");
    }
    const struct {
        const char* name;
        std::string bytes;
    } samplesToDamage[] = {{"golden", samples::FixtureBytes(L"golden.isu")}, {"written", written}};
    fuzz::InputMutator mutator(17004, kIniTokens);
    ScratchDir dir;
    const std::wstring path = dir / L"p.isu";
    const std::wstring twin = dir / L"p.bak";
    for (const auto& sample : samplesToDamage) {
        for (int round = 0; round < 250; ++round) {
            const std::wstring what = RoundName(sample.name, round);
            // Now the file is damaged, now both, now only the twin is left.
            WriteBytes(path, mutator.Mutate(sample.bytes));
            if (round % 3 == 1)
                WriteBytes(twin, mutator.Mutate(sample.bytes));
            else
                DeleteFileW(twin.c_str());
            if (round % 3 == 2)
                MoveFileExW(path.c_str(), twin.c_str(), MOVEFILE_REPLACE_EXISTING);
            const bool utf8 = round % 2 == 0;

            ZylUninstallIniLog log(path, utf8);
            ReadEverything(log);
            WriteSome(log, utf8);
            log.Save();
            const Snapshot saved = Take(log);
            ExpectOnly(dir, {path, twin}, what);

            // The save that was written last is what a new reader finds. A
            // log saved without entries does not count as read, so its reader
            // takes the twin; in the ANSI mode a log read through code page
            // 936 is saved in it, which the ANSI code page may read back
            // otherwise, so only texts of ASCII must come back the same.
            ZylUninstallIniLog reread(path, utf8);
            if (!saved.empty() && (utf8 || IsAscii(saved))) {
                EXPECT_EQ(saved, Take(reread)) << what;
            }
            if (HasFailure())
                return;
        }
    }
}

TEST(UninstallLogFuzz, DamagedXmlLogsReadAndSaveWhatTheyHold)
{
    const std::string sample = samples::FixtureBytes(L"golden.xml");
    fuzz::InputMutator mutator(17005, kXmlTokens);
    ScratchDir dir;
    const std::wstring path = dir / L"p.xml";
    for (int round = 0; round < 400; ++round) {
        const std::wstring what = RoundName("golden", round);
        // Half damaged bytes, half damaged trees that still parse.
        std::string bytes = mutator.Mutate(sample);
        if (round % 2) {
            CMarkup tree;
            tree.SetDoc(Utf8ToWide(sample));
            fuzz::MutateTree(tree, mutator, kXmlNames, kXmlTexts);
            bytes = WideToUtf8(tree.GetDoc());
        }
        WriteBytes(path, bytes);

        ZylUninstallXmlLog log(path);
        ReadEverything(log);
        WriteSome(log, true);
        log.Save();
        const Snapshot saved = Take(log);
        ExpectOnly(dir, {path}, what);

        ZylUninstallXmlLog reread(path);
        EXPECT_EQ(saved, Take(reread)) << what;
        if (HasFailure())
            return;
    }
}
