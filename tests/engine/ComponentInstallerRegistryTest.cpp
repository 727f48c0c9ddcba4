// Registry items in their views, the old version's value and file
// associations, under Wine's real registry.
#include "tests/engine/ComponentInstallerFixture.h"

#include "tests/support/CapturedLog.h"

using namespace componenttest;

namespace {

// Installs registry values, an old version's value and file associations under names made from the
// test's unique suffix, then checks the registry against the uninstall log. The two Prepare
// helpers build the record, give it a log of its own and cache the XML; the test may still change
// the record before it calls Install. RegText and RegKeyExists then show what was written, while
// Records and Lines show what an uninstall would find. S separates the fields inside a registry
// record, and the fixture's MachineScratch deletes the keys when a test ends.
const wchar_t S = L'\x7f';

class RegistryItems : public ComponentInstallerTest {
protected:
    // A registry item "R1" with the values (name***type***data texts) in the
    // key <scratch key>\Tools below the root.
    ComponentRecord Prepare(const std::vector<std::wstring>& values, const std::wstring& root = L"HKEY_LOCAL_MACHINE")
    {
        ComponentRecord record = MakeRecord();
        // A separate log per call keeps the records of one table row out of the next. MakeRecord
        // has already raised packages, so the first call uses reg2.isu and the second reg3.isu.
        record.LogPath = dir / (L"info\\reg" + std::to_wstring(packages + 1) + L".isu");
        record.IncludeRegistry = {L"R1"};
        std::wstring valueElements;
        for (const std::wstring& value : values) {
            valueElements += L"<Value>" + value + L"</Value>";
        }
        // The root's name goes in unchecked, which lets a test pass one the installer does not
        // know.
        LoadPackage(record, L"<Registries><Registry ID=\"R1\"><RootKey Name=\"" + root +
                                L"\"><Key Name=\"Software\"><Key Name=\"ZylTest-" + machine.suffix +
                                L"\"><Key Name=\"Tools\">" + valueElements +
                                L"</Key></Key></Key></RootKey></Registry></Registries>");
        return record;
    }

    std::wstring Tools() const { return machine.KeyPath() + L"\\Tools"; }
    // Builds the expected record in field order: root, key, name, type, data, view. data is the
    // text from the package, which can differ from what the registry holds.
    std::wstring ValueRecord(const std::wstring& name, const std::wstring& type, const std::wstring& data,
                             const wchar_t* view) const
    {
        return std::wstring(L"HKEY_LOCAL_MACHINE") + S + Tools() + S + name + S + type + S + data + S + view;
    }
    std::wstring KeyRecord(const std::wstring& key, const wchar_t* view) const
    {
        return std::wstring(L"HKEY_LOCAL_MACHINE") + S + key + S + view;
    }
};

} // namespace

// The view flag matters for 64-bit components alone: without it they write to both views, with it
// to the 64-bit view. A 32-bit component writes to the 32-bit view either way.
TEST_F(RegistryItems, ViewTable)
{
    struct Row {
        bool x64;
        bool viewFlag;
        // Listed with REG32 before REG64, the order in which the records are expected; the checks
        // with front and back below rely on it too.
        std::vector<const wchar_t*> views;
    };
    const Row rows[] = {
        {false, false, {L"REG32"}},
        {false, true, {L"REG32"}},
        {true, false, {L"REG32", L"REG64"}},
        {true, true, {L"REG64"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "x64 " << row.x64 << " flag " << row.viewFlag);
        for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
            // Keys left by the previous row would count as existing and get no CreateKey record,
            // so both views are emptied first.
            DeleteTree(HKEY_LOCAL_MACHINE, view, machine.KeyPath());
        }
        ComponentRecord record = Prepare({L"Name***string***v"});
        record.IsX64 = row.x64;
        record.RegistryViewFlag = row.viewFlag;
        ASSERT_TRUE(Install(record));
        std::vector<std::wstring> keys;
        std::vector<std::wstring> values;
        for (const wchar_t* view : row.views) {
            // The parent precedes its child, because both are missing and are created from the top
            // down.
            keys.push_back(KeyRecord(machine.KeyPath(), view));
            keys.push_back(KeyRecord(Tools(), view));
            values.push_back(ValueRecord(L"Name", L"string", L"v", view));
        }
        EXPECT_EQ(Records(record, L"CreateKey"), keys);
        EXPECT_EQ(Records(record, L"REG"), values);
        // With both views listed, front is REG32 and back is REG64, so both flags are true; with
        // REG64 alone, in32 is false. The std::wstring makes this compare text instead of
        // pointers.
        const bool in32 = row.views.front() == std::wstring(L"REG32");
        const bool in64 = row.views.back() == std::wstring(L"REG64");
        EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, Tools(), L"Name"), in32 ? L"v" : L"<none>");
        EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, Tools(), L"Name"), in64 ? L"v" : L"<none>");
    }
}

TEST_F(RegistryItems, AnExistingKeyGetsNoCreateKeyRecord)
{
    ZylRegKey existing(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS);
    // Creating Tools also creates its parent, so neither key is new to the installer. The value is
    // still recorded.
    ASSERT_TRUE(existing.CreateKey(Tools()));
    const ComponentRecord record = Prepare({L"Name***string***v"});
    ASSERT_TRUE(Install(record));
    EXPECT_TRUE(Records(record, L"CreateKey").empty());
    EXPECT_EQ(Records(record, L"REG"), std::vector<std::wstring>{ValueRecord(L"Name", L"string", L"v", L"REG32")});
}

// Numbers are read from their leading digits after optional spaces, so "12abc" gives 12.
// 4294967295 is the largest value that fits; 4294967296 must be refused instead of wrapping to 0,
// and "-1" instead of wrapping to 4294967295.
TEST_F(RegistryItems, DwordTexts)
{
    struct Row {
        std::wstring text;
        std::wstring written;
        bool recorded;
    };
    const Row rows[] = {
        {L"7", L"dword:7", true},
        {L"12abc", L"dword:12", true},
        {L" 42", L"dword:42", true},
        {L"4294967295", L"dword:4294967295", true},
        // Not a number, or beyond 32 bits: skipped with a warning.
        {L"abc", L"<none>", false},
        {L"4294967296", L"<none>", false},
        {L"-1", L"<none>", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // packages grows with each Prepare, so the rows log to log0.txt, log1.txt and so on, and a
        // warning from one row cannot satisfy the check of another.
        CapturedLog captured(dir / (L"log" + std::to_wstring(packages) + L".txt"));
        const ComponentRecord record = Prepare({L"Count***DWORD***" + row.text});
        // A refused number skips its value without failing the installation.
        ASSERT_TRUE(Install(record));
        EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, Tools(), L"Count"), row.written);
        EXPECT_EQ(Records(record, L"REG").size(), row.recorded ? 1u : 0u);
        EXPECT_EQ(captured.Text().find(L"is not a 32-bit number") != std::wstring::npos, !row.recorded);
        DeleteValue(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, Tools(), L"Count");
    }
}

TEST_F(RegistryItems, AnEmptyDwordIsAnEmptyString)
{
    const ComponentRecord record = Prepare({L"Count***DWORD***"});
    ASSERT_TRUE(Install(record));
    ZylRegKey reg(HKEY_LOCAL_MACHINE, KEY_READ);
    ASSERT_TRUE(reg.OpenForRead(Tools()));
    // The kind is checked directly because RegText returns the bare text for a plain and for an
    // expandable string alike.
    EXPECT_EQ(reg.GetValueKind(L"Count"), RegValueString);
    EXPECT_EQ(reg.GetString(L"Count"), L"");
}

TEST_F(RegistryItems, StringsLoseTheirTrailingBackslashAndNamesKeepTheirEquals)
{
    const ComponentRecord record = Prepare({L"Data***string***C:\\Data\\", L"a=b***string***x"});
    ASSERT_TRUE(Install(record));
    EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, Tools(), L"Data"), L"C:\\Data");
    EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, Tools(), L"a=b"), L"x");
    // The record keeps the package's text with its trailing backslash, while the registry holds
    // C:\Data without it.
    EXPECT_EQ(Records(record, L"REG"), (std::vector<std::wstring>{ValueRecord(L"Data", L"string", L"C:\\Data\\", L"REG32"),
                                                                  ValueRecord(L"a=b", L"string", L"x", L"REG32")}));
    // Lines returns the raw log lines, whereas Records restores "=" first. The "=" in the name a=b
    // must be escaped here, or its line would hold two and could be split in the wrong place.
    for (const std::wstring& line : Lines(record)) {
        EXPECT_EQ(line.find(L'='), line.rfind(L'=')) << "one '=' per line";
    }
}

TEST_F(RegistryItems, AnUnknownRootIsSkipped)
{
    CapturedLog captured(dir / L"log.txt");
    const ComponentRecord record = Prepare({L"Name***string***v"}, L"HKEY_LOCALMACHINE");
    ASSERT_TRUE(Install(record));
    // An item with an unknown root leaves no record, and the installation still succeeds.
    EXPECT_TRUE(Lines(record).size() == 1u) << "only the alias line";
    // Makes sure the key was not created under another root instead.
    EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, 0, machine.KeyPath()));
    EXPECT_NE(captured.Text().find(L"unknown root HKEY_LOCALMACHINE"), std::wstring::npos);
}

TEST_F(RegistryItems, OldVersionValueIsRecordedTwice)
{
    ComponentRecord record = MakeRecord();
    // This setting belongs to the record, not to a package item, so the package below stays empty.
    // It yields the key Old, the value name Ver and the data Maker Tools, with the placeholder
    // expanded.
    record.OldVerRegForUninstall = machine.KeyPath() + L"\\Old**Ver***%PROJECTNAME%";
    LoadPackage(record, L"");
    ASSERT_TRUE(Install(record));
    const std::wstring old = machine.KeyPath() + L"\\Old";
    EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, old, L"Ver"), L"Maker Tools");
    EXPECT_EQ(Records(record, L"CreateKey"),
              (std::vector<std::wstring>{KeyRecord(machine.KeyPath(), L"REG32"), KeyRecord(old, L"REG32")}));
    // The OldVerREG record ends after the data, whereas the REG record of the same value carries
    // the view as one more field.
    const std::wstring value = std::wstring(L"HKEY_LOCAL_MACHINE") + S + old + S + L"Ver" + S + L"string" + S +
                               L"Maker Tools";
    EXPECT_EQ(Records(record, L"REG"), std::vector<std::wstring>{value + S + L"REG32"});
    EXPECT_EQ(Records(record, L"OldVerREG"), std::vector<std::wstring>{value});
    // New keys are recorded under CreateKey alone, even though the value has a second record of
    // its own kind.
    EXPECT_TRUE(Records(record, L"OldVerCreateKey").empty());

    // Again over the existing key: only the two value records.
    ComponentRecord again = record;
    // A fresh log lets the counts below cover this run alone. The package path is unchanged, so
    // the description cached earlier still serves.
    again.LogPath = dir / L"info\\again.isu";
    ASSERT_TRUE(Install(again));
    EXPECT_TRUE(Records(again, L"CreateKey").empty());
    EXPECT_EQ(Records(again, L"REG").size(), 1u);
    EXPECT_EQ(Records(again, L"OldVerREG").size(), 1u);

    // Key and name alone: nothing.
    ComponentRecord twoParts = record;
    twoParts.LogPath = dir / L"info\\two.isu";
    twoParts.OldVerRegForUninstall = machine.KeyPath() + L"\\Other***Ver";
    ASSERT_TRUE(Install(twoParts));
    EXPECT_TRUE(Records(twoParts, L"REG").empty());
    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, machine.KeyPath() + L"\\Other"));
}

namespace {

class Associations : public ComponentInstallerTest {
protected:
    // ext and verb may be empty, which is how the skipping test uses them. uninstall decides
    // whether the log gets records, not whether the registry is written.
    ComponentRecord Prepare(const std::wstring& ext, const std::wstring& verb, const std::wstring& uninstall)
    {
        ComponentRecord record = MakeRecord();
        record.LogPath = dir / (L"info\\assoc" + std::to_wstring(packages + 1) + L".isu");
        record.IncludeAssociation = {L"A1"};
        LoadPackage(record, L"<Associations><Assocication ID=\"A1\"><ExtName>" + ext + L"</ExtName><NewShellName>" +
                                verb + L"</NewShellName><NewShellDesc>Open</NewShellDesc><NewShellCommand>t.exe "
                                       L"\"%1\"</NewShellCommand><Uninstall>" +
                                uninstall + L"</Uninstall></Assocication></Associations>");
        return record;
    }
};

} // namespace

TEST_F(Associations, WrittenAlwaysRecordedOnlyForUninstall)
{
    // This installation must come first: it leaves the extension, program and shell keys in place
    // for the second one to find.
    const ComponentRecord kept = Prepare(machine.Extension(), L"open", L"0");
    ASSERT_TRUE(Install(kept));
    // The program key is the extension without its dot plus "Files", so .zyl7 would give
    // zyl7Files. The empty name reads the key's default value.
    EXPECT_EQ(RegText(HKEY_CLASSES_ROOT, 0, machine.ProgId() + L"\\shell\\open\\Command", L""), L"t.exe \"%1\"");
    EXPECT_EQ(Lines(kept).size(), 1u) << "only the alias line";

    // Keys that exist already get no "CreateKey" record.
    const ComponentRecord removed = Prepare(machine.Extension(), L"edit", L"1");
    ASSERT_TRUE(Install(removed));
    const std::wstring root = L"HKEY_CLASSES_ROOT";
    // The new verb's key and its Command key are all that the second installation adds. These
    // records have no view field, unlike those of registry items.
    EXPECT_EQ(Records(removed, L"CreateKey"),
              (std::vector<std::wstring>{root + S + machine.ProgId() + L"\\shell\\edit",
                                         root + S + machine.ProgId() + L"\\shell\\edit\\Command"}));
    EXPECT_EQ(Records(removed, L"REG").size(), 3u);
}

TEST_F(Associations, NoExtensionOrNoVerbIsSkipped)
{
    // The first pair lacks the extension and the second the verb; either gap must stop the whole
    // item, even with uninstall "1".
    for (const auto& item : {std::make_pair(std::wstring(), std::wstring(L"open")),
                             std::make_pair(machine.Extension(), std::wstring())}) {
        const ComponentRecord record = Prepare(item.first, item.second, L"1");
        ASSERT_TRUE(Install(record));
        EXPECT_EQ(Lines(record).size(), 1u);
        EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, 0, machine.Extension()));
        // An empty extension would turn into a program key named just "Files", so its absence
        // shows that the item was dropped before any key was made.
        EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, 0, L"Files"));
    }
}
