// The round trip on a machine that is in use: before the product comes, the
// user and other products have left things where it installs. Each row of
// the table sets one such thing up, adds to the product what meets it, and
// checks that the installation did meet it; the real Install.exe installs
// the product silently, its deployed uninstaller removes it quietly, and
// the machine is compared with the snapshot taken before the installation,
// with the allow-list of the plain round trip (tests/install/
// MachineRoundTripTest.cpp): every one of those things is as it was, and
// nothing of the product is left.
#include "common/FileHelpers.h"
#include "common/GuidHelpers.h"
#include "common/PathHelpers.h"
#include "common/SystemHelpers.h"
#include "common/TextConversion.h"
#include "tests/config/SevenZipTestWriter.h"
#include "tests/config/ZipTestWriter.h"
#include "tests/engine/UndoTestSupport.h"
#include "tests/install/MachineSnapshot.h"
#include "tests/install/RoundTripAllowList.h"
#include "tests/install/ToolsPackage.h"
#include "tests/support/MarkedUsageRecords.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowDriver.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

using roundtriptest::Lines;
using testsupport::Exists;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

const bool kOwnTemp = (testsupport::UseOwnTemporaryFolder(), true);

// Where the product and the things it meets lie.
struct Places {
    std::wstring suffix;
    std::wstring installPath;
    // The program's folder, the product's %APPPATH%.
    std::wstring app;
    // A folder of the user's settings in the common application-data folder.
    std::wstring settings;
    // Another product's folder among the common files.
    std::wstring library;
    // A file the product puts into the common documents, a known folder.
    std::wstring document;
    // The shared-DLL counts the rows set, removed with the product.
    undotest::SharedDllCounts* counts = nullptr;
};

// One thing on the machine before the product comes.
struct Condition {
    const char* name;
    // What the product's component adds: include lines, file groups and INI
    // items of its description ({S} the suffix, {SETTINGS} the settings
    // folder, {LIB} the other product's folder), and the files of its package.
    std::wstring includes;
    std::wstring groups;
    std::wstring inis;
    std::function<std::vector<ziptest::Entry>(const Places&)> files;
    std::function<void(const Places&)> prepare;
    // That the installation met it as the row means.
    std::function<void(const Places&)> expectInstalled;
    // What the snapshots do not see, after the removal.
    std::function<void(const Places&)> expectRemoved;
};

void PrintTo(const Condition& condition, std::ostream* os)
{
    *os << condition.name;
}

const std::string kUserIni = "; the user's settings\r\n[User]\r\nName=Bob\r\n\r\n[View]\r\nZoom=2\r\n";

std::vector<Condition> Conditions()
{
    return {
        {"UserFilesInTheTargetFolders", L"", L"", L"", nullptr,
         [](const Places& at) {
             CreateDirectoryTree(at.app);
             WriteBytes(at.installPath + L"\\notes.txt", "the user's notes");
             WriteBytes(at.app + L"\\mine.txt", "the user's own file");
         },
         [](const Places& at) {
             EXPECT_EQ("the program", ReadBytes(at.app + L"\\core.exe"));
             EXPECT_EQ("the user's own file", ReadBytes(at.app + L"\\mine.txt"));
         }},
        {"AFileAnOverwrite0GroupKeeps", L"<IncludeFileGroup>G2</IncludeFileGroup>",
         L"<FileGroup ID=\"G2\"><TargetDir>%APPPATH%</TargetDir><OverWrite>0</OverWrite></FileGroup>", L"",
         [](const Places&) {
             return std::vector<ziptest::Entry>{ziptest::File("G2/keep.txt", "the product's keep"),
                                                ziptest::File("G2/extra.txt", "extra")};
         },
         [](const Places& at) {
             CreateDirectoryTree(at.app);
             WriteBytes(at.app + L"\\keep.txt", "the user's keep");
         },
         [](const Places& at) {
             EXPECT_EQ("the user's keep", ReadBytes(at.app + L"\\keep.txt"));
             EXPECT_EQ("extra", ReadBytes(at.app + L"\\extra.txt"));
         }},
        {"AFileAPackedOverwrite0GroupKeeps", L"<IncludeFileGroup>P1</IncludeFileGroup>",
         L"<FileGroup ID=\"P1\"><TargetDir>%APPPATH%\\packed</TargetDir><OverWrite>0</OverWrite>"
         L"<SelfUnZip>1</SelfUnZip></FileGroup>",
         L"",
         [](const Places&) {
             return std::vector<ziptest::Entry>{
                 ziptest::File("P1/P1.zyl7z", sevenziptest::BuildSingleFile7z("the product's r", L"r.txt"))};
         },
         [](const Places& at) {
             CreateDirectoryTree(at.app + L"\\packed");
             WriteBytes(at.app + L"\\packed\\r.txt", "the user's r");
         },
         [](const Places& at) { EXPECT_EQ("the user's r", ReadBytes(at.app + L"\\packed\\r.txt")); }},
        {"AUserIniFileTheProductWritesTo", L"<IncludeWriteINI>I1</IncludeWriteINI><IncludeWriteINI>I2</IncludeWriteINI>",
         L"",
         L"<WriteINI ID=\"I1\"><IniFileName>{SETTINGS}\\app.ini</IniFileName><Section>Product</Section>"
         L"<Ident>Home</Ident><Value>%APPPATH%</Value><WritePeriod>1</WritePeriod>"
         L"<DeleteWhenUninstall>1</DeleteWhenUninstall></WriteINI>"
         L"<WriteINI ID=\"I2\"><IniFileName>{SETTINGS}\\app.ini</IniFileName><Section>User</Section>"
         L"<Ident>Theme</Ident><Value>dark</Value><WritePeriod>1</WritePeriod>"
         L"<DeleteWhenUninstall>1</DeleteWhenUninstall></WriteINI>",
         nullptr,
         [](const Places& at) {
             CreateDirectoryTree(at.settings);
             WriteBytes(at.settings + L"\\app.ini", kUserIni);
         },
         [](const Places& at) {
             EXPECT_EQ("; the user's settings\r\n[User]\r\nName=Bob\r\nTheme=dark\r\n\r\n[View]\r\nZoom=2\r\n"
                       "[Product]\r\nHome=" +
                           WideToUtf8(AddBackslash(at.app)) + "\r\n",
                       ReadBytes(at.settings + L"\\app.ini"));
         }},
        // The product's copy of a library another product installed and
        // counted: the same bytes, in a group that does not count it.
        {"AFileAnotherProductCounts", L"<IncludeFileGroup>G3</IncludeFileGroup>",
         L"<FileGroup ID=\"G3\"><TargetDir>{LIB}</TargetDir></FileGroup>", L"",
         [](const Places&) { return std::vector<ziptest::Entry>{ziptest::File("G3/lib.dll", "the shared library")}; },
         [](const Places& at) {
             CreateDirectoryTree(at.library);
             WriteBytes(at.library + L"\\lib.dll", "the shared library");
             at.counts->Set(at.library + L"\\lib.dll", 1);
         },
         [](const Places& at) { EXPECT_EQ(1, undotest::SharedDllCounts::Get(at.library + L"\\lib.dll")); }},
        {"AnEmptyKnownFolderThatReceivesAFile", L"<IncludeFileGroup>G4</IncludeFileGroup>",
         L"<FileGroup ID=\"G4\"><TargetDir>%COMMONDOCUMENTS%</TargetDir></FileGroup>", L"",
         [](const Places& at) {
             return std::vector<ziptest::Entry>{
                 ziptest::File("G4/" + WideToUtf8(GetFileNamePart(at.document)), "the product's readme")};
         },
         [](const Places& at) {
             const std::wstring folder = GetDirectoryPart(at.document);
             CreateDirectoryTree(folder);
             EXPECT_TRUE(IsDirectoryEmpty(folder)) << "the common documents already hold something";
         },
         [](const Places& at) { EXPECT_EQ("the product's readme", ReadBytes(at.document)); },
         [](const Places& at) {
             EXPECT_TRUE(IsDirectory(GetDirectoryPart(at.document))) << "the known folder went";
             EXPECT_FALSE(Exists(at.document));
         }},
    };
}

// The product of one condition: its folder with the installer, the skin,
// the uninstaller, the 7-Zip library, the settings and one package.
// Whatever a failed run left of it goes with the object.
class LivedInProduct {
public:
    explicit LivedInProduct(const Condition& condition)
        : condition_(condition), key_(NewGuidString()), guid_(NewGuidString())
    {
        std::wstring suffix = testsupport::UniqueSuffix();
        std::replace(suffix.begin(), suffix.end(), L'-', L'_');
        at_.suffix = suffix;
        at_.installPath = GetProgramFilesX86Path() + L"ZylTest-Lived-" + suffix;
        at_.app = at_.installPath + L"\\Core";
        at_.settings = AddBackslash(GetCommonAppDataPath()) + L"ZylTest-Settings-" + suffix;
        at_.library = AddBackslash(GetCommonFilesPath()) + L"ZylTest-Library-" + suffix;
        at_.document = AddBackslash(GetCommonDocumentsPath()) + L"ZylTest-readme-" + suffix + L".txt";
        at_.counts = &counts_;
        group_ = L"ZylTest-" + suffix;
        info_ = GetProgramFilesX86Path() + L"Velmsoft Installation Information\\" + key_;
        startMenu_ = GetShellFolderPath(CSIDL_COMMON_PROGRAMS, false) + L"\\" + group_;
        Write();
    }
    ~LivedInProduct()
    {
        undotest::InstalledTraces{at_.suffix, key_, {guid_}, info_, startMenu_, L""}.Remove();
        testsupport::RemoveTree(at_.installPath);
        testsupport::RemoveTree(at_.settings);
        testsupport::RemoveTree(at_.library);
        DeleteFileW(at_.document.c_str());
    }
    LivedInProduct(const LivedInProduct&) = delete;
    LivedInProduct& operator=(const LivedInProduct&) = delete;

    const Places& At() const { return at_; }

    void Install() const
    {
        EXPECT_EQ(0u, testsupport::WaitForExitCode(testsupport::StartProgram(product_ / L"Install.exe", L"/silent"),
                                                   60000));
        EXPECT_TRUE(Exists(Uninstaller()));
    }

    // The deployed uninstaller, quietly; it removes itself and its folder.
    void Remove() const
    {
        EXPECT_EQ(0u, testsupport::WaitForExitCode(testsupport::StartProgram(Uninstaller(), L"/quiet"), 60000));
        EXPECT_TRUE(testsupport::WaitUntil([&] { return !Exists(info_); }, 20000)) << "the uninstaller stayed";
    }

private:
    std::wstring Uninstaller() const { return info_ + L"\\" + key_ + L".exe"; }

    void Write() const
    {
        const std::wstring bin = testsupport::ProgramDir() + L"\\";
        for (const wchar_t* file : {L"Install.exe", L"ZylInstallRes.zip", L"Uninstall.dat", L"7z.dll"})
            CopyFileW((bin + file).c_str(), (product_ / file).c_str(), FALSE);
        const std::wstring ini = L"[Install]\r\nProjectGUID=" + key_ + L"\r\nProjectName=Zyl Lived " + at_.suffix +
                                 L"\r\nProjectGroup=" + group_ + L"\r\nUninsCaption=Uninstall " + group_ +
                                 L"\r\nDefaultPath=" + at_.installPath +
                                 L"\r\nDisplayVersion=1.0.0\r\nDebug=1\r\nDefaultApply=1\r\n";
        WriteBytes(product_ / L"Install.ini", "\xEF\xBB\xBF" + WideToUtf8(ini));
        WriteBytes(product_ / L"Files.ini", "[Files]\r\n1=core.zip\r\n");
        const std::map<std::wstring, std::wstring> values = {
            {L"{S}", at_.suffix}, {L"{SETTINGS}", at_.settings}, {L"{LIB}", at_.library}};
        const std::wstring xml =
            L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ALL><Variables/><ProductInfo><Version>1.0.0.0</Version>"
            L"<AppName>Lived Core {S}</AppName><GUID>" +
            guid_ +
            L"</GUID><AppPath>Core</AppPath></ProductInfo><Components><Component Caption=\"Zyl Lived {S}\">"
            L"<Component Caption=\"Program\"><Description>The program</Description>"
            L"<IncludeFileGroup>G0</IncludeFileGroup>" +
            condition_.includes +
            L"</Component></Component></Components><FileGroups>"
            L"<FileGroup ID=\"G0\"><TargetDir>%APPPATH%</TargetDir></FileGroup>" +
            condition_.groups + L"</FileGroups><WriteINIs>" + condition_.inis + L"</WriteINIs></ALL>";
        std::vector<ziptest::Entry> files = {
            ziptest::File("core.xml", WideToUtf8(installtest::FillTemplate(xml, values))),
            ziptest::File("G0/core.exe", "the program")};
        if (condition_.files) {
            for (const ziptest::Entry& file : condition_.files(at_))
                files.push_back(file);
        }
        WriteBytes(product_ / L"core.zip", ziptest::BuildZip(files));
    }

    const Condition& condition_;
    undotest::SharedDllCounts counts_;
    std::wstring key_;
    std::wstring guid_;
    Places at_;
    std::wstring group_;
    std::wstring info_;
    std::wstring startMenu_;
    testsupport::ScratchDir product_;
};

class LivedInMachineRoundTrip : public ::testing::TestWithParam<Condition> {};

TEST_P(LivedInMachineRoundTrip, LeavesWhatWasThereAndTakesAwayWhatIsTheProducts)
{
    const Condition& condition = GetParam();
    LivedInProduct product(condition);
    testsupport::MarkedUsageRecords records(product.At().suffix);
    if (condition.prepare)
        condition.prepare(product.At());
    const Lines before = roundtriptest::TakeSnapshot();

    product.Install();
    condition.expectInstalled(product.At());
    ASSERT_FALSE(HasFailure());
    product.Remove();

    std::string unexplained;
    for (const std::wstring& line : roundtriptest::Unexplained(
             roundtriptest::Differences(before, roundtriptest::TakeSnapshot()), false))
        unexplained += WideToUtf8(line) + "\n";
    EXPECT_EQ("", unexplained);
    if (condition.expectRemoved)
        condition.expectRemoved(product.At());
}

INSTANTIATE_TEST_SUITE_P(Conditions, LivedInMachineRoundTrip, ::testing::ValuesIn(Conditions()),
                         [](const ::testing::TestParamInfo<Condition>& info) { return std::string(info.param.name); });

} // namespace
