#pragma once
// The round trip of one component: the component installer makes the
// change and records it, a proxy undoes it, and the machine is compared
// with its state before: both registry views of scratch keys, the
// associations, the shared-DLL counts, the machine environment variable
// (text and type), the InstallGUID value, the product's Uninstall entry and
// the scratch folder tree. Each row names what may stay (a user's file, a
// foreign value, an INI value written at removal) and takes it away before
// the comparison.
//
// The table runs once per leg: a leg makes the proxy, so the uninstaller's
// variant passes the same rows (INSTANTIATE_TEST_SUITE_P with its own legs).
#include "tests/engine/ComponentInstallerFixture.h"
#include "tests/engine/UndoTestSupport.h"

#include "common/FileHelpers.h"
#include "common/PathHelpers.h"
#include "common/SystemHelpers.h"
#include "config/ZylUninstallLog.h"
#include "engine/UninstallRecords.h"
#include "engine/ZylUnInstallProxy.h"
#include "tests/support/CapturedLog.h"

#include <boost/algorithm/string/replace.hpp>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace roundtrip {

using componenttest::ComponentInstallerTest;
using testsupport::Exists;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

// Declared ahead because the callbacks in Row take a RoundTrip, while RoundTrip needs the complete
// Row for its parameter type.
class RoundTrip;

// The table fills the leading members by position, so their order matters. A callback that is left
// out or given as nullptr stays empty, and Run() skips it. The members after residue are set by
// name on a local Row.
struct Row {
    // Becomes part of the gtest name: it must be unique in the table and hold only letters, digits
    // and underscores.
    const char* name;
    // Package items; {S} the scratch folder, {A} the install folder,
    // {U} the machine scratch's suffix, {V} its environment variable,
    // {P} the AppendArgs helper, {T} its trace file.
    std::wstring items;
    // Selects by ID which of the items the record installs, and may set other flags of the record.
    // It runs before the package is loaded.
    std::function<void(ComponentRecord&)> include;
    // The machine before the installation (after the snapshot is not yet taken).
    std::function<void(RoundTrip&)> prepare;
    // What happens between installing and removing.
    std::function<void(RoundTrip&)> later;
    // Checks what must stay after the removal and takes it away.
    std::function<void(RoundTrip&)> residue;
    // The installation changes the compared state (false: it finds it done).
    bool changes = true;
    // Applied to both halves of the trip, the installation and the removal.
    bool silent = false;
    // Answers to the removal's questions, first to last.
    std::vector<int> answers;
};

// Makes the proxy of one leg.
struct Leg {
    // Goes in front of the row's name in the gtest name, so the same character rules hold.
    const char* name;
    // Called once per test, after the installation; the caller owns the proxy it returns.
    std::function<std::unique_ptr<ZylUnInstallProxy>(const UninstallParam&)> make;
};

// Shown by gtest instead of the objects' bytes.
inline void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.name;
}
inline void PrintTo(const Leg& leg, std::ostream* os)
{
    *os << leg.name;
}

// Puts the leg first, for example "Installer_Registry32", so that a gtest filter such as
// "*Installer_*" picks a whole leg.
inline std::string RowName(const ::testing::TestParamInfo<std::tuple<Row, Leg>>& info)
{
    return std::string(std::get<1>(info.param).name) + "_" + std::get<0>(info.param).name;
}

class RoundTrip : public ComponentInstallerTest, public ::testing::WithParamInterface<std::tuple<Row, Leg>> {
public:
    const componenttest::MachineScratch& Machine() const { return machine; }
    // Only names the folder; the installation or a row's prepare step creates it.
    std::wstring App() const { return dir / L"App"; }
    std::wstring Trace() const { return dir / L"trace.txt"; }
    std::wstring Program() const { return testsupport::ProgramDir() + L"\\AppendArgs.exe"; }

    // With the scratch folder C:\t, "{A}\bin" becomes "C:\t\App\bin". The replacements run one
    // after another over the same text, so an inserted value must not itself contain a placeholder
    // that is handled later.
    std::wstring Fill(std::wstring text) const
    {
        boost::algorithm::replace_all(text, L"{S}", dir.Path());
        boost::algorithm::replace_all(text, L"{A}", App());
        boost::algorithm::replace_all(text, L"{U}", machine.suffix);
        boost::algorithm::replace_all(text, L"{V}", machine.Variable());
        boost::algorithm::replace_all(text, L"{P}", Program());
        boost::algorithm::replace_all(text, L"{T}", Trace());
        return text;
    }

    // The uninstall log the installation wrote, known once it has run.
    const std::wstring& LogPath() const { return logPath; }
    // The daily log from the moment a row starts it until the test ends.
    CapturedLog& CaptureDailyLog()
    {
        dailyLog = std::make_unique<CapturedLog>(dir / L"daily.log");
        return *dailyLog;
    }
    CapturedLog* DailyLog() { return dailyLog.get(); }

    // Writes the registry value directly, so a row can choose between REG_SZ and REG_EXPAND_SZ. A
    // failed ASSERT leaves just this function; the calling lambda goes on.
    void SetVariable(DWORD type, const std::wstring& text) const
    {
        ZylRegKey reg(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS);
        ASSERT_TRUE(reg.Open(SharedConstants::EnvironmentKeyPath, false));
        ASSERT_EQ(ERROR_SUCCESS, type == REG_EXPAND_SZ ? reg.SetExpandString(machine.Variable(), text)
                                                       : reg.SetString(machine.Variable(), text));
    }

    // Asserts the file's bytes, then deletes it.
    void TakeFile(const std::wstring& path, const std::string& bytes) const
    {
        // A missing file is compared as the text "<missing>", so the failure names the path and
        // shows what was expected.
        EXPECT_EQ(bytes, Exists(path) ? ReadBytes(path) : std::string("<missing>")) << WideToUtf8(path);
        // Deleted even when the bytes differ, so that the final comparison does not report the
        // same file a second time.
        DeleteFileW(path.c_str());
    }

    std::wstring Snapshot() const
    {
        using undotest::DumpTree;
        std::wstring text;
        for (REGSAM view : {undotest::View32, undotest::View64}) {
            const std::wstring v = view == undotest::View32 ? L"32" : L"64";
            text += L"[HKLM" + v + L"]\n" + DumpTree(HKEY_LOCAL_MACHINE, view, machine.KeyPath());
            text += L"[HKCR" + v + L" extension]\n" + DumpTree(HKEY_CLASSES_ROOT, view, machine.Extension());
            text += L"[HKCR" + v + L" type]\n" + DumpTree(HKEY_CLASSES_ROOT, view, machine.ProgId());
        }
        text += L"[HKCU]\n" + DumpTree(HKEY_CURRENT_USER, 0, machine.KeyPath());
        text += L"[Uninstall entry]\n" + DumpTree(HKEY_LOCAL_MACHINE, undotest::View32, machine.UninstallEntry());
        text += L"[SharedDLLs]\n";
        ZylRegKey dlls(HKEY_LOCAL_MACHINE, KEY_READ | KEY_WOW64_32KEY);
        if (dlls.OpenForRead(componenttest::SharedDllsKey)) {
            for (const std::wstring& name : dlls.GetValueNames()) {
                if (name.compare(0, dir.Path().size(), dir.Path()) == 0) {
                    text += name + L"=" + std::to_wstring(dlls.GetDword(name)) + L"\n";
                }
            }
        }
        int kind = 0;
        const std::wstring value = GetSystemEnvironmentValue(machine.Variable(), kind);
        text += L"[Environment]\n" + std::to_wstring(kind) + L":" + value + L"\n";
        // The InstallGUID key is every product's and stays when a product
        // goes (on a fresh machine the first installation makes it): only
        // the component's own value counts.
        std::wstring guid = undotest::GetString(HKEY_LOCAL_MACHINE, undotest::View32,
                                                SharedConstants::InstallGuidKeyPath, machine.ComponentGuid());
        text += L"[InstallGUID]\n" + (guid == L"<no key>" ? std::wstring(L"<no value>") : guid);
        text += L"\n[Files]\n";
        std::vector<std::wstring> files;
        FindFilesRecursive(dir.Path(), files, L"*.*");
        for (const std::wstring& folder : ListDirectoryTree(dir.Path())) {
            text += folder.substr(dir.Path().size()) + L"\\\n";
        }
        for (const std::wstring& file : files) {
            // The package, the helper's trace and the daily log are the test's own.
            if (file.find(dir / L"pkg") == 0 || file == Trace() || file == dir / L"daily.log") {
                continue;
            }
            text += file.substr(dir.Path().size()) + L"=" + Utf8ToWide(ReadBytes(file)) + L"\n";
        }
        return text;
    }

protected:
    std::wstring logPath;
    std::unique_ptr<CapturedLog> dailyLog;

    void Run()
    {
        const Row& row = std::get<0>(GetParam());
        const Leg& leg = std::get<1>(GetParam());
        ComponentRecord record = MakeRecord();
        record.GUID = machine.ComponentGuid();
        if (row.include) {
            row.include(record);
        }
        LoadPackage(record, Fill(row.items));
        if (row.prepare) {
            row.prepare(*this);
        }
        const std::wstring before = Snapshot();

        ZylInstallCmdParse::Instance()->silent = row.silent;
        ASSERT_TRUE(Install(record));
        const std::wstring installed = Snapshot();
        if (row.changes) {
            EXPECT_NE(before, installed) << "the installation changed nothing";
        }
        logPath = record.LogPath;
        if (row.later) {
            row.later(*this);
        }

        UninstallParam param;
        param.ident = MakeAliasPath(record, std::wstring());
        param.logPath = record.LogPath;
        param.productKey = record.ProjectGUID;
        param.silent = row.silent;
        param.utf8 = record.IniUTF8;
        controller.answers.assign(row.answers.begin(), row.answers.end());
        std::unique_ptr<ZylUnInstallProxy> proxy = leg.make(param);
        proxy->Uninstall(nullptr);
        EXPECT_TRUE(controller.answers.empty()) << "a question that was meant was not asked";

        if (row.residue) {
            row.residue(*this);
        }
        EXPECT_EQ(before, Snapshot());
        EXPECT_FALSE(Exists(record.LogPath)) << "the log went with its only entry";
    }
};

// Group "G" ties three places together: this XML, the ID set by IncludeGroup() and the package
// folder pkg\G. The flags are further elements placed inside the group.
inline std::wstring SharedGroup(const std::wstring& flags)
{
    return L"<FileGroups><FileGroup ID=\"G\"><TargetDir>{A}</TargetDir>" + flags + L"</FileGroup></FileGroups>";
}

inline void IncludeGroup(ComponentRecord& record)
{
    record.IncludeFileGroup = {L"G"};
}

// Puts the group's only file into the package. The equals sign in its name checks that such a path
// survives being recorded in the log and read back.
inline void PackageFile(RoundTrip& rt)
{
    CreateDirectoryTree(rt.Fill(L"{S}\\pkg\\G"));
    WriteBytes(rt.Fill(L"{S}\\pkg\\G\\lib=1.dll"), "library");
}

// The installed path of the file from PackageFile(), and also the name of its value in SharedDLLs.
// The two functions must keep the same file name.
inline std::wstring SharedFile(RoundTrip& rt)
{
    return rt.Fill(L"{A}\\lib=1.dll");
}

// Adds the single element {A}\bin to the scratch variable; rows select it by the ID "V".
inline std::wstring Environment(const std::wstring& deleteFlag = L"")
{
    return L"<SystemEnvironments><SystemEnvironment ID=\"V\"><SysEnvVarName>{V}</SysEnvVarName>"
           L"<SysEnvVarValue>{A}\\bin</SysEnvVarValue>" +
           deleteFlag + L"</SystemEnvironment></SystemEnvironments>";
}

// Writes Home={A} into the section [Main]. As the rows use it, period "1" writes during the
// installation and "0" at the removal, while deleteFlag "1" means that no file stays and "0" that
// it does.
inline std::wstring Ini(const std::wstring& file, const std::wstring& period, const std::wstring& deleteFlag)
{
    return L"<WriteINIs><WriteINI ID=\"I\"><IniFileName>" + file +
           L"</IniFileName><Section>Main</Section><Ident>Home</Ident><Value>{A}</Value><WritePeriod>" + period +
           L"</WritePeriod><DeleteWhenUninstall>" + deleteFlag + L"</DeleteWhenUninstall></WriteINI></WriteINIs>";
}

// The value's name comes before the marker and its data is "v=1". With the name "a=b" there is an
// equals sign on both sides, so splitting a recorded line at the wrong one would miss the value.
inline std::wstring Registry(const std::wstring& name)
{
    return L"<Registries><Registry ID=\"R\"><RootKey Name=\"HKEY_LOCAL_MACHINE\"><Key Name=\"Software\">"
           L"<Key Name=\"ZylTest-{U}\"><Key Name=\"Tools\"><Value>" +
           name + L"***string***v=1</Value></Key></Key></Key></RootKey></Registry></Registries>";
}

// Removes the whole scratch key in one view. Call it only after the checks of a residue step,
// because it would also hide anything the removal forgot there.
inline void TakeKeyTree(RoundTrip& rt, REGSAM view)
{
    undotest::DeleteTree(HKEY_LOCAL_MACHINE, view, rt.Machine().KeyPath());
}

inline std::vector<Row> Rows()
{
    std::vector<Row> rows;
    // Environment.
    rows.push_back({"EnvironmentExpandableTwoElements", Environment(),
                    [](ComponentRecord& r) { r.IncludeSystemEnvironment = {L"V"}; },
                    [](RoundTrip& rt) { rt.SetVariable(REG_EXPAND_SZ, L"%SystemRoot%\\x;C:\\b"); }});
    rows.push_back({"EnvironmentAbsentBefore", Environment(),
                    [](ComponentRecord& r) { r.IncludeSystemEnvironment = {L"V"}; }});
    {
        Row row{"EnvironmentAlreadyPresent", Environment(),
                [](ComponentRecord& r) { r.IncludeSystemEnvironment = {L"V"}; },
                [](RoundTrip& rt) { rt.SetVariable(REG_SZ, rt.Fill(L"C:\\a;{A}\\bin")); }};
        row.changes = false;
        rows.push_back(row);
    }
    // INI writes; the folder is the user's.
    const auto cfgFolder = [](RoundTrip& rt) { CreateDirectoryTree(rt.Fill(L"{S}\\cfg")); };
    const auto includeIni = [](ComponentRecord& r) { r.IncludeWriteINI = {L"I"}; };
    rows.push_back({"IniPeriod1Deleted", Ini(L"{S}\\cfg\\a.ini", L"1", L"1"), includeIni, cfgFolder});
    rows.push_back({"IniPeriod1Kept", Ini(L"{S}\\cfg\\a.ini", L"1", L"0"), includeIni, cfgFolder, nullptr,
                    [](RoundTrip& rt) {
                        rt.TakeFile(rt.Fill(L"{S}\\cfg\\a.ini"), WideToUtf8(rt.Fill(L"[Main]\r\nHome={A}\r\n")));
                    }});
    {
        Row row{"IniPeriod0Written", Ini(L"{S}\\cfg\\a.ini", L"0", L"0"), includeIni, cfgFolder, nullptr,
                [](RoundTrip& rt) {
                    rt.TakeFile(rt.Fill(L"{S}\\cfg\\a.ini"), WideToUtf8(rt.Fill(L"[Main]\r\nHome={A}\r\n")));
                }};
        row.changes = false;
        rows.push_back(row);
    }
    {
        Row row{"IniPeriod0WrittenThenDeleted", Ini(L"{S}\\cfg\\a.ini", L"0", L"1"), includeIni, cfgFolder};
        row.changes = false;
        rows.push_back(row);
    }
    // A folder made for the INI file goes with it.
    rows.push_back({"IniInFoldersMadeForIt", Ini(L"{S}\\cfg\\deep\\a.ini", L"1", L"1"), includeIni});
    rows.push_back({"IniKeptInFoldersMadeForIt", Ini(L"{S}\\cfg\\deep\\a.ini", L"1", L"0"), includeIni, nullptr,
                    nullptr, [](RoundTrip& rt) {
                        rt.TakeFile(rt.Fill(L"{S}\\cfg\\deep\\a.ini"),
                                    WideToUtf8(rt.Fill(L"[Main]\r\nHome={A}\r\n")));
                        RemoveEmptyDirectoryChain(rt.Fill(L"{S}\\cfg\\deep"), rt.Fill(L"{S}\\cfg"));
                    }});
    {
        Row row{"IniOtherExtensionKept", Ini(L"{S}\\cfg\\notes.txt", L"1", L"1"), includeIni, [](RoundTrip& rt) {
                    CreateDirectoryTree(rt.Fill(L"{S}\\cfg"));
                    WriteBytes(rt.Fill(L"{S}\\cfg\\notes.txt"), "the user's notes");
                }};
        row.changes = false;
        rows.push_back(row);
    }
    // Uninstall programs: the last recorded runs first, with its arguments.
    {
        rows.push_back({"ExecutesLastFirst",
                        L"<Executes><Execute ID=\"E1\"><FileName>{P}</FileName><Params>\"{T}\" first a=b</Params>"
                        L"<Wait>1</Wait><ExecuteWhenUninstall>1</ExecuteWhenUninstall></Execute>"
                        L"<Execute ID=\"E2\"><FileName>{P}</FileName><Params>\"{T}\" second</Params><Wait>1</Wait>"
                        L"<ShowWindow>1</ShowWindow><ExecuteWhenUninstall>1</ExecuteWhenUninstall></Execute>"
                        L"</Executes>",
                        [](ComponentRecord& r) { r.IncludeExecute = {L"E1", L"E2"}; }, nullptr, nullptr,
                        [](RoundTrip& rt) { EXPECT_EQ("second\nfirst|a=b\n", ReadBytes(rt.Trace())); }});
    }
    // A shortcut: it and its emptied folders go; its target never runs.
    rows.push_back({"ShortcutAndItsFolder",
                    L"<ShortCuts><ShortCut ID=\"L\"><TargetFile>{P}</TargetFile><Caption>Run=me</Caption>"
                    L"<LinkPath>{S}\\Menu\\Maker=Tools</LinkPath><Params>\"{T}\" started</Params></ShortCut>"
                    L"</ShortCuts>",
                    [](ComponentRecord& r) { r.IncludeShortCut = {L"L"}; }, nullptr, nullptr,
                    [](RoundTrip& rt) {
                        Sleep(500);
                        EXPECT_FALSE(Exists(rt.Trace())) << "the shortcut's target was started";
                    }});
    // Registry values and keys in each view, a name holding "=".
    rows.push_back({"Registry32", Registry(L"a=b"), [](ComponentRecord& r) { r.IncludeRegistry = {L"R"}; }});
    rows.push_back({"Registry64", Registry(L"a=b"), [](ComponentRecord& r) {
                        r.IncludeRegistry = {L"R"};
                        r.IsX64 = true;
                        r.RegistryViewFlag = true;
                    }});
    rows.push_back({"RegistryBothViews", Registry(L"v"), [](ComponentRecord& r) {
                        r.IncludeRegistry = {L"R"};
                        r.IsX64 = true;
                    }});
    rows.push_back({"RegistryForeignValueKeepsItsKey", Registry(L"a=b"),
                    [](ComponentRecord& r) { r.IncludeRegistry = {L"R"}; }, nullptr,
                    [](RoundTrip& rt) {
                        undotest::SetString(HKEY_LOCAL_MACHINE, undotest::View32, rt.Machine().KeyPath() + L"\\Tools",
                                            L"foreign", L"user");
                    },
                    [](RoundTrip& rt) {
                        const std::wstring key = rt.Machine().KeyPath() + L"\\Tools";
                        EXPECT_EQ(L"user", undotest::GetString(HKEY_LOCAL_MACHINE, undotest::View32, key, L"foreign"));
                        EXPECT_FALSE(undotest::ValueExists(HKEY_LOCAL_MACHINE, undotest::View32, key, L"a=b"));
                        TakeKeyTree(rt, undotest::View32);
                    }});
    // A file association.
    rows.push_back({"Association",
                    L"<Associations><Assocication ID=\"A\"><ExtName>.zyl{U}</ExtName><DefIcon>{A}\\t.exe,0</DefIcon>"
                    L"<DefShellName>open</DefShellName><NewShellName>open</NewShellName>"
                    L"<NewShellDesc>Open</NewShellDesc><NewShellCommand>\"{A}\\t.exe\" \"%1\"</NewShellCommand>"
                    L"<Uninstall>1</Uninstall></Assocication></Associations>",
                    [](ComponentRecord& r) { r.IncludeAssociation = {L"A"}; }});
    // Shared files.
    rows.push_back({"SharedFileCount1", SharedGroup(L"<Shared>1</Shared>"), IncludeGroup, PackageFile});
    rows.push_back({"SharedFileCount2", SharedGroup(L"<Shared>1</Shared>"), IncludeGroup,
                    [](RoundTrip& rt) {
                        PackageFile(rt);
                        CreateDirectoryTree(rt.App());
                        WriteBytes(SharedFile(rt), "library");
                        ZylRegKey dlls(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS | KEY_WOW64_32KEY);
                        ASSERT_TRUE(dlls.Open(componenttest::SharedDllsKey, true));
                        dlls.SetDword(SharedFile(rt), 1);
                    }});
    const auto loseCount = [](RoundTrip& rt) {
        ZylRegKey dlls(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS | KEY_WOW64_32KEY);
        ASSERT_TRUE(dlls.Open(componenttest::SharedDllsKey, false));
        RegDeleteValueW(dlls.key, SharedFile(rt).c_str());
    };
    const auto keptFile = [](RoundTrip& rt) {
        rt.TakeFile(SharedFile(rt), "library");
        RemoveEmptyDirectoryChain(rt.App());
    };
    const std::wstring confirmGroup = SharedGroup(L"<Shared>1</Shared><DeleteConfirm>1</DeleteConfirm>");
    {
        Row row{"SharedFileWithoutCountConfirmed", confirmGroup, IncludeGroup, PackageFile, loseCount};
        row.answers = {1};
        rows.push_back(row);
    }
    {
        Row row{"SharedFileWithoutCountCancelled", confirmGroup, IncludeGroup, PackageFile, loseCount, keptFile};
        row.answers = {2};
        rows.push_back(row);
    }
    {
        Row row{"SharedFileWithoutCountSilent", confirmGroup, IncludeGroup, PackageFile, loseCount, keptFile};
        row.silent = true;
        rows.push_back(row);
    }
    rows.push_back({"SharedFileWithoutCountUnconfirmed", SharedGroup(L"<Shared>1</Shared>"), IncludeGroup,
                    PackageFile, loseCount, keptFile});
    // A file that another product counts, in either registry view, stays
    // with its count, whether or not the product counted it too.
    const auto otherProductCounts = [](REGSAM view, DWORD count) {
        return [view, count](RoundTrip& rt) {
            ZylRegKey dlls(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS | view);
            ASSERT_TRUE(dlls.Open(componenttest::SharedDllsKey, true));
            dlls.SetDword(SharedFile(rt), count);
        };
    };
    const auto keptWithCount = [](REGSAM view, DWORD count) {
        return [view, count](RoundTrip& rt) {
            ZylRegKey dlls(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS | view);
            ASSERT_TRUE(dlls.Open(componenttest::SharedDllsKey, false));
            EXPECT_EQ(count, dlls.GetDword(SharedFile(rt)));
            RegDeleteValueW(dlls.key, SharedFile(rt).c_str());
            rt.TakeFile(SharedFile(rt), "library");
            RemoveEmptyDirectoryChain(rt.App());
        };
    };
    rows.push_back({"UnsharedFileCountedByAnotherProduct", SharedGroup(L""), IncludeGroup, PackageFile,
                    otherProductCounts(KEY_WOW64_32KEY, 2), keptWithCount(KEY_WOW64_32KEY, 2)});
    rows.push_back({"UnsharedFileCountedInThe64BitView", SharedGroup(L""), IncludeGroup, PackageFile,
                    otherProductCounts(KEY_WOW64_64KEY, 1), keptWithCount(KEY_WOW64_64KEY, 1)});
    rows.push_back({"SharedFileCountedInThe64BitView", SharedGroup(L"<Shared>1</Shared>"), IncludeGroup, PackageFile,
                    otherProductCounts(KEY_WOW64_64KEY, 1), keptWithCount(KEY_WOW64_64KEY, 1)});
    // Records that a damaged log, or one of an earlier build, might hold:
    // each names something that is not the product's and is skipped with a
    // line in the daily log, while the product's own records are undone.
    rows.push_back({"HostileRecordsAreSkipped",
                    L"<FileGroups><FileGroup ID=\"G\"><TargetDir>{A}</TargetDir></FileGroup></FileGroups>",
                    IncludeGroup, PackageFile, [](RoundTrip& rt) {
                        CreateDirectoryTree(rt.Fill(L"{S}\\victims\\empty"));
                        CreateDirectoryTree(rt.Fill(L"{S}\\victims\\relative"));
                        for (const wchar_t* name : {L"rel.txt", L"up.txt", L"device.txt", L"notalink.txt", L"up.lnk",
                                                    L"user.ini"}) {
                            WriteBytes(rt.Fill(L"{S}\\victims\\") + name, "the user's");
                        }
                        // A relative path would be taken from the current folder.
                        SetCurrentDirectoryW(rt.Fill(L"{S}").c_str());
                        undotest::SetString(HKEY_LOCAL_MACHINE, undotest::View32, SharedConstants::UninstallKeyPath,
                                            rt.Fill(L"ZylTestVictim{U}"), L"another product's");
                        const std::wstring x = L"\x7f";
                        WriteIniItem ini;
                        ini.IniFileName = rt.Fill(L"{A}\\..\\victims\\user.ini");
                        ini.Section = L"S";
                        ini.Ident = L"K";
                        ini.Value = L"V";
                        ini.WritePeriod = L"1";
                        ini.DeleteWhenUninstall = true;
                        const std::vector<std::pair<std::wstring, std::wstring>> hostile = {
                            {L"victims\\rel.txt", L"FileCopy2"},
                            {rt.Fill(L"{A}\\..\\victims\\up.txt"), L"FileCopy2"},
                            {rt.Fill(L"\\\\?\\{S}\\victims\\device.txt"), L"FileCopy2"},
                            {rt.Fill(L"{S}\\victims\\device.txt\\NUL"), L"FileCopy2"},
                            {rt.Fill(L"{S}").substr(0, 3), L"FileCopy2"},
                            {rt.Fill(L"{S}\\victims\\notalink.txt"), L"LNK"},
                            {rt.Fill(L"{A}\\..\\victims\\up.lnk"), L"LNK"},
                            {rt.Fill(L"{S}\\victims\\.\\empty"), L"CreateFolder"},
                            {L"victims\\relative", L"CreateFolder"},
                            {rt.Fill(L"{S}\\victims\\..\\victims\\empty"), L"CreateFolder"},
                            {MakeWriteIniRecordData(ini), L"WriteINIs"},
                            {L"HKEY_LOCAL_MACHINE" + x + SharedConstants::UninstallKeyPath + x +
                                 rt.Fill(L"ZylTestVictim{U}") + x + L"string" + x + L"v",
                             L"REG"},
                            {L"HKEY_LOCAL_MACHINE" + x + L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
                             L"CreateKey"},
                            {L"HKEY_CURRENT_USER" + x + L"\\", L"CreateKey"},
                        };
                        ZylUninstallLog* log = ZylUninstallLogFactory::Instance().GetLog(rt.LogPath(), false);
                        ASSERT_TRUE(log);
                        ASSERT_EQ(1u, log->GetEntries().size());
                        log->BeginEntry(log->GetEntries()[0], false);
                        for (const auto& record : hostile) {
                            log->SetValue(EscapeRecordData(record.first), record.second);
                        }
                        log->Save();
                        rt.CaptureDailyLog();
                    },
                    [](RoundTrip& rt) {
                        SetCurrentDirectoryW(testsupport::ProgramDir().c_str());
                        const std::wstring text = rt.DailyLog()->Text();
                        std::size_t skipped = 0;
                        for (std::size_t at = text.find(L"> record skipped"); at != std::wstring::npos;
                             at = text.find(L"> record skipped", at + 1)) {
                            ++skipped;
                        }
                        EXPECT_EQ(13u, skipped) << WideToUtf8(text);
                        EXPECT_NE(std::wstring::npos, text.find(L"Damaged uninstall record skipped")) << "the root key";
                        for (const wchar_t* name : {L"rel.txt", L"up.txt", L"device.txt", L"notalink.txt", L"up.lnk",
                                                    L"user.ini"}) {
                            rt.TakeFile(rt.Fill(L"{S}\\victims\\") + name, "the user's");
                        }
                        EXPECT_EQ(L"another product's",
                                  undotest::GetString(HKEY_LOCAL_MACHINE, undotest::View32,
                                                      SharedConstants::UninstallKeyPath, rt.Fill(L"ZylTestVictim{U}")));
                        ZylRegKey uninstall(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS | KEY_WOW64_32KEY);
                        ASSERT_TRUE(uninstall.Open(SharedConstants::UninstallKeyPath, false));
                        RegDeleteValueW(uninstall.key, rt.Fill(L"ZylTestVictim{U}").c_str());
                        ASSERT_TRUE(IsDirectory(rt.Fill(L"{S}\\victims\\empty")));
                        ASSERT_TRUE(IsDirectory(rt.Fill(L"{S}\\victims\\relative")));
                        RemoveDirectoryW(rt.Fill(L"{S}\\victims\\empty").c_str());
                        RemoveDirectoryW(rt.Fill(L"{S}\\victims\\relative").c_str());
                        RemoveDirectoryW(rt.Fill(L"{S}\\victims").c_str());
                    }});
    // Files put into folders that were there before: the emptied folders
    // stay, however far they are from the drive's root.
    rows.push_back({"FoldersThatWereThereStay",
                    L"<FileGroups><FileGroup ID=\"G\"><TargetDir>{S}\\Existing\\Deeper</TargetDir></FileGroup>"
                    L"</FileGroups>",
                    IncludeGroup, [](RoundTrip& rt) {
                        PackageFile(rt);
                        CreateDirectoryTree(rt.Fill(L"{S}\\Existing\\Deeper"));
                    }});
    // Folders with a user's file added later.
    rows.push_back({"FoldersWithAUsersFile",
                    L"<FileGroups><FileGroup ID=\"G\"><TargetDir>{A}</TargetDir></FileGroup></FileGroups>",
                    IncludeGroup,
                    [](RoundTrip& rt) {
                        CreateDirectoryTree(rt.Fill(L"{S}\\pkg\\G\\docs\\deep"));
                        CreateDirectoryTree(rt.Fill(L"{S}\\pkg\\G\\data"));
                        WriteBytes(rt.Fill(L"{S}\\pkg\\G\\docs\\deep\\a.txt"), "a");
                        WriteBytes(rt.Fill(L"{S}\\pkg\\G\\data\\b.txt"), "b");
                    },
                    [](RoundTrip& rt) { WriteBytes(rt.Fill(L"{A}\\data\\mine.txt"), "user's"); },
                    [](RoundTrip& rt) {
                        EXPECT_FALSE(Exists(rt.Fill(L"{A}\\docs"))) << "an emptied folder stayed";
                        EXPECT_FALSE(Exists(rt.Fill(L"{A}\\data\\b.txt")));
                        rt.TakeFile(rt.Fill(L"{A}\\data\\mine.txt"), "user's");
                        RemoveEmptyDirectoryChain(rt.Fill(L"{A}\\data"));
                    }});
    return rows;
}

} // namespace roundtrip
