/*
 * Pins down the XML form of the uninstall log, both as exact bytes on disk and as the values read
 * back through the log's methods. A line is stored the other way round from what one might expect:
 * the value names the element and the key is its text, with MainApp and GUID as exceptions. Much
 * of what follows deals with the results of that choice, such as element names that are not valid
 * XML. Other tests cover repeated entries, entry lookup by caption, and files that are missing,
 * damaged or have another root.
 */
#include "config/ZylUninstallXmlLog.h"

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

// The declaration line ends in CRLF. It is kept apart because a log opened on an unparsable file
// saves without it.
const std::string Declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";

} // namespace

TEST(ZylUninstallXmlLog, WritesTheGoldenFile)
{
    ScratchDir dir;
    ZylUninstallXmlLog log(dir / L"p.xml");
    samples::WriteSampleEntry(log, false);
    // Named values without text are left out: an element needs a name.
    log.SetValue(L"SubProduct", L"");
    log.SetValue(L"ModuleName", L"");
    // From here on SetValue writes to this second entry.
    log.BeginEntry(L"OldTools>\x7f" L"2", false);
    log.SetValue(L"C:\\Old\\a&b <c>.dll", L"FileCopy11");
    log.SetValue(L"ModuleVersion", L"1.0 beta/2");
    log.Save();
    // Comparing bytes rather than values also pins down indentation, line ends and escaping.
    EXPECT_EQ(ReadBytes(dir / L"p.xml"), FixtureBytes(L"golden.xml"));
    EXPECT_FALSE(Exists(dir / L"p.bak"));
}

TEST(ZylUninstallXmlLog, ReadsTheGoldenFile)
{
    ScratchDir dir;
    WriteBytes(dir / L"p.xml", FixtureBytes(L"golden.xml"));
    ZylUninstallXmlLog log(dir / L"p.xml");
    const std::wstring old = L"OldTools>\x7f" L"2";
    EXPECT_EQ(log.GetEntries(), (std::vector<std::wstring>{samples::ToolsEntry, old}));
    // Although the value is the element name on disk, lines come back as key=value.
    EXPECT_EQ(log.GetEntryLines(old),
              (std::vector<std::wstring>{L"C:\\Old\\a&b <c>.dll=FileCopy11", L"ModuleVersion=1.0 beta/2"}));
    EXPECT_EQ(log.GetValue(old, L"ModuleVersion", L""), L"1.0 beta/2");
    EXPECT_EQ(log.GetValue(samples::ToolsEntry, L"AppName", L""), L"Maker \u5de5\u5177");
    EXPECT_EQ(log.GetValue(samples::ToolsEntry, L"MainApp", L""), L"C:\\Program Files\\Maker\\tools.exe");
}

TEST(ZylUninstallXmlLog, ElementsAreNamedByTheValueExceptMainAppAndGuid)
{
    ScratchDir dir;
    ZylUninstallXmlLog log(dir / L"p.xml");
    log.BeginEntry(L"A", false);
    log.SetValue(L"C:\\f.txt", L"FileCopy2");
    log.SetValue(L"GUID", L"{G}");
    log.SetValue(L"Version", L"2.0");
    log.SetValue(L"C:\\a&b", L"LNK");
    log.Save();
    // Key C:\f.txt with value FileCopy2 becomes <FileCopy2>C:\f.txt</FileCopy2>, while GUID keeps
    // its key as the name. The "&" in a text is escaped twice: "&" to "&amp;" and then to
    // "&amp;amp;". The entry name goes into both Caption and GUID.
    EXPECT_EQ(ReadBytes(dir / L"p.xml"), Declaration +
                                             "<ALL>\r\n"
                                             "\t<Entry Caption=\"A\" GUID=\"A\">\r\n"
                                             "\t\t<FileCopy2>C:\\f.txt</FileCopy2>\r\n"
                                             "\t\t<GUID>{G}</GUID>\r\n"
                                             "\t\t<2.0>Version</2.0>\r\n"
                                             "\t\t<LNK>C:\\a&amp;amp;b</LNK>\r\n"
                                             "\t</Entry>\r\n"
                                             "</ALL>\r\n");
    // Reading has to undo both steps: it finds GUID by element name, the other keys by element
    // text, and removes both levels of escaping.
    EXPECT_EQ(log.GetValue(L"A", L"GUID", L""), L"{G}");
    EXPECT_EQ(log.GetValue(L"A", L"Version", L""), L"2.0");
    EXPECT_EQ(log.GetValue(L"A", L"C:\\a&b", L""), L"LNK");
    // The line list makes no exception for GUID. It joins text and element name as they are
    // stored, which gives "{G}=GUID".
    EXPECT_EQ(log.GetEntryLines(L"A"),
              (std::vector<std::wstring>{L"C:\\f.txt=FileCopy2", L"{G}=GUID", L"Version=2.0", L"C:\\a&b=LNK"}));
}

TEST(ZylUninstallXmlLog, EntriesRepeatAndLinesAppend)
{
    ScratchDir dir;
    ZylUninstallXmlLog log(dir / L"p.xml");
    log.BeginEntry(L"A", false);
    log.SetValue(L"Version", L"1.0");
    log.SetValue(L"Version", L"1.1");
    log.BeginEntry(L"B", false);
    log.SetValue(L"k", L"REG");
    // Beginning a name that already exists adds a separate entry after B instead of reopening the
    // first one.
    log.BeginEntry(L"A", true);
    log.SetValue(L"Version", L"2.0");
    EXPECT_EQ(log.GetEntries(), (std::vector<std::wstring>{L"A", L"B", L"A"}));
    // The first matching entry is read; within it the last line wins.
    EXPECT_EQ(log.GetValue(L"A", L"Version", L""), L"1.1");
    // The count covers just the first A with its two Version lines; the line in the second A is
    // not added.
    EXPECT_EQ(log.GetValueCount(L"A"), 2);
    // Keys and HasValue report nothing in the XML form, even for a Version line that GetValue has
    // just found.
    EXPECT_TRUE(log.GetEntryKeys(L"A").empty());
    EXPECT_FALSE(log.HasValue(L"Version"));
    // Removal takes out both entries named A, not just the first match.
    log.RemoveEntry(L"A");
    EXPECT_EQ(log.GetEntries(), std::vector<std::wstring>{L"B"});
    // Lines after a removal still go to the entry begun last, which is gone.
    log.SetValue(L"x", L"LNK");
    // B still has its single line, so the line set after the removal did not slip into it.
    EXPECT_EQ(log.GetValueCount(L"B"), 1);
    log.RemoveEntry(L"B");
    EXPECT_TRUE(log.IsEmpty());
}

TEST(ZylUninstallXmlLog, EntriesMatchByCaptionOrGuid)
{
    ScratchDir dir;
    // Caption and GUID differ here, unlike in entries begun through the log, so each lookup below
    // proves one of the two attributes.
    WriteBytes(dir / L"p.xml", Declaration + "<ALL><Entry Caption=\"C&amp;1\" GUID=\"G1\"><LNK>x</LNK></Entry></ALL>");
    ZylUninstallXmlLog log(dir / L"p.xml");
    EXPECT_EQ(log.GetValue(L"C&1", L"x", L""), L"LNK");
    EXPECT_EQ(log.GetValue(L"G1", L"x", L""), L"LNK");
    // Of the two names, the list gives the GUID.
    EXPECT_EQ(log.GetEntries(), std::vector<std::wstring>{L"G1"});
}

TEST(ZylUninstallXmlLog, FindEntryLooksForTheCutCaption)
{
    ScratchDir dir;
    ZylUninstallXmlLog log(dir / L"p.xml");
    log.BeginEntry(L"Suite>Tools>\x7f" L"0", false);
    log.BeginEntry(L"Suite>Viewer>\x7f" L"2", false);
    bool isX64 = true;
    // Case is ignored in the search, but the result is the stored spelling, which can be passed on
    // to the other methods.
    EXPECT_EQ(log.FindEntry(L"suite>viewer>\x7f" L"2", L"", isX64), L"Suite>Viewer>\x7f" L"2");
    // The request has neither the leading "Suite>" nor the marker at the end, and still finds the
    // entry.
    EXPECT_EQ(log.FindEntry(L"Tools>", L"", isX64), L"Suite>Tools>\x7f" L"0");
    EXPECT_EQ(log.FindEntry(L"Other>\x7f" L"0", L"Tools", isX64), L"");
    // The flag started as true and no lookup, found or not, has changed it.
    EXPECT_TRUE(isX64);
}

TEST(ZylUninstallXmlLog, FindEntryPrefersTheExactNameAndNeverAPrefix)
{
    ScratchDir dir;
    ZylUninstallXmlLog log(dir / L"p.xml");
    log.BeginEntry(L"Suite>Tools2>\x7f" L"0", false);
    log.BeginEntry(L"Tools2>\x7f" L"0", false);
    log.BeginEntry(L"Suite>Tools>\x7f" L"0", false);
    log.BeginEntry(L"Tools>\x7f" L"2", false);
    bool isX64 = false;
    // "Suite>Tools>" comes earlier in the file and also fits once its leading part is cut, so the
    // exact name has to be tried before the looser match.
    EXPECT_EQ(log.FindEntry(L"Tools>\x7f" L"2", L"", isX64), L"Tools>\x7f" L"2");
    EXPECT_EQ(log.FindEntry(L"Suite>Tools>\x7f" L"0", L"", isX64), L"Suite>Tools>\x7f" L"0");
    // No entry has the ending 1, so the match falls back to the caption without its marker and
    // returns the entry ending in 0.
    EXPECT_EQ(log.FindEntry(L"Suite>Tools>\x7f" L"1", L"", isX64), L"Suite>Tools>\x7f" L"0");
    EXPECT_EQ(log.FindEntry(L"Tools2>\x7f" L"0", L"", isX64), L"Tools2>\x7f" L"0");
    // Neither the beginning "Tool" nor the tail "ols" of a stored part counts: a part between ">"
    // signs has to match whole.
    EXPECT_EQ(log.FindEntry(L"Tool>\x7f" L"0", L"", isX64), L"");
    EXPECT_EQ(log.FindEntry(L"ols>\x7f" L"0", L"", isX64), L"");

    // A log of its own, because in the first one "Suite>Tools>" exists and would be found.
    ZylUninstallXmlLog only(dir / L"q.xml");
    only.BeginEntry(L"Suite>Tools2>\x7f" L"0", false);
    // "Suite>Tools" is a prefix of the stored "Suite>Tools2", which must not be enough.
    EXPECT_EQ(only.FindEntry(L"Suite>Tools>\x7f" L"0", L"", isX64), L"");
    EXPECT_EQ(only.FindEntry(L"suite>TOOLS2>\x7f" L"0", L"", isX64), L"Suite>Tools2>\x7f" L"0");
}

TEST(ZylUninstallXmlLog, OpeningAFile)
{
    ScratchDir dir;
    {
        // A missing file: the document starts with its declaration.
        ZylUninstallXmlLog log(dir / L"new.xml");
        // A document holding just its declaration still counts as empty.
        EXPECT_TRUE(log.IsEmpty());
        log.Save();
        EXPECT_EQ(ReadBytes(dir / L"new.xml"), Declaration);
    }
    {
        // A file that does not parse: empty, without declaration.
        WriteBytes(dir / L"bad.xml", "<ALL><Entry></ALL>");
        ZylUninstallXmlLog log(dir / L"bad.xml");
        EXPECT_TRUE(log.IsEmpty());
        log.BeginEntry(L"E", false);
        log.SetValue(L"k", L"LNK");
        log.Save();
        EXPECT_EQ(ReadBytes(dir / L"bad.xml"),
                  "<ALL>\r\n\t<Entry Caption=\"E\" GUID=\"E\">\r\n\t\t<LNK>k</LNK>\r\n\t</Entry>\r\n</ALL>\r\n");
    }
    {
        // Lines nested far too deep: read like a file that does not parse.
        std::string deep = "<ALL><Entry Caption=\"E\" GUID=\"E\">";
        // A reader that recursed once per level would risk exhausting the stack on 100000 nested
        // elements; the test requires an orderly empty log instead.
        for (int level = 0; level < 100000; ++level) {
            deep += "<a>";
        }
        for (int level = 0; level < 100000; ++level) {
            deep += "</a>";
        }
        deep += "</Entry></ALL>";
        WriteBytes(dir / L"deep.xml", deep);
        ZylUninstallXmlLog log(dir / L"deep.xml");
        EXPECT_TRUE(log.IsEmpty());
        EXPECT_TRUE(log.GetEntries().empty());
        EXPECT_TRUE(log.GetEntryLines(L"E").empty());
    }
    {
        // Another root: nothing is added.
        WriteBytes(dir / L"other.xml", "<Other/>");
        // The root is not ALL, so the entry and the line below have nowhere to go and are dropped
        // without an error.
        ZylUninstallXmlLog log(dir / L"other.xml");
        log.BeginEntry(L"E", false);
        log.SetValue(L"k", L"LNK");
        EXPECT_TRUE(log.IsEmpty());
        EXPECT_TRUE(log.GetEntries().empty());
    }
}

TEST(ZylUninstallXmlLog, StoredNamesWithBlanksStillRead)
{
    ScratchDir dir;
    WriteBytes(dir / L"p.xml", Declaration + "<ALL><Entry Caption=\"E\" GUID=\"E\"><My App>AppName</My App>"
                                             "<2.0>Version</2.0></Entry></ALL>");
    ZylUninstallXmlLog log(dir / L"p.xml");
    // The element name breaks the rules of XML by starting with a digit, yet the file must parse
    // and the name must come back whole.
    EXPECT_EQ(log.GetValue(L"E", L"Version", L""), L"2.0");
    // The name of a stored tag ends at the first blank, so "My App" reads as "My".
    EXPECT_EQ(log.GetValue(L"E", L"AppName", L""), L"My");
}

TEST(ZylUninstallXmlLog, StoredNamesWithASlashStillRead)
{
    ScratchDir dir;
    // The slash inside the tag must not be taken for the end of an empty element; otherwise the
    // LNK element after it would be lost.
    WriteBytes(dir / L"p.xml", Declaration + "<ALL><Entry Caption=\"E\" GUID=\"E\"><TCP/IP Tools>AppName</TCP/IP Tools>"
                                             "<LNK>C:\\a.lnk</LNK></Entry></ALL>");
    ZylUninstallXmlLog log(dir / L"p.xml");
    EXPECT_EQ(log.GetEntries(), std::vector<std::wstring>{L"E"});
    EXPECT_EQ(log.GetValue(L"E", L"C:\\a.lnk", L""), L"LNK");
    // Here the name ends at the slash, so "TCP/IP Tools" reads as "TCP".
    EXPECT_EQ(log.GetValue(L"E", L"AppName", L""), L"TCP");
}

TEST(ZylUninstallXmlLog, EveryValueReadsBackAsAnElementName)
{
    // Each value holds something that would end or change a tag if written raw: blanks and line
    // breaks, a slash, the openers "!" and "?", angle brackets, an entity and quotes. Unlike the
    // raw names in the two tests above, these come back in full.
    const std::wstring values[] = {L"1.0 beta", L"a/b", L"!x", L"?y", L"<tag>", L"x\ty\r\nz", L"a&amp;b", L"q\"'"};
    ScratchDir dir;
    {
        ZylUninstallXmlLog log(dir / L"p.xml");
        log.BeginEntry(L"E", false);
        for (const std::wstring& value : values) {
            // The prefix makes each key differ from its value, so the lookup cannot succeed with
            // name and text swapped, and the same characters are tested as text too.
            log.SetValue(L"k" + value, value);
        }
        log.Save();
    }
    ZylUninstallXmlLog log(dir / L"p.xml");
    // A matching count shows that no value was split into extra elements or dropped.
    ASSERT_EQ(log.GetValueCount(L"E"), static_cast<int>(std::size(values)));
    for (const std::wstring& value : values) {
        EXPECT_EQ(log.GetValue(L"E", L"k" + value, L"-"), value);
    }
}
