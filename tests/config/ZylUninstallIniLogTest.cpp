#include "config/ZylUninstallIniLog.h"

#include "common/Handles.h"
#include "common/TextConversion.h"
#include "tests/support/CapturedLog.h"
#include "tests/config/UninstallLogSamples.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using testsupport::Exists;
using testsupport::Fixture;
using testsupport::ReadBytes;
using testsupport::ScratchDir;
using testsupport::WriteBytes;

namespace {

using samples::FixtureBytes;

// A system whose ANSI code page cannot read the file: every decode fails.
// Written files go out in code page 936, as on a Chinese system.
class UnreadableCodec : public ILocaleTextCodec {
public:
    // An empty result is how a codec reports that it could not decode the bytes.
    std::wstring Decode(const std::string&) const override { return std::wstring(); }
    std::string Encode(const std::wstring& text) const override { return WideToCp936(text); }
};

// A Western system's code page that cannot read the bytes of a file
// written on a Chinese system, and lacks Chinese characters.
class WesternCodec : public ILocaleTextCodec {
public:
    // Accepts pure ASCII and refuses everything else as a whole, so one Chinese character in a
    // file makes the entire decode fail.
    std::wstring Decode(const std::string& bytes) const override
    {
        for (char c : bytes) {
            // Plain char may be signed, and a byte such as 0xB9 would then be negative and pass
            // this test without the cast.
            if (static_cast<unsigned char>(c) >= 0x80)
                return std::wstring();
        }
        return AnsiToWide(bytes);
    }
    std::string Encode(const std::wstring& text) const override { return WideToCodePage(text, 1252); }
};

// The content of one entry whose only line is key=value.
std::string OneLine(const std::string& entry, const std::string& line)
{
    return "[" + entry + "]\r\n" + line + "\r\n";
}

} // namespace

TEST(ZylUninstallIniLog, WritesTheGoldenFileInUtf8)
{
    ScratchDir dir;
    ZylUninstallIniLog log(dir / L"p.isu", true);
    samples::WriteSampleEntry(log, true);
    // The literal is split because a hex escape takes in every hex digit that follows: "\x7f2"
    // would be read as one character. The same split recurs throughout these tests.
    log.BeginEntry(L"OldTools>\x7f" L"2", false);
    log.SetValue(L"OldTools", L"Tools" + GetX64Marker());
    log.SetValue(L"C:\\Old\\t.dll", L"FileCopy11");
    log.Save();
    EXPECT_EQ(ReadBytes(dir / L"p.isu"), FixtureBytes(L"golden.isu"));
    // The first save goes to the file alone; a twin appears with the second.
    EXPECT_FALSE(Exists(dir / L"p.bak"));
}

TEST(ZylUninstallIniLog, ReadsTheGoldenFile)
{
    ScratchDir dir;
    WriteBytes(dir / L"p.isu", FixtureBytes(L"golden.isu"));
    ZylUninstallIniLog log(dir / L"p.isu", true);
    EXPECT_EQ(log.GetEntries(), (std::vector<std::wstring>{samples::ToolsEntry, L"OldTools>\x7f" L"2"}));
    EXPECT_EQ(log.GetValue(samples::ToolsEntry, L"AppName", L""), L"Maker \u5de5\u5177");
    // Keys come back in the order of the file, not sorted.
    EXPECT_EQ(log.GetEntryKeys(L"OldTools>\x7f" L"2"), (std::vector<std::wstring>{L"OldTools", L"C:\\Old\\t.dll"}));
}

TEST(ZylUninstallIniLog, AnsiModeWritesTheSameLayout)
{
    ScratchDir dir;
    ZylUninstallIniLog log(dir / L"p.isu", false);
    log.BeginEntry(L"A>\x7f" L"0", false);
    // A real "=" inside a key would end the key on reading, so a substitute character stands in
    // its place. The expected bytes below show it as 0x02.
    log.SetValue(L"C:\\a" + GetEscapedEqualSign() + L"b", L"FileCopy2");
    log.SetValue(L"Version", L"1.0");
    log.Save();
    EXPECT_EQ(ReadBytes(dir / L"p.isu"), "[A>\x7f" "0]\r\nC:\\a\x02" "b=FileCopy2\r\nVersion=1.0\r\n");
}

TEST(ZylUninstallIniLog, SavesAlternateBetweenTheFileAndItsTwin)
{
    ScratchDir dir;
    ZylUninstallIniLog log(dir / L"p.isu", true);
    log.BeginEntry(L"E", false);
    log.SetValue(L"k", L"1");
    log.Save();
    EXPECT_EQ(ReadBytes(dir / L"p.isu"), OneLine("E", "k=1"));
    EXPECT_FALSE(Exists(dir / L"p.bak"));

    // The second save goes to the twin and leaves the file at k=1, so the previous state is still
    // on disk while the new one is being written.
    log.SetValue(L"k", L"2");
    log.Save();
    EXPECT_EQ(ReadBytes(dir / L"p.isu"), OneLine("E", "k=1"));
    EXPECT_EQ(ReadBytes(dir / L"p.bak"), OneLine("E", "k=2"));

    // The twin was written last: it is copied over the file.
    log.SyncBackup();
    EXPECT_EQ(ReadBytes(dir / L"p.isu"), OneLine("E", "k=2"));

    // Copying did not use up a turn: after the file (1) and the twin (2), the third save goes to
    // the file again.
    log.SetValue(L"k", L"3");
    log.Save();
    EXPECT_EQ(ReadBytes(dir / L"p.isu"), OneLine("E", "k=3"));
    EXPECT_EQ(ReadBytes(dir / L"p.bak"), OneLine("E", "k=2"));
    // This time the file was written last, so the copy runs the other way, from file to twin.
    log.SyncBackup();
    EXPECT_EQ(ReadBytes(dir / L"p.bak"), OneLine("E", "k=3"));
}

namespace {

void SetWriteTime(const std::wstring& path, ULONGLONG ticks)
{
    UniqueHandle file(CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                  nullptr));
    ASSERT_TRUE(file);
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(ticks);
    time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    ASSERT_TRUE(SetFileTime(file.Get(), nullptr, nullptr, &time));
}

} // namespace

TEST(ZylUninstallIniLog, TheOneSavedLastIsRead)
{
    constexpr ULONGLONG older = 130000000000000000ull;
    constexpr ULONGLONG newer = older + 10000000ull;
    const struct {
        const char* name;
        std::string file;
        ULONGLONG fileTime;
        std::string twin;
        ULONGLONG twinTime;
        const wchar_t* value;
    } cases[] = {
        {"the twin saved last", OneLine("E", "k=1"), older, OneLine("E", "k=2"), newer, L"2"},
        {"the file saved last", OneLine("E", "k=1"), newer, OneLine("E", "k=2"), older, L"1"},
        {"saved together", OneLine("E", "k=1"), older, OneLine("E", "k=2"), older, L"1"},
        {"the twin saved last does not parse", OneLine("E", "k=1"), older, "[E]\r\nk\r\n", newer, L"1"},
        {"the twin saved last holds no entry", OneLine("E", "k=1"), older, "", newer, L"1"},
    };
    for (const auto& c : cases) {
        for (bool utf8 : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (utf8 ? " utf8" : " ansi"));
            ScratchDir dir;
            WriteBytes(dir / L"p.isu", c.file);
            WriteBytes(dir / L"p.bak", c.twin);
            SetWriteTime(dir / L"p.isu", c.fileTime);
            SetWriteTime(dir / L"p.bak", c.twinTime);
            ZylUninstallIniLog log(dir / L"p.isu", utf8);
            EXPECT_EQ(c.value, log.GetValue(L"E", L"k", L"none"));
        }
    }
}

TEST(ZylUninstallIniLog, EverySaveReplacesItsFileWhole)
{
    ScratchDir dir;
    // What a save cut short left: it never counts, and the next save of that
    // file replaces it.
    WriteBytes(dir / L"p.isu.part", "[E]\r\nk=");
    ZylUninstallIniLog log(dir / L"p.isu", true);
    log.BeginEntry(L"E", false);
    for (int i = 1; i <= 4; ++i) {
        log.SetValue(L"k" + std::to_wstring(i), L"v");
        log.Save();
        ZylUninstallIniLog reread(dir / L"p.isu", true);
        EXPECT_EQ(static_cast<std::size_t>(i), reread.GetEntryKeys(L"E").size()) << "after save " << i;
    }
    EXPECT_FALSE(Exists(dir / L"p.isu.part"));
    EXPECT_FALSE(Exists(dir / L"p.bak.part"));
}

TEST(ZylUninstallIniLog, AnEmptiedLogDoesNotReadBackAsItsTwin)
{
    for (bool utf8 : {true, false}) {
        ScratchDir dir;
        {
            ZylUninstallIniLog log(dir / L"p.isu", utf8);
            log.BeginEntry(L"E", false);
            log.SetValue(L"k", L"1");
            log.Save();
            log.BeginEntry(L"F", false);
            log.SetValue(L"k", L"2");
            log.Save();
            // The first save put E into the file, the second put E and F into the twin, and the
            // third writes the emptied log to the file. A file without entries normally makes the
            // reader turn to the twin, which would bring both removed entries back.
            log.RemoveEntry(L"E");
            log.RemoveEntry(L"F");
            log.Save();
        }
        ZylUninstallIniLog reread(dir / L"p.isu", utf8);
        EXPECT_TRUE(reread.GetEntries().empty()) << "utf8 " << utf8;
    }
}

TEST(ZylUninstallIniLog, AFailedSaveKeepsTheAlternation)
{
    ScratchDir dir;
    // A folder in the file's place cannot be written.
    ASSERT_TRUE(CreateDirectoryW((dir / L"p.isu").c_str(), nullptr));
    ZylUninstallIniLog log(dir / L"p.isu", true);
    log.BeginEntry(L"E", false);
    log.SetValue(L"k", L"1");
    // This save fails and must not count as a turn. If it did, the save after the folder is
    // removed would go to p.bak and p.isu would still be missing.
    log.Save();
    EXPECT_FALSE(Exists(dir / L"p.bak"));
    RemoveDirectoryW((dir / L"p.isu").c_str());
    log.Save();
    EXPECT_EQ(ReadBytes(dir / L"p.isu"), OneLine("E", "k=1"));
}

TEST(ZylUninstallIniLog, ACorruptFileOpensWithItsTwin)
{
    struct Case {
        const char* name;
        std::string main;
    };
    const Case cases[] = {
        {"duplicate key", "[E]\r\nk=1\r\nk=2\r\n"},
        {"line without =", "[E]\r\ngarbage\r\n"},
        {"unmatched [", "[E\r\nk=1\r\n"},
        {"no entry", ""},
    };
    for (const Case& c : cases) {
        for (bool utf8 : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (utf8 ? " utf8" : " ansi"));
            ScratchDir dir;
            CapturedLog warnings(dir / L"daily.log");
            WriteBytes(dir / L"p.isu", c.main);
            WriteBytes(dir / L"p.bak", OneLine("Good", "k=v"));
            // The file saved last is read first, and found damaged.
            SetWriteTime(dir / L"p.bak", 130000000000000000ull);
            ZylUninstallIniLog log(dir / L"p.isu", utf8);
            EXPECT_EQ(log.GetEntries(), std::vector<std::wstring>{L"Good"});
            // The next save repairs the file itself.
            log.Save();
            EXPECT_EQ(ReadBytes(dir / L"p.isu"), OneLine("Good", "k=v"));
            if (!c.main.empty()) {
                EXPECT_NE(warnings.Text().find(utf8 ? L"read utf8 isu Error: " : L"read isu log Error: "),
                          std::wstring::npos);
            }
        }
    }
}

TEST(ZylUninstallIniLog, UnreadableFilesStartEmpty)
{
    ScratchDir dir;
    WriteBytes(dir / L"p.isu", "no ini");
    WriteBytes(dir / L"p.bak", "[E]\r\nk\r\n");
    // Here neither file nor twin can be parsed, and the log starts empty instead of failing. A
    // missing file and a folder given as the path end the same way.
    ZylUninstallIniLog broken(dir / L"p.isu", true);
    EXPECT_TRUE(broken.IsEmpty());
    ZylUninstallIniLog missing(dir / L"none.isu", true);
    EXPECT_TRUE(missing.IsEmpty());
    ZylUninstallIniLog folder(dir.Path(), true);
    EXPECT_TRUE(folder.IsEmpty());
}

TEST(ZylUninstallIniLog, AnsiModeFallsBackToCodePage936)
{
    ScratchDir dir;
    const std::wstring name = L"\u5de5\u5177>\x7f" L"0";
    WriteBytes(dir / L"p.isu", WideToCp936(L"[" + name + L"]\r\nVersion=\u7248\u672c\r\n"));
    UnreadableCodec codec;
    // The codec returns nothing, so the reader decodes the same bytes as code page 936 and
    // recovers both the entry name and the value.
    ZylUninstallIniLog log(dir / L"p.isu", false, codec);
    EXPECT_EQ(log.GetEntries(), std::vector<std::wstring>{name});
    EXPECT_EQ(log.GetValue(name, L"Version", L""), L"\u7248\u672c");
}

TEST(ZylUninstallIniLog, ALogReadThroughCodePage936IsSavedInIt)
{
    ScratchDir dir;
    const std::wstring name = L"\u5de5\u5177>\x7f" L"0";
    WriteBytes(dir / L"p.isu", WideToCp936(L"[" + name + L"]\r\nC:\\\u5de5\\a.dll=FileCopy3\r\n"));
    // Reading fails in this codec and falls back to 936. Saving has to remember that, since the
    // codec's own Encode uses 1252, which has no Chinese characters.
    const WesternCodec codec;
    {
        ZylUninstallIniLog log(dir / L"p.isu", false, codec);
        log.BeginEntry(L"Other>\x7f" L"1", false);
        log.SetValue(L"C:\\b.dll", L"FileCopy3");
        log.Save();
    }
    // The Chinese texts are still there, not question marks.
    ZylUninstallIniLog log(dir / L"p.isu", false, codec);
    EXPECT_EQ(log.GetEntries(), (std::vector<std::wstring>{name, L"Other>\x7f" L"1"}));
    EXPECT_EQ(log.GetEntryLines(name), std::vector<std::wstring>{L"C:\\\u5de5\\a.dll=FileCopy3"});

    // A log that its own code page reads is saved in that code page.
    WriteBytes(dir / L"w.isu", "[Plain]\r\nk=v\r\n");
    {
        ZylUninstallIniLog plain(dir / L"w.isu", false, codec);
        plain.BeginEntry(L"Caf\u00e9", false);
        plain.SetValue(L"k", L"v");
        plain.Save();
    }
    // The accented letter goes out as the single byte 0xE9 of code page 1252, so the codec's
    // Encode was used and not the 936 fallback.
    EXPECT_EQ(ReadBytes(dir / L"w.isu"), "[Plain]\r\nk=v\r\n[Caf\xe9]\r\nk=v\r\n");
}

TEST(ZylUninstallIniLog, AnsiModeRoundTripsThroughTheCodePage)
{
    ScratchDir dir;
    {
        ZylUninstallIniLog log(dir / L"p.isu", false);
        log.BeginEntry(L"Tools>\x7f" L"0", false);
        // The control character in the key has to survive both the encoding on saving and the
        // decoding on reading.
        log.SetValue(L"C:\\a\x01" L"b", L"WriteINIs");
        log.Save();
    }
    ZylUninstallIniLog log(dir / L"p.isu", false);
    EXPECT_EQ(log.GetEntryLines(L"Tools>\x7f" L"0"), std::vector<std::wstring>{L"C:\\a\x01" L"b=WriteINIs"});
}

TEST(ZylUninstallIniLog, SectionNamesEndAtTheirLastBracket)
{
    ScratchDir dir;
    // Stored logs with a single "]" read as before; text after it is ignored.
    WriteBytes(dir / L"p.isu", "[Tools [x64]>\x7f" "0]\r\nk=1\r\n  [Plain] tail\r\nk=2\r\n[a]b]c]\r\nk=3\r\n");
    // Taking the last bracket keeps brackets inside a name: the first line gives "Tools [x64]>"
    // with its suffix, where the first bracket would cut it to "Tools [x64". Leading blanks before
    // a section are skipped.
    ZylUninstallIniLog log(dir / L"p.isu", true);
    EXPECT_EQ(log.GetEntries(),
              (std::vector<std::wstring>{L"Tools [x64]>\x7f" L"0", L"Plain", L"a]b]c"}));
    // A repeated name is still a repeat, also when it holds a "]".
    WriteBytes(dir / L"q.isu", "[a]b]\r\nk=1\r\n[a]b]\r\nj=2\r\n");
    // Both sections are named "a]b", and although their keys differ, the repeated name alone makes
    // the file invalid. Without a twin to turn to, the log is empty.
    ZylUninstallIniLog repeated(dir / L"q.isu", true);
    EXPECT_TRUE(repeated.IsEmpty());
}

TEST(ZylUninstallIniLog, KeysBeforeTheFirstEntryAreNoEntry)
{
    ScratchDir dir;
    WriteBytes(dir / L"p.isu", "loose=1\r\n[E]\r\nk=1\r\n[Empty]\r\n");
    // Two things are dropped: the key before any section, and the section "Empty", which has no
    // keys and so is not listed as an entry.
    ZylUninstallIniLog log(dir / L"p.isu", false);
    EXPECT_EQ(log.GetEntries(), std::vector<std::wstring>{L"E"});
}

TEST(ZylUninstallIniLog, SetValueReplacesInPlaceAndAppendsNewKeys)
{
    ScratchDir dir;
    ZylUninstallIniLog log(dir / L"p.isu", true);
    log.BeginEntry(L"E", false);
    log.SetValue(L"a", L"1");
    log.SetValue(L"b", L"2");
    // Setting an existing key keeps its place, so "a" stays ahead of "b" with its new value.
    log.SetValue(L"a", L"3");
    log.SetValue(L"c", L"");
    EXPECT_EQ(log.GetEntryLines(L"E"), (std::vector<std::wstring>{L"a=3", L"b=2", L"c="}));
    EXPECT_TRUE(log.HasValue(L"a"));
    // An empty value is stored and listed as "c=", yet HasValue treats it like a missing key. It
    // looks only at the current entry, here E.
    EXPECT_FALSE(log.HasValue(L"c"));
    EXPECT_FALSE(log.HasValue(L"z"));
    // Keys are case-sensitive.
    EXPECT_EQ(log.GetValue(L"E", L"A", L"-"), L"-");
    EXPECT_EQ(log.GetValue(L"e", L"a", L"-"), L"-");
}

TEST(ZylUninstallIniLog, MoveToEndMovesTheEntryAndSaves)
{
    ScratchDir dir;
    ZylUninstallIniLog log(dir / L"p.isu", true);
    for (const wchar_t* name : {L"A", L"B", L"C"}) {
        log.BeginEntry(name, false);
        log.SetValue(L"x", name);
        log.SetValue(L"y", L"2");
    }
    // With true, an existing entry moves behind the others with its lines intact and the log is
    // saved at once, without a call to Save.
    log.BeginEntry(L"B", true);
    EXPECT_EQ(log.GetEntries(), (std::vector<std::wstring>{L"A", L"C", L"B"}));
    EXPECT_EQ(log.GetEntryLines(L"B"), (std::vector<std::wstring>{L"x=B", L"y=2"}));
    EXPECT_EQ(ReadBytes(dir / L"p.isu"), "[A]\r\nx=A\r\ny=2\r\n[C]\r\nx=C\r\ny=2\r\n[B]\r\nx=B\r\ny=2\r\n");
    // A missing entry is only made current; nothing is saved.
    log.BeginEntry(L"New", true);
    // The move above was the first save and went to p.isu. Another save would have gone to the
    // twin, so its absence proves that none took place.
    EXPECT_FALSE(Exists(dir / L"p.bak"));
    log.SetValue(L"k", L"v");
    EXPECT_EQ(log.GetEntries().back(), L"New");
}

TEST(ZylUninstallIniLog, AnOrdinaryIniFileHasNoTwin)
{
    ScratchDir dir;
    ZylUninstallIniLog log(dir / L"app.ini", false);
    log.BeginEntry(L"Main", false);
    log.SetValue(L"First", L"1");
    log.Save();
    // Selecting an entry that already exists keeps its lines, so Second is added below First.
    log.BeginEntry(L"Main", false);
    log.SetValue(L"Second", L"2");
    log.Save();
    // Has nothing to copy here: without the .isu extension every save goes to the file itself.
    log.SyncBackup();
    EXPECT_EQ(ReadBytes(dir / L"app.ini"), "[Main]\r\nFirst=1\r\nSecond=2\r\n");
    EXPECT_FALSE(Exists(dir / L"app.bak"));

    // Nor is a ".bak" beside it ever read.
    WriteBytes(dir / L"other.ini", "broken");
    WriteBytes(dir / L"other.bak", "[User]\r\nk=v\r\n");
    ZylUninstallIniLog other(dir / L"other.ini", true);
    EXPECT_TRUE(other.IsEmpty());
}

TEST(ZylUninstallIniLog, TwinOfAnIsuNameInCapitals)
{
    ScratchDir dir;
    ZylUninstallIniLog log(dir / L"P.ISU", true);
    log.BeginEntry(L"E", false);
    log.SetValue(L"k", L"1");
    log.Save();
    // The second save is the one that goes to the twin, so it is needed to show that the extension
    // is recognized in capitals too.
    log.Save();
    EXPECT_TRUE(Exists(dir / L"P.bak"));
}

TEST(ZylUninstallIniLog, FindEntry)
{
    ScratchDir dir;
    ZylUninstallIniLog log(dir / L"p.isu", true);
    const std::wstring x64 = GetX64Marker();
    // A component's own entry, with its alias line.
    log.BeginEntry(L"Suite>Tools>\x7f" L"0", false);
    log.SetValue(L"Suite>Tools>", L"Suite>Tools>\x7f" L"0");
    // A top-level 64-bit component kept under its alias "Legacy".
    log.BeginEntry(L"Legacy>\x7f" L"2", false);
    log.SetValue(L"Legacy", L"Viewer" + x64);
    // An entry written by a build that had a build number in its caption.
    log.BeginEntry(L"Product Build 88>Core>\x7f" L"4", false);
    log.SetValue(L"Core", L"v");
    // Found only by the second pass: the value holds the caption, in
    // other letters.
    log.BeginEntry(L"Extras>\x7f" L"0", false);
    log.SetValue(L"Extras", L"Old pack>extras>" + x64);
    // Found by the second pass through the "plus" rule.
    log.BeginEntry(L"Lite>\x7f" L"0", false);
    log.SetValue(L"Lite", L"Office");

    struct Case {
        std::wstring caption;
        std::wstring alias;
        std::wstring entry;
        bool isX64;
    };
    // The rows run from an exact name to no match at all. "Viewer" is found through the value
    // "Viewer" plus marker in the Legacy entry, and "Pack>Extras>" through "Old pack>extras>",
    // which contains it when case is ignored. The last row matches nothing and gets its own
    // caption back, so a caller can begin a new entry under it. The flag is true where the
    // matching value carries the x64 marker.
    const Case cases[] = {
        {L"Suite>Tools>\x7f" L"0", L"", L"Suite>Tools>\x7f" L"0", false},
        {L"Viewer>\x7f" L"0", L"", L"Legacy>\x7f" L"2", true},
        {L"Product>Core>\x7f" L"4", L"", L"Product Build 88>Core>\x7f" L"4", false},
        {L"Pack>Extras>", L"", L"Extras>\x7f" L"0", true},
        {L"OfficePLUS>Word>", L"", L"Lite>\x7f" L"0", false},
        {L"Nothing>\x7f" L"0", L"", L"Nothing>\x7f" L"0", false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected flag, so FindEntry has to set it in each case,
        // including the one without a match.
        bool isX64 = !c.isX64;
        EXPECT_EQ(log.FindEntry(c.caption, c.alias, isX64), c.entry) << c.caption;
        EXPECT_EQ(isX64, c.isX64) << c.caption;
    }
}

TEST(ZylUninstallIniLog, FindEntryThroughTheAliasCaption)
{
    ScratchDir dir;
    ZylUninstallIniLog log(dir / L"p.isu", true);
    log.BeginEntry(L"Legacy>\x7f" L"0", false);
    log.SetValue(L"Legacy", L"Old" + GetX64Marker());
    bool isX64 = false;
    // No entry or value mentions "Viewer"; the match comes from the second argument, since "Old"
    // plus the marker is the value stored in Legacy.
    EXPECT_EQ(log.FindEntry(L"Viewer>\x7f" L"0", L"Old", isX64), L"Legacy>\x7f" L"0");
    EXPECT_TRUE(isX64);
}

// A nested 64-bit component kept under an alias: the alias value is its tree
// path without the final ">", followed by the x64 marker.
TEST(ZylUninstallIniLog, FindEntryOfANestedComponentUnderAnAlias)
{
    ScratchDir dir;
    ZylUninstallIniLog log(dir / L"p.isu", true);
    log.BeginEntry(L"Tools>\x7f" L"0", false);
    log.SetValue(L"Tools", L"Suite>Tools2" + GetX64Marker());
    log.SetValue(L"C:\\Suite\\tools.dll", L"FileCopy2");
    // The parent, reinstalled, now stands after the alias entry.
    log.BeginEntry(L"Suite>\x7f" L"0", false);
    // "Suite>" is also the beginning of the alias value "Suite>Tools2" in the entry before this
    // one, so a search satisfied with a leading part would stop at the wrong entry.
    log.SetValue(L"Suite>", L"Suite>\x7f" L"0");

    bool isX64 = false;
    EXPECT_EQ(log.FindEntry(L"Suite>Tools2>\x7f" L"0", L"Tools", isX64), L"Tools>\x7f" L"0");
    EXPECT_TRUE(isX64);
    // The parent finds its own entry, not the child's alias entry.
    EXPECT_EQ(log.FindEntry(L"Suite>\x7f" L"0", L"", isX64), L"Suite>\x7f" L"0");
    // The variable still held true from the previous call, so FindEntry must also clear it.
    EXPECT_FALSE(isX64);
}

TEST(ZylUninstallIniLog, AFileThatCannotBeOpenedIsReportedInBothReadings)
{
    ScratchDir dir;
    WriteBytes(dir / L"p.isu", OneLine("E", "k=1"));
    // Held open without sharing: the file exists but cannot be read.
    UniqueHandle held(CreateFileW((dir / L"p.isu").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held);
    // Has to exist before the log is constructed, because reading, and with it the warnings,
    // happens in the constructor.
    CapturedLog warnings(dir / L"daily.log");
    ZylUninstallIniLog log(dir / L"p.isu", false);
    // Releasing the file changes nothing for the log: it was read once, at construction, and stays
    // empty.
    held.Reset();
    EXPECT_TRUE(log.IsEmpty());
    const std::wstring text = warnings.Text();
    EXPECT_NE(text.find(L"read isu log Error: "), std::wstring::npos) << text;
    // The log was opened in ANSI mode, yet the UTF-8 reading reports as well: it is tried after
    // the first one fails, so both messages appear.
    EXPECT_NE(text.find(L"read utf8 isu Error: cannot open file"), std::wstring::npos) << text;
}
