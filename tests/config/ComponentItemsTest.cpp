/*
 * Checks the readers that turn elements of a package document into item structs, registry lines
 * and entry names. Most tests load one XML fixture, move its position into a container or an item
 * with EnterSection or EnterItem, and then call a reader that works from that position. The
 * position is therefore shared state, and entering has to come before reading. Registry results
 * are compared as whole lines built by Line, and the entry names are checked from a table of
 * cases.
 */
#include "config/ComponentItems.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/ComponentRecord.h"
#include "config/Markup.h"
#include "tests/support/TestSupport.h"

namespace {

using Lines = std::vector<std::wstring>;

// A registry item line from its five fields.
std::wstring Line(const std::wstring& root, const std::wstring& key, const std::wstring& name = L"",
                  const std::wstring& type = L"", const std::wstring& data = L"")
{
    // Four separators join the five fields even when some are empty, so a line for a key alone is
    // root, separator, key and three more separators.
    const std::wstring sep(1, L'\x7f');
    return root + sep + key + sep + name + sep + type + sep + data;
}

// GoogleTest builds a new fixture object for each test, so moves and edits made on the document in
// one test do not reach the next.
class ItemsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT here also keeps the test body from running, so no test works on an empty
        // document.
        ASSERT_TRUE(xml.Load(testsupport::Fixture(L"config\\fixtures\\package-xml\\items.xml")));
        // Ends in a backslash while AppPath has none at either end: %APPPATH% becomes
        // C:\ZylNoSuchFolder\Velm, and a path that adds its own backslash after %INSTALLPATH% gets
        // two in a row.
        record.InstallPath = L"C:\\ZylNoSuchFolder\\";
        record.AppPath = L"Velm";
        record.ProjectName = L"Writer";
        record.ProjectGroup = L"Velm";
    }

    // Puts the document inside the item with that id, as the installer's
    // item lookup does.
    bool EnterItem(const std::wstring& container, const std::wstring& element, const std::wstring& id)
    {
        // Tests call this again while still inside an earlier item, so EnterSection has to find
        // the container from wherever the document stands.
        if (!EnterSection(xml, container)) {
            return false;
        }
        // Each call moves on to the next element of that name, so the loop passes every candidate
        // once. The ID is compared exactly, case included.
        while (xml.FindElem(element)) {
            if (xml.GetAttrib(L"ID") == id) {
                return xml.IntoElem();
            }
        }
        // No item was entered, so a reader called now would not see the wanted fields; callers
        // assert the result for that reason.
        return false;
    }

    Lines RegistryLines(const std::wstring& id)
    {
        Lines lines;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile
        // in a function that returns one.
        EXPECT_TRUE(EnterSection(xml, L"Registries"));
        ReadRegistryItems(xml, record, id, lines);
        return lines;
    }

    CMarkup xml;
    ComponentRecord record;
};

// The position ends inside the container, so the next FindElem sees its children, F1 first. A
// container that the document lacks gives false, and so does one that exists below a root other
// than ALL.
TEST_F(ItemsFixture, EnterSectionNeedsAllAndTheContainer)
{
    EXPECT_TRUE(EnterSection(xml, L"FileGroups"));
    ASSERT_TRUE(xml.FindElem(L"FileGroup"));
    EXPECT_EQ(xml.GetAttrib(L"ID"), L"F1");
    EXPECT_FALSE(EnterSection(xml, L"DBEngines"));

    CMarkup other(L"<Root><FileGroups/></Root>");
    EXPECT_FALSE(EnterSection(other, L"FileGroups"));
}

// F1 shows the defaults, with Uninstall on and the other flags off, and F2 turns each of them
// round. OverWrite is a number and not a flag: 0 and -1 come through as they are, and text that
// cannot be read as a number falls back to 1.
TEST_F(ItemsFixture, FileGroupDefaultsAndFlags)
{
    ASSERT_TRUE(EnterItem(L"FileGroups", L"FileGroup", L"F1"));
    FileGroupItem plain = ReadFileGroupItem(xml);
    EXPECT_EQ(plain.TargetDir, L"%APPPATH%");
    EXPECT_TRUE(plain.Uninstall);
    EXPECT_EQ(plain.OverWrite, 1);
    EXPECT_FALSE(plain.Shared);
    EXPECT_FALSE(plain.DeleteConfirm);
    EXPECT_FALSE(plain.SelfRegistered);
    EXPECT_FALSE(plain.SelfUnZip);
    EXPECT_EQ(plain.SourceFolder, L"");

    ASSERT_TRUE(EnterItem(L"FileGroups", L"FileGroup", L"F2"));
    FileGroupItem set = ReadFileGroupItem(xml);
    EXPECT_EQ(set.OverWrite, 0);
    EXPECT_FALSE(set.Uninstall);
    EXPECT_TRUE(set.Shared);
    EXPECT_TRUE(set.DeleteConfirm);
    EXPECT_TRUE(set.SelfRegistered);
    EXPECT_TRUE(set.SelfUnZip);
    EXPECT_EQ(set.TargetDir, L"%INSTALLPATH%\\bin");

    ASSERT_TRUE(EnterItem(L"FileGroups", L"FileGroup", L"F3"));
    FileGroupItem negative = ReadFileGroupItem(xml);
    EXPECT_EQ(negative.OverWrite, -1);
    EXPECT_FALSE(negative.Uninstall); // "true" is not "1"

    ASSERT_TRUE(EnterItem(L"FileGroups", L"FileGroup", L"F4"));
    EXPECT_EQ(ReadFileGroupItem(xml).OverWrite, 1); // "2 " is not a number
}

// The parser decodes once and the reader once more, so "&amp;amp;" in the file becomes "&amp;" and
// then "&". A field that still shows "&amp;" in the tests below was decoded by the parser alone.
TEST_F(ItemsFixture, ShortcutTextsAreDecodedTwice)
{
    ASSERT_TRUE(EnterItem(L"ShortCuts", L"ShortCut", L"S1"));
    const ShortcutItem item = ReadShortcutItem(xml);
    EXPECT_EQ(item.Caption, L"Velm & Writer"); // from the lower-case "caption"
    EXPECT_EQ(item.TargetFile, L"%APPPATH%\\a&b.exe");
    EXPECT_EQ(item.IconFile, L"%APPPATH%\\w.ico");
    EXPECT_EQ(item.StartIn, L"%APPPATH%");
    EXPECT_EQ(item.Params, L"/open \"x\"");
    EXPECT_EQ(item.LinkPath, L"%DESKTOP%");
    EXPECT_TRUE(item.Uninstall);

    ASSERT_TRUE(EnterItem(L"ShortCuts", L"ShortCut", L"S2"));
    const ShortcutItem empty = ReadShortcutItem(xml);
    EXPECT_EQ(empty.Caption, L""); // an empty "Caption" wins over "caption"
    EXPECT_FALSE(empty.Uninstall);
}

TEST_F(ItemsFixture, AssociationDecodesAllButTheSystem)
{
    // The element name has to be spelled exactly like this, since EnterItem finds the items by
    // that text.
    ASSERT_TRUE(EnterItem(L"Associations", L"Assocication", L"A1"));
    const AssociationItem item = ReadAssociationItem(xml);
    EXPECT_EQ(item.ExtName, L".vwd");
    EXPECT_EQ(item.ExtDesc, L"Velm & document");
    EXPECT_EQ(item.DefIcon, L"%APPPATH%\\doc.ico");
    EXPECT_EQ(item.DefShellName, L"open");
    EXPECT_EQ(item.NewShellName, L"edit");
    EXPECT_EQ(item.NewShellDesc, L"Edit");
    EXPECT_EQ(item.NewShellCommand, L"\"%APPPATH%\\w.exe\" \"%1\"");
    EXPECT_EQ(item.OS, L"&amp;XP");
    EXPECT_FALSE(item.Uninstall);

    ASSERT_TRUE(EnterItem(L"Associations", L"Assocication", L"A2"));
    EXPECT_TRUE(ReadAssociationItem(xml).Uninstall);
}

// A missing setting means delete here, the opposite of the flag with the same name in the WriteINI
// items, which is off by default.
TEST_F(ItemsFixture, EnvironmentDeletesOnUninstallUnlessTold)
{
    ASSERT_TRUE(EnterItem(L"SystemEnvironments", L"SystemEnvironment", L"E1"));
    const EnvironmentItem item = ReadEnvironmentItem(xml);
    EXPECT_EQ(item.SysEnvVarName, L"VELM_HOME");
    EXPECT_EQ(item.SysEnvVarValue, L"%APPPATH%&amp;"); // decoded once only
    EXPECT_TRUE(item.DeleteWhenUninstall);
    EXPECT_EQ(item.OS, L"7");

    ASSERT_TRUE(EnterItem(L"SystemEnvironments", L"SystemEnvironment", L"E2"));
    EXPECT_FALSE(ReadEnvironmentItem(xml).DeleteWhenUninstall);
}

// File name, parameters and log file are decoded twice, but OS only once. X2 shows that the three
// flags are off unless the item sets them.
TEST_F(ItemsFixture, ExecuteFields)
{
    ASSERT_TRUE(EnterItem(L"Executes", L"Execute", L"X1"));
    const ExecuteItem item = ReadExecuteItem(xml);
    EXPECT_EQ(item.FileName, L"%APPPATH%\\setup&.exe");
    EXPECT_EQ(item.Params, L"/q <x>");
    EXPECT_EQ(item.OS, L"&amp;");
    EXPECT_EQ(item.ErrorLogFile, L"err&.log");
    EXPECT_TRUE(item.Wait);
    EXPECT_TRUE(item.ShowWindow);
    EXPECT_TRUE(item.ExecuteWhenUninstall);

    ASSERT_TRUE(EnterItem(L"Executes", L"Execute", L"X2"));
    const ExecuteItem defaults = ReadExecuteItem(xml);
    EXPECT_FALSE(defaults.Wait);
    EXPECT_FALSE(defaults.ShowWindow);
    EXPECT_FALSE(defaults.ExecuteWhenUninstall);
}

// All the texts but OS are decoded twice, WritePeriod included. With nothing set, the flags are
// off and the file name is empty.
TEST_F(ItemsFixture, WriteIniFields)
{
    ASSERT_TRUE(EnterItem(L"WriteINIs", L"WriteINI", L"W1"));
    const WriteIniItem item = ReadWriteIniItem(xml);
    EXPECT_EQ(item.IniFileName, L"%APPPATH%\\v&.ini");
    EXPECT_EQ(item.Section, L"Main&");
    EXPECT_EQ(item.Ident, L"Key&");
    EXPECT_EQ(item.Value, L"a&b");
    EXPECT_TRUE(item.Uninstall);
    EXPECT_EQ(item.WritePeriod, L"Always&");
    EXPECT_TRUE(item.DeleteWhenUninstall);
    EXPECT_EQ(item.OS, L"&amp;");

    ASSERT_TRUE(EnterItem(L"WriteINIs", L"WriteINI", L"W2"));
    const WriteIniItem defaults = ReadWriteIniItem(xml);
    EXPECT_FALSE(defaults.Uninstall);
    EXPECT_FALSE(defaults.DeleteWhenUninstall);
    EXPECT_EQ(defaults.IniFileName, L"");
}

TEST_F(ItemsFixture, NestedKeyGivesAKeyLineBeforeItsValue)
{
    EXPECT_EQ(RegistryLines(L"R1"), (Lines{Line(L"HKEY_LOCAL_MACHINE", L"Software\\A"),
                                          Line(L"HKEY_LOCAL_MACHINE", L"Software\\A", L"Ver", L"string", L"1.0")}));
}

TEST_F(ItemsFixture, ValuesSplitAtEveryRunOfAsterisks)
{
    const std::wstring hkcu = L"HKEY_CURRENT_USER";
    // Lines follow document order, so values directly below Software stand on both sides of those
    // of its nested key. The Path data was expanded from the record, whose InstallPath brings the
    // first of the two backslashes before bin. The "&amp;" in the last line shows that registry
    // data is not decoded a second time.
    EXPECT_EQ(RegistryLines(L"R2"),
              (Lines{
                  Line(hkcu, L"Software", L"a", L"b", L"c"),
                  // A "Key" without "Name" adds no level.
                  Line(hkcu, L"Software"),
                  Line(hkcu, L"Software\\Velm"),
                  Line(hkcu, L"Software\\Velm", L"Path", L"string", L"C:\\ZylNoSuchFolder\\\\bin"),
                  Line(hkcu, L"Software", L"", L"string", L"default"),
                  Line(hkcu, L"Software", L"Empty", L"DWORD", L""),
                  // "Short***string" has no data and a value outside any
                  // named key has no key: both are left out.
                  Line(L"HKEY_CLASSES_ROOT", L".vwd", L"Content Type", L"string", L"text/x-velm &amp; more"),
              }));
}

// "r1" differs from an existing ID in case alone, and still yields no lines.
TEST_F(ItemsFixture, RegistryIdMustMatchExactly)
{
    EXPECT_TRUE(RegistryLines(L"r1").empty());
    EXPECT_TRUE(RegistryLines(L"R9").empty());
}

TEST_F(ItemsFixture, RegistryLinesAreNotCut)
{
    // Long enough to show up a fixed-size line buffer: the 600 characters must come back whole.
    const std::wstring data(600, L'x');
    CMarkup doc(L"<ALL><Variables/><Registries><Registry ID=\"L\"><RootKey Name=\"HKEY_CURRENT_USER\">"
                L"<Key Name=\"Software\"><Value>Long***string***" +
                data + L"</Value></Key></RootKey></Registry></Registries></ALL>");
    ASSERT_TRUE(EnterSection(doc, L"Registries"));
    Lines lines;
    ReadRegistryItems(doc, record, L"L", lines);
    // Software lies directly below RootKey and gives no key line of its own, so the value line is
    // the single result.
    EXPECT_EQ(lines, (Lines{Line(L"HKEY_CURRENT_USER", L"Software", L"Long", L"string", data)}));
}

// The full key joins the names of the Key elements from the outermost down to the current one,
// leaving out the RootKey name. The unnamed Key adds nothing, so it reports "A" like its parent,
// and the value two levels further down reports "A\B".
TEST_F(ItemsFixture, FullKeyOfAKeyAndOfAValue)
{
    CMarkup doc(L"<RootKey Name=\"HKEY_CURRENT_USER\"><Key Name=\"A\"><Key><Key Name=\"B\">"
                L"<Value>v***string***d</Value></Key></Key></Key></RootKey>");
    ASSERT_TRUE(doc.FindElem(L"RootKey"));
    doc.IntoElem();
    ASSERT_TRUE(doc.FindElem(L"Key"));
    EXPECT_EQ(FindFullKey(doc), L"A");
    doc.IntoElem();
    ASSERT_TRUE(doc.FindElem(L"Key"));
    EXPECT_EQ(FindFullKey(doc), L"A");
    doc.IntoElem();
    ASSERT_TRUE(doc.FindElem(L"Key"));
    doc.IntoElem();
    ASSERT_TRUE(doc.FindElem(L"Value"));
    EXPECT_EQ(FindFullKey(doc), L"A\\B");
    // The search upwards must leave the position where it was, or a caller looping over values
    // would lose its place.
    EXPECT_EQ(doc.GetTagName(), L"Value");
}

TEST_F(ItemsFixture, ExpandPathUsesTheComponentsContext)
{
    // The text is replaced in place. %INSTALLPATH% keeps its closing backslash, while %APPPATH% is
    // the install path and AppPath joined with a single one.
    std::wstring text = L"%APPPATH%\\w.exe|%INSTALLPATH%|%PROJECTNAME%|%PROJECTGROUP%";
    ExpandPath(record, text);
    EXPECT_EQ(text, L"C:\\ZylNoSuchFolder\\Velm\\w.exe|C:\\ZylNoSuchFolder\\|Writer|Velm");
}

// The number after the 0x7F character in the expected name carries the three flags: 0 for none, 2
// for shared alone, 7 for all three.
struct AliasCase {
    const wchar_t* treePath;
    const wchar_t* alias;
    bool hidden;
    bool shared;
    bool needed;
    std::wstring expected;
};

class MakeAliasPathTest : public ::testing::TestWithParam<AliasCase> {};

TEST_P(MakeAliasPathTest, NamesTheEntryOfTheComponentOrItsAlias)
{
    const AliasCase& c = GetParam();
    ComponentRecord record;
    record.TreePath = c.treePath;
    record.Hidden = c.hidden;
    record.SharedComponent = c.shared;
    record.Needed = c.needed;
    EXPECT_EQ(MakeAliasPath(record, c.alias), c.expected);
}

// An empty alias means the tree path is used. Either one gets a closing ">" when it has none, so
// "Tools" becomes "Tools>" while "Old>Tools>" stays as it is. The literals are split after \x7f
// because a hex escape takes all the hex digits that follow: "\x7f0" would be the single character
// 0x7F0.
INSTANTIATE_TEST_SUITE_P(
    Table, MakeAliasPathTest,
    ::testing::Values(AliasCase{L"Suite>Tools>", L"", false, false, false, L"Suite>Tools>\x7f" L"0"},
                      AliasCase{L"Suite>Tools>", L"Tools", false, false, false, L"Tools>\x7f" L"0"},
                      AliasCase{L"Suite>Tools>", L"Old>Tools>", false, false, false, L"Old>Tools>\x7f" L"0"},
                      AliasCase{L"Suite>Tools", L"", false, false, false, L"Suite>Tools>\x7f" L"0"},
                      AliasCase{L"Suite>Tools>", L"", true, true, true, L"Suite>Tools>\x7f" L"7"},
                      AliasCase{L"Suite>Tools>", L"Tools", false, true, false, L"Tools>\x7f" L"2"}));

} // namespace
