// Shortcuts, INI writes and machine environment entries.
#include "tests/engine/ComponentInstallerFixture.h"

#include "common/ConfigKeys.h"
#include "common/FileHelpers.h"
#include "common/PathHelpers.h"
#include "common/RestoreCurrentDirectory.h"
#include "common/SystemHelpers.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/ShellLinkReader.h"

#include <objbase.h>

using namespace componenttest;
using testsupport::Exists;
using testsupport::ReadBytes;

namespace {

// Installs generated package descriptions through the real installer and compares the files, links
// and environment values it leaves with the lines in its uninstall log. The tests build a record,
// list item IDs in one of its Include lists, put matching XML into the cache with LoadPackage and
// then call Install, which needs both the IDs and the cached package. Results come back along
// several paths: the disk or registry, Records for the logged lines, the fixture's shortcuts
// vector for links left to the caller, and the fake controller for message boxes. F separates the
// fields inside a logged record.
const wchar_t F = L'\x01';

// The texts go into the XML unescaped, so a caller must not pass "&" or "<"; quotes are fine in
// element text. With uninstall "1" the link is expected in the log as an LNK record, with "0" it
// is created but not recorded.
std::wstring ShortCut(const std::wstring& id, const std::wstring& linkPath, const std::wstring& caption,
                      const std::wstring& params, const std::wstring& uninstall = L"1")
{
    return L"<ShortCut ID=\"" + id + L"\"><TargetFile>%APPPATH%\\tools.exe</TargetFile><Caption>" + caption +
           L"</Caption><LinkPath>" + linkPath + L"</LinkPath><Params>" + params + L"</Params><StartIn>%APPPATH%" +
           L"</StartIn><Uninstall>" + uninstall + L"</Uninstall></ShortCut>";
}

class Shortcuts : public ComponentInstallerTest {
protected:
    void SetUp() override
    {
        ComponentInstallerTest::SetUp();
        // Shell links are COM objects, so this thread needs COM before the installer writes a link
        // or the test reads one back.
        CoInitialize(nullptr);
    }
    void TearDown() override
    {
        // The group lies in the machine's start menu, outside the scratch folder, so the scratch
        // cleanup does not reach it.
        RemoveEmptyDirectoryChain(startMenuGroup);
        CoUninitialize();
        ComponentInstallerTest::TearDown();
    }
    // Full path of the start menu group, filled in by the test once it knows the group's name.
    std::wstring startMenuGroup;
};

} // namespace

TEST_F(Shortcuts, FolderDesktopAndParametersTable)
{
    ComponentRecord record = MakeRecord();
    // The unique suffix keeps the group apart from real start menu groups and from other runs.
    record.ProjectGroup = L"ZylTest-" + machine.suffix;
    startMenuGroup = RemoveBackslash(GetShellFolderPath(CSIDL_COMMON_PROGRAMS, false)) + L"\\" + record.ProjectGroup;
    const std::wstring menu = dir / L"Menu";
    const std::wstring templateParams = ConfigKeys::TemplateParams;
    // params is the text in the package and arguments what the finished link must carry. deferred
    // marks links that Install must hand back in shortcuts instead of creating.
    struct Row {
        std::wstring id;
        std::wstring linkPath;
        std::wstring caption;
        std::wstring params;
        std::wstring link;
        bool deferred;
        std::wstring arguments;
    };
    // S2 shows that params "0" means no arguments, and S3 that the template text is dropped as
    // well. S3 and S4 are deferred for their folder: "DeskTop" counts in mixed case and above a
    // subfolder, and so does the Chinese word for desktop. S5 has no link path and falls back to
    // the project's start menu group.
    const Row rows[] = {
        {L"S1", menu, L"App", L"-x \"a b\"", menu + L"\\App.lnk", false, L"-x \"a b\""},
        // Only the folder makes a desktop shortcut.
        {L"S2", menu, L"Desktop Cleaner", L"0", menu + L"\\Desktop Cleaner.lnk", false, L""},
        {L"S3", dir / L"DeskTop\\Sub", L"App", templateParams, dir / L"DeskTop\\Sub\\App.lnk", true, L""},
        {L"S4", dir / L"\u684c\u9762", L"App", L"-y", dir / L"\u684c\u9762\\App.lnk", true, L"-y"},
        {L"S5", L"", L"App", L"", startMenuGroup + L"\\App.lnk", false, L""},
    };
    std::wstring items;
    // IDs and XML elements are added in the same order, because the records and deferred links are
    // compared by position below.
    for (const Row& row : rows) {
        record.IncludeShortCut.push_back(row.id);
        items += ShortCut(row.id, row.linkPath, row.caption, row.params);
    }
    // S6 stays out of rows because it must be created without being recorded; the exact comparison
    // of LNK records would fail if it were logged.
    items += ShortCut(L"S6", menu, L"Kept", L"", L"0");
    record.IncludeShortCut.push_back(L"S6");
    LoadPackage(record, L"<ShortCuts>" + items + L"</ShortCuts>");
    ASSERT_TRUE(Install(record));

    const std::wstring app = dir / L"App";
    std::vector<std::wstring> recorded;
    std::vector<ExtraShortcut> deferred;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.link);
        // Deferred links are expected in the log too, although their files do not exist yet when
        // Install returns.
        recorded.push_back(row.link);
        if (row.deferred) {
            // The icon is expected empty because the ShortCut elements name none.
            deferred.push_back({app + L"\\tools.exe", row.link, L"", row.arguments, app});
            EXPECT_FALSE(Exists(row.link));
            continue;
        }
        LinkFields fields;
        ASSERT_TRUE(ReadLink(row.link, fields));
        EXPECT_EQ(fields.target, app + L"\\tools.exe");
        EXPECT_EQ(fields.arguments, row.arguments);
        EXPECT_EQ(fields.workingDir, app);
    }
    EXPECT_TRUE(Exists(menu + L"\\Kept.lnk"));
    EXPECT_EQ(Records(record, L"LNK"), recorded);
    // Equal sizes are asserted first, since the loop indexes both vectors.
    ASSERT_EQ(shortcuts.size(), deferred.size());
    for (std::size_t i = 0; i < deferred.size(); ++i) {
        EXPECT_EQ(shortcuts[i].target, deferred[i].target);
        EXPECT_EQ(shortcuts[i].linkPath, deferred[i].linkPath);
        EXPECT_EQ(shortcuts[i].iconFile, deferred[i].iconFile);
        EXPECT_EQ(shortcuts[i].arguments, deferred[i].arguments);
        EXPECT_EQ(shortcuts[i].workingDir, deferred[i].workingDir);
    }
    // The link has to go before TearDown, which removes the group folder only when it is empty.
    DeleteFileW((startMenuGroup + L"\\App.lnk").c_str());
}

namespace {

// Period "1" writes the value during installation, while "0" leaves the file alone and just
// records the item. The last element becomes the final field of the record.
std::wstring WriteIni(const std::wstring& id, const std::wstring& file, const std::wstring& section,
                      const std::wstring& ident, const std::wstring& value, const std::wstring& period)
{
    return L"<WriteINI ID=\"" + id + L"\"><IniFileName>" + file + L"</IniFileName><Section>" + section +
           L"</Section><Ident>" + ident + L"</Ident><Value>" + value + L"</Value><WritePeriod>" + period +
           L"</WritePeriod><DeleteWhenUninstall>1</DeleteWhenUninstall></WriteINI>";
}

} // namespace

TEST_F(ComponentInstallerTest, IniWritesTable)
{
    const std::wstring cfg = dir / L"cfg";
    CreateDirectoryTree(cfg);
    WriteBytes(cfg + L"\\a.ini", "[Old]\r\nx=1\r\n");
    WriteBytes(cfg + L"\\b.ini", "[B]\r\nkeep=1\r\n");
    WriteBytes(cfg + L"\\c.cfg", "the user's settings");
    ComponentRecord record = MakeRecord();
    record.IncludeWriteINI = {L"I1", L"I2", L"I3", L"I4", L"I5", L"I6"};
    CapturedLog captured(dir / L"log.txt");
    LoadPackage(record, L"<WriteINIs>" + WriteIni(L"I1", cfg + L"\\a.ini", L"Main", L"First", L"1", L"1") +
                            WriteIni(L"I2", cfg + L"\\a.ini", L"Main", L"Second", L"x=2", L"1") +
                            WriteIni(L"I3", cfg + L"\\b.ini", L"B", L"later", L"0", L"0") +
                            WriteIni(L"I4", cfg + L"\\c.cfg", L"C", L"k", L"v", L"1") +
                            WriteIni(L"I5", L"loose.ini", L"L", L"k", L"v", L"1") +
                            WriteIni(L"I6", dir / L"new\\deep\\d.ini", L"D", L"k", L"%PROJECTNAME%", L"1") +
                            L"</WriteINIs>");
    RestoreCurrentDirectory restore;
    SetCurrentDirectoryW(dir.Path().c_str());
    ASSERT_TRUE(Install(record));

    // Both values of this run, beside everything the file held before.
    EXPECT_EQ(ReadBytes(cfg + L"\\a.ini"), "[Old]\r\nx=1\r\n[Main]\r\nFirst=1\r\nSecond=x=2\r\n");
    EXPECT_FALSE(Exists(cfg + L"\\a.bak"));
    EXPECT_EQ(ReadBytes(cfg + L"\\b.ini"), "[B]\r\nkeep=1\r\n");
    EXPECT_EQ(ReadBytes(cfg + L"\\c.cfg"), "the user's settings");
    EXPECT_EQ(ReadBytes(dir / L"new\\deep\\d.ini"), "[D]\r\nk=Maker Tools\r\n");
    EXPECT_FALSE(Exists(dir / L"loose.ini"));
    EXPECT_NE(captured.Text().find(L"INI item without folder skipped: loose.ini"), std::wstring::npos);
    // The last field tells what the write made: 3 the file, 2 the
    // section, 1 the key, 0 nothing (a later write, or no INI file).
    const auto tail = [](const wchar_t* made) { return std::wstring(1, F) + L"1" + F + made; };
    EXPECT_EQ(Records(record, L"WriteINIs"),
              (std::vector<std::wstring>{
                  cfg + L"\\a.ini" + F + L"Main" + F + L"First" + F + L"1" + F + L"1" + tail(L"2"),
                  cfg + L"\\a.ini" + F + L"Main" + F + L"Second" + F + L"x=2" + F + L"1" + tail(L"1"),
                  cfg + L"\\b.ini" + F + L"B" + F + L"later" + F + L"0" + F + L"0" + tail(L"1"),
                  cfg + L"\\c.cfg" + F + L"C" + F + L"k" + F + L"v" + F + L"1" + tail(L"0"),
                  dir / L"new\\deep\\d.ini" + F + L"D" + F + L"k" + F + L"Maker Tools" + F + L"1" + tail(L"3")}));
}

TEST_F(ComponentInstallerTest, TwoIniWritesToOneIsuFileBothLandInTheFileItself)
{
    // An ".isu" object saves to its twin every second time.
    ComponentRecord record = MakeRecord();
    record.IncludeWriteINI = {L"I1", L"I2"};
    LoadPackage(record, L"<WriteINIs>" + WriteIni(L"I1", dir / L"s.isu", L"S", L"First", L"1", L"1") +
                            WriteIni(L"I2", dir / L"s.isu", L"S", L"Second", L"2", L"1") + L"</WriteINIs>");
    ASSERT_TRUE(Install(record));
    EXPECT_EQ(ReadBytes(dir / L"s.isu"), "[S]\r\nFirst=1\r\nSecond=2\r\n");
    EXPECT_FALSE(Exists(dir / L"s.bak")) << "no twin beside a file that is not one of our logs";
}

TEST_F(ComponentInstallerTest, AnIniFolderThatCannotBeMadeEndsTheStep)
{
    // A plain file stands where a folder is needed, so blocker.txt\x cannot be created.
    WriteBytes(dir / L"blocker.txt", "a file");
    ComponentRecord record = MakeRecord();
    record.IncludeWriteINI = {L"I1", L"I2"};
    LoadPackage(record, L"<WriteINIs>" + WriteIni(L"I1", dir / L"blocker.txt\\x\\a.ini", L"A", L"k", L"v", L"1") +
                            WriteIni(L"I2", dir / L"ok\\b.ini", L"B", L"k", L"v", L"1") + L"</WriteINIs>");
    // The failure ends the INI step but not the installation, so Install still returns true. I2
    // has a usable folder, yet it must be neither written nor recorded because it follows the
    // failing item.
    ASSERT_TRUE(Install(record));
    ASSERT_EQ(BoxKinds(), std::vector<std::wstring>{L"info 14"});
    EXPECT_EQ(controller.boxes[0].args, std::vector<std::wstring>{dir / L"blocker.txt\\x\\"});
    EXPECT_TRUE(Records(record, L"WriteINIs").empty());
    EXPECT_FALSE(Exists(dir / L"ok\\b.ini"));
}

TEST_F(ComponentInstallerTest, EnvironmentTable)
{
    const std::wstring variable = machine.Variable();
    ZylRegKey environment(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS);
    ASSERT_TRUE(environment.Open(SharedConstants::EnvironmentKeyPath));
    // An expandable string with an unexpanded %SystemRoot% shows whether the installer keeps both
    // the value's type and its raw text.
    ASSERT_EQ(environment.SetExpandString(variable, L"C:\\Pre;%SystemRoot%\\x"), ERROR_SUCCESS);
    const std::wstring longValue = L"C:\\" + std::wstring(600, L'l');
    ComponentRecord record = MakeRecord();
    record.IncludeSystemEnvironment = {L"V1", L"V2", L"V3", L"V4"};
    // deleteFlag is a whole element, not a value. Leaving it empty omits the element, which counts
    // as "1": V1 and V4 are recorded that way.
    auto item = [&](const std::wstring& id, const std::wstring& value, const std::wstring& deleteFlag) {
        return L"<SystemEnvironment ID=\"" + id + L"\"><SysEnvVarName>" + variable + L"</SysEnvVarName>" +
               L"<SysEnvVarValue>" + value + L"</SysEnvVarValue>" + deleteFlag + L"</SystemEnvironment>";
    };
    LoadPackage(record, L"<SystemEnvironments>" + item(L"V1", L"%APPPATH%\\bin", L"") +
                            item(L"V2", L"c:\\PRE", L"") +
                            item(L"V3", L"C:\\Kept", L"<DeleteWhenUninstall>0</DeleteWhenUninstall>") +
                            item(L"V4", longValue, L"") + L"</SystemEnvironments>");
    ASSERT_TRUE(Install(record));

    const std::wstring bin = dir / L"App\\bin";
    int kind = 0;
    // New elements go to the front, so the last item comes first. From C:\Pre;... V1 gives
    // bin;C:\Pre;..., V2 adds nothing because c:\PRE matches C:\Pre regardless of case, V3 puts
    // C:\Kept in front, and V4 puts its 603 characters before that.
    EXPECT_EQ(GetSystemEnvironmentValue(variable, kind),
              longValue + L";C:\\Kept;" + bin + L";C:\\Pre;%SystemRoot%\\x");
    EXPECT_EQ(kind, RegValueExpandString);
    // The element the user had is recorded as one to keep.
    EXPECT_EQ(Records(record, L"SystemEnvironment"),
              (std::vector<std::wstring>{variable + F + bin + F + L"1", variable + F + L"c:\\PRE" + F + L"0",
                                         variable + F + L"C:\\Kept" + F + L"0", variable + F + longValue + F + L"1"}));
}
