/*
 * Exercises the product lookup against the real registry and file system: installed versions,
 * uninstall logs, database engine tokens, copied uninstaller files and started programs. The
 * registry tests write below HKEY_LOCAL_MACHINE, so they need a process with the right to do so.
 * HklmScratch holds each test's key under a unique name and clears it afterwards, and scratch
 * folders hold the files. Output texts are often preset to a marker, which shows whether a
 * function wrote to them. The RunProgram tests start a helper that records its arguments and
 * folder in a file.
 */
#include "config/InstalledProduct.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "config/ZylInstallNode.h"
#include "tests/support/TestSupport.h"

namespace {

// Ends in a backslash, so a product key can be appended directly.
constexpr wchar_t kUninstallRoot[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

using testsupport::UniqueSuffix;

// A key below HKEY_LOCAL_MACHINE written in one or both registry views and
// removed from both when the object goes.
class HklmScratch {
public:
    // Stores the path and creates nothing, so a test can start with the key absent and let the
    // tested code create it.
    explicit HklmScratch(const std::wstring& path) : path_(path) {}
    ~HklmScratch()
    {
        // The 32-bit and 64-bit views keep separate copies of this key, and the tested code may
        // have written to either.
        for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
            HKEY key = nullptr;
            if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path_.c_str(), 0, KEY_ALL_ACCESS | view, &key) == ERROR_SUCCESS) {
                // With no subkey name this empties the key but leaves the key itself, which
                // RegDeleteKeyExW then removes. The order matters, because RegDeleteKeyExW refuses
                // a key that still has subkeys.
                RegDeleteTreeW(key, nullptr);
                RegCloseKey(key);
                RegDeleteKeyExW(HKEY_LOCAL_MACHINE, path_.c_str(), view, 0);
            }
        }
    }
    // A copy would delete the keys in its destructor while the first object is still in use.
    HklmScratch(const HklmScratch&) = delete;
    HklmScratch& operator=(const HklmScratch&) = delete;

    const std::wstring& Path() const { return path_; }

    void SetText(REGSAM view, const std::wstring& sub, const std::wstring& name, const std::wstring& text,
                 DWORD type = REG_SZ) const
    {
        // An empty sub means the scratch key itself, as the Uninstall entry tests need; otherwise
        // the value goes into a subkey.
        const std::wstring full = sub.empty() ? path_ : path_ + L"\\" + sub;
        HKEY key = nullptr;
        // Creates the key when it is missing and opens it when it exists, so several values can be
        // set in turn. A failed ASSERT leaves this helper but not the calling test.
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, full.c_str(), 0, nullptr, 0,
                                                 KEY_ALL_ACCESS | view, nullptr, &key, nullptr));
        // The size is in bytes and includes the closing null, as the registry expects for text:
        // "1.0" is stored as 8 bytes.
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                                                static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))));
        RegCloseKey(key);
    }
    void SetDword(REGSAM view, const std::wstring& sub, const std::wstring& name, DWORD value) const
    {
        // Unlike in SetText, sub must not be empty here, since the backslash is added in any case.
        const std::wstring full = path_ + L"\\" + sub;
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, full.c_str(), 0, nullptr, 0,
                                                 KEY_ALL_ACCESS | view, nullptr, &key, nullptr));
        RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
        RegCloseKey(key);
    }
    std::wstring GetText(REGSAM view, const std::wstring& name) const
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path_.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) {
            // The same marker stands for a missing key and a missing value, and keeps both apart
            // from a value that is an empty text.
            return L"<missing>";
        }
        wchar_t buffer[1024] = {};
        // One character of the zeroed buffer is held back, so the text stays terminated. That
        // leaves room for 1022 characters and a null; a longer text, or a value that is not
        // REG_SZ, is reported as missing.
        DWORD size = sizeof buffer - sizeof(wchar_t);
        const LONG status = RegGetValueW(key, nullptr, name.c_str(), RRF_RT_REG_SZ, nullptr, buffer, &size);
        RegCloseKey(key);
        return status == ERROR_SUCCESS ? std::wstring(buffer) : std::wstring(L"<missing>");
    }

private:
    std::wstring path_;
};

// --- CompareInstalledVersion over both registry views ---

struct VersionCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must differ from case to case.
    const char* name;
    // Registry content: key index (0 = "A", 1 = "B") to "Version" text; a
    // text starting with "#" is written as a REG_DWORD instead.
    std::map<int, std::wstring> view32;
    std::map<int, std::wstring> view64;
    std::wstring packageVersion;
    // With this set, a single view is searched, the one chosen by isX64; without it the 32-bit
    // view comes first and then the 64-bit one.
    bool checkSingle;
    bool isX64;
    // The installed version against the package: -1 for older, 1 for the same, 2 for newer, and 0
    // when nothing could be compared.
    int expected;
    std::wstring expectedText; // "untouched" when the out text keeps its preset
};

class CompareInstalledVersionTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(CompareInstalledVersionTest, LooksInTheViewsInOrder)
{
    const VersionCase& c = GetParam();
    HklmScratch scratch(L"Software\\ZylTest-version-" + UniqueSuffix());
    const wchar_t* keyNames[] = {L"A", L"B"};
    for (const auto& [index, text] : c.view32) {
        scratch.SetText(KEY_WOW64_32KEY, keyNames[index], L"Version", text);
    }
    for (const auto& [index, text] : c.view64) {
        scratch.SetText(KEY_WOW64_64KEY, keyNames[index], L"Version", text);
    }

    ZylInstallNode node;
    node.Version = c.packageVersion;
    // The doubled semicolon leaves an empty part between the two keys, which the search has to
    // pass over.
    node.OldVerKey = scratch.Path() + L"\\A;;" + scratch.Path() + L"\\B";
    node.CheckSingleRegForOldVersion = c.checkSingle;
    node.IsX64 = c.isX64;
    // Preset so that "nothing found", which leaves the text alone, can be told from "found but not
    // readable", which empties it.
    std::wstring text = L"untouched";
    EXPECT_EQ(CompareInstalledVersion(node, text), c.expected);
    EXPECT_EQ(text, c.expectedText);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CompareInstalledVersionTest,
    ::testing::Values(
        VersionCase{"SecondKeyDecides", {{1, L"2.1.0.0"}}, {}, L"2.0.0.0", false, false, 2, L"2.1.0.0"},
        VersionCase{"View32WinsOverView64", {{0, L"1.0"}}, {{0, L"3.0"}}, L"2.0", false, false, -1, L"1.0"},
        VersionCase{"View64SearchedAfterView32", {}, {{0, L"2.0"}}, L"2.0", false, false, 1, L"2.0"},
        VersionCase{"SingleView64HidesView32", {{0, L"1.0"}}, {}, L"2.0", true, true, 0, L"untouched"},
        VersionCase{"SingleView32HidesView64", {}, {{0, L"1.0"}}, L"2.0", true, false, 0, L"untouched"},
        VersionCase{"SingleView64SeesItsOwn", {{0, L"9.0"}}, {{0, L"2.0"}}, L"2.0", true, true, 1, L"2.0"},
        VersionCase{"UnparsableGoesOnToNextView", {{0, L"1.x"}}, {{0, L"3.0"}}, L"2.0", false, false, 2, L"3.0"},
        VersionCase{"UnparsableAloneLeavesEmptyText", {{0, L"1.x"}}, {}, L"2.0", false, false, 0, L""},
        VersionCase{"UnparsablePackageVersion", {{0, L"1.0"}}, {}, L"2.x", false, false, 0, L"untouched"},
        VersionCase{"NothingInstalled", {}, {}, L"2.0", false, false, 0, L"untouched"}),
    [](const ::testing::TestParamInfo<VersionCase>& info) { return std::string(info.param.name); });

// The uninstaller's old-version value: the same keys and views, any text.
TEST(ReadVersionFromKeys, FirstKeyWithAVersionInEitherView)
{
    HklmScratch scratch(L"Software\\ZylTest-oldver-" + UniqueSuffix());
    const std::wstring keys = scratch.Path() + L"\\A;;" + scratch.Path() + L"\\B;" + scratch.Path() + L"\\C";
    // None of the keys exists yet, and the result is an empty text.
    EXPECT_EQ(ReadVersionFromKeys(keys), L"");
    // Each step from here adds a value that must win over the earlier ones: first the last key in
    // the 64-bit view, then B in the same view, then B in the 32-bit view.
    scratch.SetText(KEY_WOW64_64KEY, L"C", L"Version", L"3.0");
    EXPECT_EQ(ReadVersionFromKeys(keys), L"3.0");
    scratch.SetText(KEY_WOW64_64KEY, L"B", L"Version", L"not a version");
    // The text is handed back as it stands, with no check that it is a version, unlike in
    // CompareInstalledVersion.
    EXPECT_EQ(ReadVersionFromKeys(keys), L"not a version");
    scratch.SetText(KEY_WOW64_32KEY, L"B", L"Version", L"3.2");
    EXPECT_EQ(ReadVersionFromKeys(keys), L"3.2");
    scratch.SetText(KEY_WOW64_32KEY, L"A", L"Other", L"1.0");
    // A now exists and comes first in the list, but it has no Version value, so the search goes on
    // to B.
    EXPECT_EQ(ReadVersionFromKeys(keys), L"3.2");
    EXPECT_EQ(ReadVersionFromKeys(L""), L"");
}

// The node has a valid version but no keys to search, so the result is the same as for a product
// that is not installed.
TEST(CompareInstalledVersion, WithoutOldVerKeyFindsNothing)
{
    ZylInstallNode node;
    node.Version = L"1.0";
    std::wstring text = L"untouched";
    EXPECT_EQ(CompareInstalledVersion(node, text), 0);
    EXPECT_EQ(text, L"untouched");
}

TEST(CompareInstalledVersion, VersionOfAnotherTypeReadsAsEmptyText)
{
    HklmScratch scratch(L"Software\\ZylTest-version-" + UniqueSuffix());
    // The number 7 must not be read as the version "7". It gives an empty text that is still
    // compared, whereas the unreadable "1.x" in the table above gives 0.
    scratch.SetDword(KEY_WOW64_32KEY, L"A", L"Version", 7);
    ZylInstallNode node;
    node.Version = L"1.0";
    node.OldVerKey = scratch.Path() + L"\\A";
    std::wstring text = L"untouched";
    // An empty text is the version 0, older than any package.
    EXPECT_EQ(CompareInstalledVersion(node, text), -1);
    EXPECT_EQ(text, L"");
}

// --- GetUninstallLogPath: the Uninstall entry and the logs beside the uninstaller ---

struct LogCase {
    // Used as the test's name suffix. The three flags after it say which log files are created
    // beside the uninstaller.
    const char* name;
    bool isu;
    bool bak;
    bool xml;
    bool quoted;
    bool expected;
    const wchar_t* expectedExtension; // of the log path; null when it stays unset
};

class UninstallLogPathTest : public ::testing::TestWithParam<LogCase> {};

TEST_P(UninstallLogPathTest, FindsTheLogBesideTheUninstaller)
{
    const LogCase& c = GetParam();
    const std::wstring productKey = L"{ZylTest-" + UniqueSuffix() + L"}";
    HklmScratch entry(kUninstallRoot + productKey);
    testsupport::ScratchDir dir;
    // Holds blanks and parentheses on purpose: an unquoted UninstallString must not be cut at the
    // first blank.
    const std::wstring folder = dir / L"Program Files (x86)";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const std::wstring base = folder + L"\\" + productKey;
    // The program file has to exist for the lookup to succeed, but it is not run, so two bytes are
    // enough.
    testsupport::WriteBytes(base + L".exe", "MZ");
    if (c.isu) testsupport::WriteBytes(base + L".isu", "[a]\r\n");
    if (c.bak) testsupport::WriteBytes(base + L".bak", "[a]\r\n");
    if (c.xml) testsupport::WriteBytes(base + L".xml", "<ALL/>");
    entry.SetText(KEY_WOW64_32KEY, L"", L"UninstallString", c.quoted ? L"\"" + base + L".exe\"" : base + L".exe");
    entry.SetText(KEY_WOW64_32KEY, L"", L"InstallPath", L"D:\\Apps\\Product");

    std::wstring installPath = L"unset";
    std::wstring logPath = L"unset";
    EXPECT_EQ(GetUninstallLogPath(productKey, installPath, logPath), c.expected);
    // Holds for the NoLog case too: the install path is handed out even when the function returns
    // false.
    EXPECT_EQ(installPath, L"D:\\Apps\\Product");
    EXPECT_EQ(logPath, c.expectedExtension ? base + c.expectedExtension : std::wstring(L"unset"));
}

// The .isu log goes before the .xml one. A .bak alone also counts, yet the path returned names the
// .isu file, which does not exist at that moment. With no log at all the result is false and the
// path keeps its preset.
INSTANTIATE_TEST_SUITE_P(
    Table, UninstallLogPathTest,
    ::testing::Values(LogCase{"IsuQuoted", true, false, false, true, true, L".isu"},
                      LogCase{"IsuUnquoted", true, false, false, false, true, L".isu"},
                      LogCase{"OnlyBakGivesIsu", false, true, false, true, true, L".isu"},
                      LogCase{"IsuBeforeXml", true, false, true, true, true, L".isu"},
                      LogCase{"XmlAlone", false, false, true, true, true, L".xml"},
                      LogCase{"NoLog", false, false, false, true, false, nullptr}),
    [](const ::testing::TestParamInfo<LogCase>& info) { return std::string(info.param.name); });

TEST(GetUninstallLogPath, DeletedUninstallerFailsEvenWithALog)
{
    const std::wstring productKey = L"{ZylTest-" + UniqueSuffix() + L"}";
    HklmScratch entry(kUninstallRoot + productKey);
    testsupport::ScratchDir dir;
    const std::wstring base = dir / productKey;
    // The log is written but the program is not, so the entry points to an uninstaller that is
    // gone.
    testsupport::WriteBytes(base + L".isu", "[a]\r\n");
    entry.SetText(KEY_WOW64_32KEY, L"", L"UninstallString", L"\"" + base + L".exe\"");

    std::wstring installPath;
    std::wstring logPath;
    EXPECT_FALSE(GetUninstallLogPath(productKey, installPath, logPath));
    // The path is filled in although the call failed, so a caller has to go by the return value
    // and not by whether the path is empty.
    EXPECT_EQ(logPath, base + L".isu");
}

TEST(GetUninstallLogPath, FallsBackToThe64BitView)
{
    const std::wstring productKey = L"{ZylTest-" + UniqueSuffix() + L"}";
    HklmScratch entry(kUninstallRoot + productKey);
    testsupport::ScratchDir dir;
    const std::wstring base = dir / productKey;
    testsupport::WriteBytes(base + L".exe", "MZ");
    testsupport::WriteBytes(base + L".xml", "<ALL/>");
    // A 32-bit entry without "UninstallString" does not count.
    entry.SetText(KEY_WOW64_32KEY, L"", L"DisplayName", L"Product");
    // The program and the install path must both come from this view once the 32-bit entry has
    // been passed over.
    entry.SetText(KEY_WOW64_64KEY, L"", L"UninstallString", L"\"" + base + L".exe\"");
    entry.SetText(KEY_WOW64_64KEY, L"", L"InstallPath", L"C:\\Product64");

    std::wstring installPath;
    std::wstring logPath;
    EXPECT_TRUE(GetUninstallLogPath(productKey, installPath, logPath));
    EXPECT_EQ(installPath, L"C:\\Product64");
    EXPECT_EQ(logPath, base + L".xml");
}

// With no entry in either view both outputs keep what the caller put there, so a caller may preset
// its own defaults.
TEST(GetUninstallLogPath, WithoutAnEntryLeavesTheOutputs)
{
    std::wstring installPath = L"keep";
    std::wstring logPath = L"keep";
    EXPECT_FALSE(GetUninstallLogPath(L"{ZylTest-absent-" + UniqueSuffix() + L"}", installPath, logPath));
    EXPECT_EQ(installPath, L"keep");
    EXPECT_EQ(logPath, L"keep");
}

// A quoted text ends at its closing quote, which drops parameters such as /quiet. An unquoted one
// loses its outer blanks but keeps those within the path, as in "Program Files (x86)". Quoting a
// path and reading it back must give the same path.
TEST(UninstallString, QuotedAndUnquotedFormsNameTheSameProgram)
{
    const std::wstring program = L"C:\\Program Files (x86)\\Velmsoft Installation Information\\{G}\\{G}.exe";
    EXPECT_EQ(QuoteUninstallString(program), L"\"" + program + L"\"");
    EXPECT_EQ(GetUninstallProgramPath(QuoteUninstallString(program)), program);
    EXPECT_EQ(GetUninstallProgramPath(program), program);
    EXPECT_EQ(GetUninstallProgramPath(L"\"" + program + L"\" /quiet"), program);
    EXPECT_EQ(GetUninstallProgramPath(L"  " + program + L" "), program);
    EXPECT_EQ(GetUninstallProgramPath(L""), L"");
}

// --- "DBEngine" tokens ---

TEST(DBEngineRecord, TokensAreWholeBracketedNames)
{
    const std::wstring productKey = L"{ZylTest-" + UniqueSuffix() + L"}";
    HklmScratch entry(kUninstallRoot + productKey);
    // Recorded engines stand one after the other in a single text value, each within its own
    // brackets.
    entry.SetText(KEY_WOW64_32KEY, L"", L"DBEngine", L"[MDAC27][VB6RTL]");

    EXPECT_TRUE(IsDBEngineRecorded(L"VB6RTL", productKey));
    EXPECT_TRUE(IsDBEngineRecorded(L"MDAC27", productKey));
    // "VB6" is the start of "[VB6RTL]" but not a whole token, and in the next line the case
    // differs; neither may match.
    EXPECT_FALSE(IsDBEngineRecorded(L"VB6", productKey));
    EXPECT_FALSE(IsDBEngineRecorded(L"vb6rtl", productKey));

    // A new token goes to the end and the earlier ones stay. Adding VB6RTL afterwards changes
    // nothing, so repeated installs do not make the value grow.
    AddDBEngineRecord(L"MSDE2000", productKey);
    EXPECT_EQ(entry.GetText(KEY_WOW64_32KEY, L"DBEngine"), L"[MDAC27][VB6RTL][MSDE2000]");
    AddDBEngineRecord(L"VB6RTL", productKey);
    EXPECT_EQ(entry.GetText(KEY_WOW64_32KEY, L"DBEngine"), L"[MDAC27][VB6RTL][MSDE2000]");
    EXPECT_TRUE(IsDBEngineRecorded(L"MSDE2000", productKey));
}

TEST(DBEngineRecord, FirstRecordCreatesTheEntryInThe32BitView)
{
    const std::wstring productKey = L"{ZylTest-" + UniqueSuffix() + L"}";
    // Nothing is written through this object; it is here to remove the entry that
    // AddDBEngineRecord creates.
    HklmScratch entry(kUninstallRoot + productKey);
    EXPECT_FALSE(IsDBEngineRecorded(L"MDAC27", productKey));

    AddDBEngineRecord(L"MDAC27", productKey);
    EXPECT_EQ(entry.GetText(KEY_WOW64_32KEY, L"DBEngine"), L"[MDAC27]");
    // The record belongs in one view only, so the 64-bit side must stay without it.
    EXPECT_EQ(entry.GetText(KEY_WOW64_64KEY, L"DBEngine"), L"<missing>");
    EXPECT_TRUE(IsDBEngineRecorded(L"MDAC27", productKey));
}

// --- CopyUninstallerFiles ---

TEST(CopyUninstallerFiles, CopiesOnlyFilesNamedUninstall)
{
    testsupport::ScratchDir source;
    testsupport::ScratchDir target;
    testsupport::WriteBytes(source / L"Uninstall.lng", "strings");
    // The base name is compared with its case, so this file is left out although Windows itself
    // would treat both spellings alike.
    testsupport::WriteBytes(source / L"uninstall.ini", "lower case");
    testsupport::WriteBytes(source / L"Uninstaller.lng", "other name");
    // A folder whose name fits the pattern, to show that folders are not copied.
    ASSERT_TRUE(CreateDirectoryW((source / L"Uninstall.dir").c_str(), nullptr));

    CopyUninstallerFiles(source.Path(), L"{P}", target.Path());

    // The copy takes the product key as its base name and keeps the extension: Uninstall.lng
    // becomes {P}.lng.
    EXPECT_EQ(testsupport::ReadBytes(target / L"{P}.lng"), "strings");
    EXPECT_FALSE(testsupport::Exists(target / L"{P}.ini"));
    EXPECT_FALSE(testsupport::Exists(target / L"{P}.dir"));
}

TEST(CopyUninstallerFiles, NeverReplacesTheProductsLogs)
{
    testsupport::ScratchDir source;
    testsupport::ScratchDir target;
    // The upper-case .BAK makes sure the extension is compared without regard to case, because on
    // Windows a file with that name would replace {P}.bak.
    for (const wchar_t* extension : {L".isu", L".BAK", L".xml"}) {
        testsupport::WriteBytes(source / (std::wstring(L"Uninstall") + extension), "stray");
        testsupport::WriteBytes(target / (std::wstring(L"{P}") + extension), "installed components");
    }
    // An ordinary file goes along, so the test cannot pass merely because nothing was copied.
    testsupport::WriteBytes(source / L"Uninstall.lng", "strings");

    CopyUninstallerFiles(source.Path(), L"{P}", target.Path());

    for (const wchar_t* extension : {L".isu", L".BAK", L".xml"})
        EXPECT_EQ(testsupport::ReadBytes(target / (std::wstring(L"{P}") + extension)), "installed components");
    EXPECT_EQ(testsupport::ReadBytes(target / L"{P}.lng"), "strings");
}

// --- RunProgram with the recording helper ---

std::wstring RecordArgsProgram()
{
    // The helper is expected in the folder of the test program, which is also the working folder
    // checked further down.
    return testsupport::ProgramDir() + L"\\RecordArgs.exe";
}

// Read before and after a run to show that RunProgram leaves the caller's current folder as it
// was.
std::wstring CurrentFolder()
{
    wchar_t buffer[MAX_PATH * 2] = {};
    GetCurrentDirectoryW(MAX_PATH * 2, buffer);
    return buffer;
}

// Splits the helper's "name=value" lines into a map. The first "=" ends the name, so "arg1=a=b"
// gives arg1 the value "a=b"; lines without one are skipped, and a repeated name keeps its last
// value.
std::map<std::string, std::string> ReadRecord(const std::wstring& path)
{
    std::map<std::string, std::string> fields;
    const std::string bytes = testsupport::ReadBytes(path);
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        // The last line may lack a newline and then runs to the end of the text.
        if (end == std::string::npos) end = bytes.size();
        const std::string line = bytes.substr(start, end - start);
        const std::size_t eq = line.find('=');
        if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
        start = end + 1;
    }
    return fields;
}

std::string Narrow(const std::wstring& text)
{
    // Cuts each wide character down to a char, which is right for ASCII only, so the test folders
    // need plain ASCII paths.
    return std::string(text.begin(), text.end());
}

TEST(RunProgram, WaitsAndAppendsSilentInTheProgramsFolder)
{
    ASSERT_TRUE(testsupport::Exists(RecordArgsProgram())) << "build the RecordArgs helper program";
    testsupport::ScratchDir dir;
    const std::wstring record = dir / L"record.txt";
    const std::wstring before = CurrentFolder();

    // The record path is quoted because it may hold blanks. The helper counts its own name, the
    // path, the 0 and the added /silent, which makes argc 4.
    RunProgram(RecordArgsProgram(), L"\"" + record + L"\" 0", false, true, true);

    // No polling is needed here, as the call returns after the program has ended.
    ASSERT_TRUE(testsupport::Exists(record));
    auto fields = ReadRecord(record);
    EXPECT_EQ(fields["argc"], "4");
    EXPECT_EQ(fields["arg1"], Narrow(record));
    EXPECT_EQ(fields["arg3"], "/silent");
    EXPECT_EQ(fields["cwd"], Narrow(testsupport::ProgramDir()));
    EXPECT_EQ(CurrentFolder(), before);
}

TEST(RunProgram, InteractiveRunPassesTheParametersAsTheyAre)
{
    ASSERT_TRUE(testsupport::Exists(RecordArgsProgram())) << "build the RecordArgs helper program";
    testsupport::ScratchDir dir;
    const std::wstring record = dir / L"record.txt";

    RunProgram(RecordArgsProgram(), L"\"" + record + L"\" 0 a", true, true, false);

    auto fields = ReadRecord(record);
    // The four are the program, the path, 0 and a; an added /silent would have made five.
    EXPECT_EQ(fields["argc"], "4");
    EXPECT_EQ(fields["arg3"], "a");
}

TEST(RunProgram, WithoutWaitStartsThroughTheShell)
{
    ASSERT_TRUE(testsupport::Exists(RecordArgsProgram())) << "build the RecordArgs helper program";
    testsupport::ScratchDir dir;
    const std::wstring record = dir / L"record.txt";
    const std::wstring before = CurrentFolder();

    RunProgram(RecordArgsProgram(), L"\"" + record + L"\" 0", false, false, true);
    EXPECT_EQ(CurrentFolder(), before);

    std::map<std::string, std::string> fields;
    // The call returned without waiting, so the record is polled every 50 ms, 200 times at most,
    // or about 10 seconds. Looking up a name that is absent from the map gives an empty text,
    // which keeps the loop going until argc has been read.
    for (int i = 0; i < 200 && fields["argc"].empty(); ++i) {
        Sleep(50);
        if (testsupport::Exists(record)) fields = ReadRecord(record);
    }
    EXPECT_EQ(fields["argc"], "4");
    EXPECT_EQ(fields["arg3"], "/silent");
    Sleep(200); // let the helper end before its folder goes
}

TEST(RunProgram, MissingFileOrFolderStartsNothing)
{
    testsupport::ScratchDir dir;
    const std::wstring before = CurrentFolder();
    // An absent file, a folder and an empty path in turn: each call has to return quietly, and
    // none may leave the current folder changed.
    RunProgram(dir / L"absent.exe", L"x", false, true, false);
    RunProgram(dir.Path(), L"x", false, true, false);
    RunProgram(L"", L"x", false, true, false);
    EXPECT_EQ(CurrentFolder(), before);
}

} // namespace
