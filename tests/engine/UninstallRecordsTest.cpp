#include "engine/UninstallRecords.h"

#include "config/ZylUninstallIniLog.h"
#include "config/ZylUninstallLog.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::ScratchDir;
using testsupport::WriteBytes;

namespace {

// Expected texts are composed with this value and so follow whatever escape the builders use.
// StoredLogLinesParse spells the character out as \x02 and thereby pins the stored form.
const std::wstring Eq = GetEscapedEqualSign();

// Section and Ident stay fixed, so an expected record can be written out in stored order: file,
// Main, Key, value, period, delete flag.
WriteIniItem MakeIniItem(const std::wstring& file, const std::wstring& value, const std::wstring& period, bool del)
{
    WriteIniItem item;
    item.IniFileName = file;
    item.Section = L"Main";
    item.Ident = L"Key";
    item.Value = value;
    item.WritePeriod = period;
    item.DeleteWhenUninstall = del;
    return item;
}

// Leaves the root handle unset, since the builder works from rootName. Turning the name into an
// HKEY is the parser's work, which the tests check on the record read back.
RegValueRecord MakeValue(const std::wstring& key, const std::wstring& name, const std::wstring& value,
                         RecordView view)
{
    RegValueRecord record;
    record.rootName = L"HKEY_LOCAL_MACHINE";
    record.keyPath = key;
    record.valueName = name;
    record.type = L"string";
    record.value = value;
    record.view = view;
    return record;
}

} // namespace

TEST(UninstallRecords, EveryBuilderEscapesEqualsAndItsParserGivesTheFieldsBack)
{
    const std::wstring eqPath = L"C:\\Program Files\\Maker\\a=b\\c.dll";
    EXPECT_EQ(MakePathRecordData(eqPath), L"C:\\Program Files\\Maker\\a" + Eq + L"b\\c.dll");
    PathRecord path;
    ASSERT_TRUE(ParsePathRecord(MakePathRecordData(eqPath), path));
    EXPECT_EQ(path.path, eqPath);

    struct KeyRow {
        RecordView view;
        std::wstring expected;
    };
    for (const KeyRow& row : {KeyRow{RecordView::Reg32, L"HKEY_LOCAL_MACHINE\x7fSoftware\\A" + Eq + L"B\x7fREG32"},
                              KeyRow{RecordView::Reg64, L"HKEY_LOCAL_MACHINE\x7fSoftware\\A" + Eq + L"B\x7fREG64"},
                              KeyRow{RecordView::Unspecified, L"HKEY_LOCAL_MACHINE\x7fSoftware\\A" + Eq + L"B"}}) {
        const std::wstring data = MakeRegKeyRecordData(L"HKEY_LOCAL_MACHINE", L"Software\\A=B", row.view);
        EXPECT_EQ(data, row.expected);
        RegKeyRecord key;
        ASSERT_TRUE(ParseRegKeyRecord(data, key));
        EXPECT_EQ(key.rootName, L"HKEY_LOCAL_MACHINE");
        EXPECT_EQ(key.root, HKEY_LOCAL_MACHINE);
        EXPECT_EQ(key.keyPath, L"Software\\A=B");
        EXPECT_EQ(key.view, row.view);
    }

    for (RecordView view : {RecordView::Reg32, RecordView::Reg64, RecordView::Unspecified}) {
        const RegValueRecord written = MakeValue(L"Software\\A=B", L"N=1", L"C:\\x=y\\", view);
        const std::wstring data = MakeRegValueRecordData(written);
        EXPECT_EQ(data.find(L'='), std::wstring::npos);
        RegValueRecord read;
        ASSERT_TRUE(ParseRegValueRecord(data, read));
        EXPECT_EQ(read.rootName, written.rootName);
        EXPECT_EQ(read.root, HKEY_LOCAL_MACHINE);
        EXPECT_EQ(read.keyPath, written.keyPath);
        EXPECT_EQ(read.valueName, written.valueName);
        EXPECT_EQ(read.type, L"string");
        EXPECT_EQ(read.value, written.value);
        EXPECT_EQ(read.view, view);
    }

    const std::wstring execute = MakeExecuteRecordData(L"C:\\u.exe", L"/mode=quiet", true, false);
    EXPECT_EQ(execute, L"C:\\u.exe\x01/mode" + Eq + L"quiet\x01" L"1\x01" L"0");
    ExecuteItem run;
    ASSERT_TRUE(ParseExecuteRecord(execute, L"", run));
    EXPECT_EQ(run.FileName, L"C:\\u.exe");
    EXPECT_EQ(run.Params, L"/mode=quiet");
    EXPECT_TRUE(run.Wait);
    EXPECT_FALSE(run.ShowWindow);

    const std::wstring ini = MakeWriteIniRecordData(MakeIniItem(L"C:\\a.ini", L"x=1", L"0", true), IniValueMade::Key);
    EXPECT_EQ(ini, L"C:\\a.ini\x01Main\x01Key\x01x" + Eq + L"1\x01" L"0\x01" L"1\x01" L"1");
    WriteIniItem iniRead;
    int made = -1;
    ASSERT_TRUE(ParseWriteIniRecord(ini, iniRead, &made));
    EXPECT_EQ(made, static_cast<int>(IniValueMade::Key));
    // A record of an older installer has six fields and does not say.
    ASSERT_TRUE(ParseWriteIniRecord(ini.substr(0, ini.rfind(L'\x01')), iniRead, &made));
    EXPECT_EQ(made, -1);
    EXPECT_EQ(iniRead.IniFileName, L"C:\\a.ini");
    EXPECT_EQ(iniRead.Section, L"Main");
    EXPECT_EQ(iniRead.Ident, L"Key");
    EXPECT_EQ(iniRead.Value, L"x=1");
    EXPECT_EQ(iniRead.WritePeriod, L"0");
    EXPECT_TRUE(iniRead.DeleteWhenUninstall);

    const std::wstring env = MakeEnvironmentRecordData(L"MAKER", L"C:\\a=b", false);
    EXPECT_EQ(env, L"MAKER\x01" L"C:\\a" + Eq + L"b\x01" L"0");
    EnvironmentItem envRead;
    ASSERT_TRUE(ParseEnvironmentRecord(env, envRead));
    EXPECT_EQ(envRead.SysEnvVarName, L"MAKER");
    EXPECT_EQ(envRead.SysEnvVarValue, L"C:\\a=b");
    EXPECT_FALSE(envRead.DeleteWhenUninstall);
}

TEST(UninstallRecords, LongTextsAreNeverCut)
{
    // 2000 characters are well past MAX_PATH (260), so a path-sized buffer in a builder or parser
    // would show up as a shortened text.
    const std::wstring longValue(2000, L'v');
    EnvironmentItem env;
    ASSERT_TRUE(ParseEnvironmentRecord(MakeEnvironmentRecordData(L"LONG", longValue, true), env));
    EXPECT_EQ(env.SysEnvVarValue, longValue);
    ExecuteItem run;
    ASSERT_TRUE(ParseExecuteRecord(MakeExecuteRecordData(L"C:\\u.exe", longValue, false, true), L"", run));
    EXPECT_EQ(run.Params, longValue);
    // The flag is stored behind the long text, so reading it correctly shows that the tail of the
    // record survived too. The view checked at the end does the same for registry values.
    EXPECT_TRUE(run.ShowWindow);
    WriteIniItem ini;
    ASSERT_TRUE(ParseWriteIniRecord(MakeWriteIniRecordData(MakeIniItem(L"C:\\a.ini", longValue, L"1", false)), ini));
    EXPECT_EQ(ini.Value, longValue);
    RegValueRecord value;
    ASSERT_TRUE(ParseRegValueRecord(MakeRegValueRecordData(MakeValue(L"Software\\A", L"N", longValue,
                                                                     RecordView::Reg64)),
                                    value));
    EXPECT_EQ(value.value, longValue);
    EXPECT_EQ(value.view, RecordView::Reg64);
}

TEST(UninstallRecords, ViewFieldsFollowTheFieldCount)
{
    struct Row {
        std::wstring data;
        RecordView view;
    };
    // A value record holds root, key path, name, type, value and view. Only exactly six fields
    // carry a view: three or five give Unspecified, and so do seven, even though the sixth is
    // "REG64".
    const Row valueRows[] = {
        {L"HKEY_CURRENT_USER\x7fSoftware\\A\x7fN\x7fstring\x7fv\x7fREG64", RecordView::Reg64},
        {L"HKEY_CURRENT_USER\x7fSoftware\\A\x7fN\x7fstring\x7fv\x7fREG32", RecordView::Reg32},
        // Any sixth field but "REG64" is the default view.
        {L"HKEY_CURRENT_USER\x7fSoftware\\A\x7fN\x7fstring\x7fv\x7freg64", RecordView::Reg32},
        // An association value or a record of an earlier build: no view.
        {L"HKEY_CURRENT_USER\x7fSoftware\\A\x7fN\x7fstring\x7fv", RecordView::Unspecified},
        {L"HKEY_CURRENT_USER\x7fSoftware\\A\x7fN", RecordView::Unspecified},
        {L"HKEY_CURRENT_USER\x7fSoftware\\A\x7fN\x7fstring\x7fv\x7fREG64\x7fmore", RecordView::Unspecified},
    };
    for (const Row& row : valueRows) {
        // A fresh record for each row keeps the view of the row before from standing in for one
        // the parser failed to set.
        RegValueRecord record;
        ASSERT_TRUE(ParseRegValueRecord(row.data, record));
        EXPECT_EQ(record.view, row.view);
        EXPECT_EQ(record.root, HKEY_CURRENT_USER);
        EXPECT_EQ(record.valueName, L"N");
    }
    // For keys the view counts only when there are exactly three fields; a fourth turns "REG64" in
    // third place back into Unspecified.
    const Row keyRows[] = {
        {L"HKEY_CURRENT_USER\x7fSoftware\\A\x7fREG64", RecordView::Reg64},
        {L"HKEY_CURRENT_USER\x7fSoftware\\A\x7fREG32", RecordView::Reg32},
        {L"HKEY_CURRENT_USER\x7fSoftware\\A", RecordView::Unspecified},
        {L"HKEY_CURRENT_USER\x7fSoftware\\A\x7fREG64\x7fx", RecordView::Unspecified},
    };
    for (const Row& row : keyRows) {
        RegKeyRecord record;
        ASSERT_TRUE(ParseRegKeyRecord(row.data, record));
        EXPECT_EQ(record.view, row.view);
    }
    // Old-version records never carry a view, whatever follows.
    RegKeyRecord oldKey;
    // ParseRegKeyRecord would read these three fields as Reg64, so the two parsers cannot be
    // exchanged for each other.
    ASSERT_TRUE(ParseOldVerRegKeyRecord(L"HKEY_LOCAL_MACHINE\x7fSoftware\\Old\x7fREG64", oldKey));
    EXPECT_EQ(oldKey.view, RecordView::Unspecified);
    RegValueRecord oldValue;
    // Six fields ending in "REG64" would be Reg64 for ParseRegValueRecord. Here the sixth is
    // ignored, while the fifth still arrives as the value "1".
    ASSERT_TRUE(ParseOldVerRegValueRecord(L"HKEY_LOCAL_MACHINE\x7fSoftware\\Old\x7fV\x7fstring\x7f" L"1\x7fREG64",
                                          oldValue));
    EXPECT_EQ(oldValue.view, RecordView::Unspecified);
    EXPECT_EQ(oldValue.value, L"1");
}

TEST(UninstallRecords, AnUnknownRootNameStandsForClassesRootAndIsKeptAsStored)
{
    RegKeyRecord record;
    // Root names are matched with case, so the lower-case spelling is an unknown name and falls
    // back to HKEY_CLASSES_ROOT. Code that acts on root therefore works in a different hive from
    // the one the text suggests.
    ASSERT_TRUE(ParseRegKeyRecord(L"hkey_local_machine\x7fSoftware\\A", record));
    EXPECT_EQ(record.root, HKEY_CLASSES_ROOT);
    EXPECT_EQ(record.rootName, L"hkey_local_machine");
}

TEST(UninstallRecords, DamagedRecordsFailWithAWarning)
{
    ScratchDir dir;
    // The capture has to stand before the first parse, because the warnings are read from it at
    // the end. It is declared after dir and so destroyed before it, while the folder of its log
    // file still exists.
    CapturedLog captured(dir / L"log.txt");
    RegKeyRecord key;
    RegValueRecord value;
    EnvironmentItem env;
    WriteIniItem ini;
    ExecuteItem run;
    PathRecord path;
    EXPECT_FALSE(ParseRegKeyRecord(L"HKEY_LOCAL_MACHINE", key));
    // Two fields are enough for a key record, but an empty key path is refused.
    EXPECT_FALSE(ParseRegKeyRecord(L"HKEY_LOCAL_MACHINE\x7f", key));
    // A key path that names the root itself.
    EXPECT_FALSE(ParseRegKeyRecord(L"HKEY_LOCAL_MACHINE\x7f\\\x7fREG64", key));
    // A lone forward slash is refused just as a lone backslash is.
    EXPECT_FALSE(ParseOldVerRegKeyRecord(L"HKEY_LOCAL_MACHINE\x7f/", key));
    // A value record needs at least root, key path and value name; two fields cannot say which
    // value is meant.
    EXPECT_FALSE(ParseRegValueRecord(L"HKEY_LOCAL_MACHINE\x7fSoftware\\A", value));
    // The field count is right here, but the empty key path alone makes the record fail, as it
    // does for keys.
    EXPECT_FALSE(ParseRegValueRecord(L"HKEY_LOCAL_MACHINE\x7f\x7fName\x7fstring\x7fv", value));
    EXPECT_FALSE(ParseOldVerRegValueRecord(L"HKEY_LOCAL_MACHINE\x7f\x7fName", value));
    // Two fields of the three needed; the delete flag is missing.
    EXPECT_FALSE(ParseEnvironmentRecord(L"MAKER\x01" L"C:\\a", env));
    // Five fields of the six needed, so the parser cannot tell which one was lost and refuses the
    // whole record.
    EXPECT_FALSE(ParseWriteIniRecord(L"C:\\a.ini\x01Main\x01Key\x01v\x01" L"1", ini));
    EXPECT_FALSE(ParsePathRecord(L"", path));
    const std::wstring text = captured.Text();
    EXPECT_NE(text.find(L"Damaged uninstall record skipped: CreateKey HKEY_LOCAL_MACHINE"), std::wstring::npos);
    // The message shows the \x01 separator as "|", so the text searched for must use that form and
    // not the stored one.
    EXPECT_NE(text.find(L"Damaged uninstall record skipped: SystemEnvironment MAKER|C:\\a"), std::wstring::npos);
    EXPECT_NE(text.find(L"Damaged uninstall record skipped: WriteINIs"), std::wstring::npos);
    EXPECT_NE(text.find(L"Damaged uninstall record skipped: OldVerREG"), std::wstring::npos);
}

TEST(UninstallRecords, ExecuteRecordsNeedExactlyFourFieldsAndTakeTheOldVersionValue)
{
    ScratchDir dir;
    CapturedLog captured(dir / L"log.txt");
    ExecuteItem run;
    // Three fields are too few and, in the next call, five are too many. Surplus fields are not
    // ignored, unlike those of registry records.
    EXPECT_FALSE(ParseExecuteRecord(L"C:\\u.exe\x01/x\x01" L"1", L"", run));
    EXPECT_FALSE(ParseExecuteRecord(L"C:\\u.exe\x01/x\x01" L"1\x01" L"0\x01more", L"", run));
    // Execute records are reported with this text, not with the "Damaged uninstall record skipped"
    // searched for in the test above.
    EXPECT_NE(captured.Text().find(L"Uninstall Execute Param Error"), std::wstring::npos);

    // The escape becomes "=" and the placeholder is replaced at each occurrence regardless of
    // case, so "%oldvervalue% %OLDVERVALUE%" with "2.0" gives "2.0 2.0".
    ASSERT_TRUE(ParseExecuteRecord(L"C:\\u.exe\x01/old " + Eq + L" %oldvervalue% %OLDVERVALUE%\x01" L"yes\x01" L"1",
                                   L"2.0", run));
    EXPECT_EQ(run.Params, L"/old = 2.0 2.0");
    // A flag is set only by "1".
    EXPECT_FALSE(run.Wait);
    EXPECT_TRUE(run.ShowWindow);
}

TEST(UninstallRecords, FileCopyFlagsOfAKind)
{
    struct Row {
        const wchar_t* kind;
        int flags;
    };
    // The flags are the number behind "FileCopy", whose case does not matter. A space or sign may
    // come before the digits and text after them is ignored: "FileCopy10abc" gives 10. Without a
    // number the result is 2, as it is for one outside the range of int: 4294967296 (2^32) and
    // -2147483649 (one below the minimum) give 2, while 2147483647 still fits.
    const Row rows[] = {
        {L"FileCopy", 2},    {L"FileCopy3", 3},     {L"filecopy9", 9},           {L"FileCopy 11", 11},
        {L"FileCopy+8", 8},  {L"FileCopy-1", -1},   {L"FileCopyx", 2},           {L"FileCopy10abc", 10},
        {L"FileCopy4294967296", 2}, {L"FileCopy-2147483649", 2}, {L"FileCopy2147483647", 2147483647},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ParseFileCopyFlags(row.kind), row.flags) << row.kind;
    }
}

TEST(UninstallRecords, SplitRecordLineCutsAtTheFirstEquals)
{
    std::wstring data;
    std::wstring kind;
    // The "=" inside the path is escaped and does not count, so the first raw one is the separator
    // before "FileCopy3". The data comes out still escaped; restoring it is left to the record
    // parser.
    ASSERT_TRUE(SplitRecordLine(L"C:\\a" + Eq + L"b=FileCopy3", data, kind));
    EXPECT_EQ(data, L"C:\\a" + Eq + L"b");
    EXPECT_EQ(kind, L"FileCopy3");
    // Two raw "=" in one line: the first cuts, and the second stays in the kind.
    ASSERT_TRUE(SplitRecordLine(L"Suite>Tools>=Suite>Tools>\x7f" L"0=x", data, kind));
    EXPECT_EQ(data, L"Suite>Tools>");
    EXPECT_EQ(kind, L"Suite>Tools>\x7f" L"0=x");
    EXPECT_FALSE(SplitRecordLine(L"no separator", data, kind));
}

// Records as earlier builds stored them: "CreateKey", "LNK" and "OldVerKey"
// without the escape, the others with it; each line reads back through the
// log and its parser.
TEST(UninstallRecords, StoredLogLinesParse)
{
    ScratchDir dir;
    // The section name is the full entry name, including the \x7f and the "0" behind it, and
    // GetEntryLines is asked for exactly that text.
    const std::string entry = "[Suite>Tools>\x7f" "0]\r\n";
    // These bytes do not come from the builders, so a format change made to builder and parser
    // together still fails here, although a round trip would pass.
    const std::string lines = "HKEY_LOCAL_MACHINE\x7fSoftware\\Maker\x7fREG64=CreateKey\r\n"
                              "HKEY_LOCAL_MACHINE\x7fSoftware\\Maker\x7fPath\x7fstring\x7f" "C:\\x\x02y\x7fREG32=REG\r\n"
                              "HKEY_CLASSES_ROOT\x7f.abc=CreateKey\r\n"
                              "HKEY_CLASSES_ROOT\x7f.abc\x7f\x7fstring\x7f" "abcFiles=REG\r\n"
                              "C:\\Users\\Public\\Desktop\\Tools.lnk=LNK\r\n"
                              "C:\\Maker\\a\x02" "b.dll=FileCopy11\r\n"
                              "C:\\Maker\\u.exe\x01/a\x02" "1\x01" "1\x01" "0=Execute\r\n"
                              "C:\\Maker\\a.ini\x01Main\x01Key\x01v\x01" "0\x01" "1=WriteINIs\r\n"
                              "MAKER_HOME\x01" "C:\\Maker\x01" "0=SystemEnvironment\r\n"
                              "Software\\Maker\\Tools=OldVerKey\r\n";
    WriteBytes(dir / L"p.isu", entry + lines);
    ZylUninstallIniLog log(dir / L"p.isu", true);
    std::vector<std::wstring> data;
    std::vector<std::wstring> kinds;
    for (const std::wstring& line : log.GetEntryLines(L"Suite>Tools>\x7f" L"0")) {
        std::wstring d;
        std::wstring k;
        ASSERT_TRUE(SplitRecordLine(line, d, k));
        data.push_back(d);
        kinds.push_back(k);
    }
    // The checks below pick records by position, so the count must hold before data[9] may be
    // read. It also shows that no line was dropped.
    ASSERT_EQ(data.size(), 10u);

    RegKeyRecord key;
    ASSERT_TRUE(ParseRegKeyRecord(data[0], key));
    EXPECT_EQ(key.keyPath, L"Software\\Maker");
    EXPECT_EQ(key.view, RecordView::Reg64);
    RegValueRecord value;
    ASSERT_TRUE(ParseRegValueRecord(data[1], value));
    EXPECT_EQ(value.value, L"C:\\x=y");
    EXPECT_EQ(value.view, RecordView::Reg32);
    // The same key object held Reg64 from data[0]. Unspecified afterwards shows that the parser
    // resets the view when the record has none.
    ASSERT_TRUE(ParseRegKeyRecord(data[2], key));
    EXPECT_EQ(key.root, HKEY_CLASSES_ROOT);
    EXPECT_EQ(key.view, RecordView::Unspecified);
    ASSERT_TRUE(ParseRegValueRecord(data[3], value));
    // The two adjacent \x7f enclose an empty value name, which stands for the key's default value.
    // The empty field still counts, giving five fields and so no view.
    EXPECT_EQ(value.valueName, L"");
    EXPECT_EQ(value.value, L"abcFiles");
    EXPECT_EQ(value.view, RecordView::Unspecified);
    PathRecord path;
    ASSERT_TRUE(ParsePathRecord(data[4], path));
    EXPECT_EQ(path.path, L"C:\\Users\\Public\\Desktop\\Tools.lnk");
    ASSERT_TRUE(ParsePathRecord(data[5], path));
    EXPECT_EQ(path.path, L"C:\\Maker\\a=b.dll");
    EXPECT_EQ(ParseFileCopyFlags(kinds[5]), 11);
    ExecuteItem run;
    ASSERT_TRUE(ParseExecuteRecord(data[6], L"", run));
    EXPECT_EQ(run.Params, L"/a=1");
    WriteIniItem ini;
    ASSERT_TRUE(ParseWriteIniRecord(data[7], ini));
    EXPECT_EQ(ini.WritePeriod, L"0");
    EXPECT_TRUE(ini.DeleteWhenUninstall);
    EnvironmentItem env;
    ASSERT_TRUE(ParseEnvironmentRecord(data[8], env));
    EXPECT_FALSE(env.DeleteWhenUninstall);
    // An "OldVerKey" record holds a key path without a root name, so it is read with the path
    // parser and not as a registry key record.
    ASSERT_TRUE(ParsePathRecord(data[9], path));
    EXPECT_EQ(path.path, L"Software\\Maker\\Tools");
    EXPECT_EQ(kinds[9], UninstallRecordKind::OldVerKey);
}

// What the builders make survives a save and a new reading of the log,
// each record line with exactly one "=".
TEST(UninstallRecords, BuiltRecordsSurviveTheLogFile)
{
    ScratchDir dir;
    const std::wstring entry = L"Suite>Tools>\x7f" L"0";
    const RegValueRecord written = MakeValue(L"Software\\A=B", L"N=1", L"x=y", RecordView::Reg64);
    {
        // The writing log lives in its own block and is gone before the file is opened again, so
        // the file is the only link between the two.
        ZylUninstallIniLog log(dir / L"p.isu", true);
        // BeginEntry has to come first: the SetValue calls name no entry, and their records go to
        // the one begun here.
        log.BeginEntry(entry, false);
        log.SetValue(MakeRegKeyRecordData(L"HKEY_LOCAL_MACHINE", L"Software\\A=B", RecordView::Reg64),
                     UninstallRecordKind::CreateKey);
        log.SetValue(MakeRegValueRecordData(written), UninstallRecordKind::Reg);
        log.SetValue(MakePathRecordData(L"C:\\Desk=top\\a.lnk"), UninstallRecordKind::Link);
        log.Save();
    }
    ZylUninstallIniLog reread(dir / L"p.isu", true);
    const std::vector<std::wstring> lines = reread.GetEntryLines(entry);
    ASSERT_EQ(lines.size(), 3u);
    for (const std::wstring& line : lines) {
        // Equal positions rule out a second "=". That there is one at all follows from
        // SplitRecordLine, which fails without a separator.
        EXPECT_EQ(line.find(L'='), line.rfind(L'=')) << "one '=' per line";
    }
    std::wstring data;
    std::wstring kind;
    // Lines come back in the order of the SetValue calls, so the index tells which parser fits:
    // key, value, then path.
    ASSERT_TRUE(SplitRecordLine(lines[0], data, kind));
    RegKeyRecord key;
    ASSERT_TRUE(ParseRegKeyRecord(data, key));
    EXPECT_EQ(key.keyPath, L"Software\\A=B");
    ASSERT_TRUE(SplitRecordLine(lines[1], data, kind));
    RegValueRecord value;
    ASSERT_TRUE(ParseRegValueRecord(data, value));
    EXPECT_EQ(value.valueName, L"N=1");
    EXPECT_EQ(value.value, L"x=y");
    ASSERT_TRUE(SplitRecordLine(lines[2], data, kind));
    PathRecord path;
    ASSERT_TRUE(ParsePathRecord(data, path));
    EXPECT_EQ(path.path, L"C:\\Desk=top\\a.lnk");
}
