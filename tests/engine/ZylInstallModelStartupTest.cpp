// Start-up of the model: the payload appended to the program, the
// hand-over to a newer installed engine and Init as a whole.
#include "engine/ZylInstallModel.h"

#include "common/GuidHelpers.h"
#include "common/PathHelpers.h"
#include "common/RunFolders.h"
#include "common/SystemHelpers.h"
#include "common/TextConversion.h"
#include "common/ZylInstallCmdParse.h"
#include "common/ZylUIMessageProxy.h"
#include "common/ZylUniqueAppInstance.h"
#include "engine/InstallExitCode.h"
#include "tests/config/ZipTestWriter.h"
#include "tests/engine/ModelFixtures.h"
#include "tests/support/FakeSystemInfo.h"
#include "tests/support/FakeUIController.h"
#include "tests/support/FolderAcl.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

namespace {

using modeltest::EngineRegistration;
using modeltest::GuardMutexName;
using modeltest::MutexExists;
using modeltest::PayloadFolders;
using modeltest::WriteInstallIni;
using testsupport::Exists;
using testsupport::ReadBytes;
using testsupport::ScratchDir;
using testsupport::WriteBytes;

// The helper programs HandOverProbe.exe and InitProbe.exe are looked for in ProgramDir(), so they
// must have been built there before these tests run.
std::wstring Tool(const wchar_t* name)
{
    return testsupport::ProgramDir() + L"\\" + name;
}

// The lines a started program wrote, once it has written them.
std::vector<std::wstring> WaitForLines(const std::wstring& path, DWORD milliseconds = 20000)
{
    // Polls every 50 ms and gives up after the given time. With 0 the loop never sleeps, which
    // suits a program that has already ended.
    for (DWORD waited = 0; !Exists(path) && waited < milliseconds; waited += 50)
        Sleep(50);
    std::vector<std::wstring> lines;
    const std::wstring text = Utf8ToWide(ReadBytes(path));
    std::size_t start = 0;
    // Only text closed by a newline counts as a line: "a\nb\nc" gives "a" and "b", and the open
    // rest "c" is dropped.
    for (std::size_t end; (end = text.find(L'\n', start)) != std::wstring::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// A small product payload of three entries. The one that can be given a wrong checksum stands in
// the middle, so an extraction in archive order has already dealt with a good Install.ini when it
// meets the damage.
std::string PayloadZip(bool damaged = false)
{
    ziptest::Entry second = ziptest::File("Files/core.zip", std::string(3000, 'c'));
    second.wrongCrc = damaged;
    return ziptest::BuildZip({ziptest::File("Install.ini", "[Install]\r\nProjectName=Payload\r\n"), second,
                              ziptest::File("Files.ini", "[Files]\r\n")});
}

// Gives each test a fresh model with a fake controller. The parsed command line and the unique
// instance belong to the whole process, so they are reset around each test; otherwise a "/silent"
// or a held mutex would reach the next one.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZylInstallCmdParse::Instance()->Parse(L"");
        model.SetUIController(&controller);
    }
    void TearDown() override
    {
        ZylInstallCmdParse::Instance()->Parse(L"");
        GetUniqueAppInstance()->Release();
        // The controller goes away with the fixture, while the message proxy that is handed its
        // address lives on, so the pointer is taken back first.
        model.SetUIController(nullptr);
    }


    // Declared before the model, so it is destroyed after it and the model never outlives the
    // controller it was given.
    FakeUIController controller;
    ZylInstallModel model;
};

// ---- The payload ---------------------------------------------------------

TEST_F(StartupTest, PayloadIsExtractedIntoAFreshFolder)
{
    ScratchDir scratch;
    const std::wstring program = scratch / L"Setup.exe";
    WriteBytes(program, "MZ program bytes " + PayloadZip());

    ASSERT_EQ(ZylInstallModel::PayloadResult::Extracted, model.ExtractPayload(program, false));
    ASSERT_FALSE(model.extractPath.empty());
    EXPECT_EQ(L'\\', model.extractPath.back());
    EXPECT_EQ(RemoveBackslash(GetCommonAppDataPath()), GetParentPath(model.extractPath));
    EXPECT_EQ(std::string(3000, 'c'), ReadBytes(model.extractPath + L"Files\\core.zip"));
    EXPECT_TRUE(Exists(model.extractPath + L"Files.ini"));
    // Read and run from elevated: writable by administrators only, nothing
    // taken from ProgramData's list, and the extracted files alike.
    testsupport::ExpectPrivateAcl(model.extractPath);
    testsupport::ExpectPrivateAcl(model.extractPath + L"Files\\core.zip", false);
    model.Cleanup();
    EXPECT_FALSE(Exists(model.extractPath));
}

// A folder of the payload's name that someone made beforehand: nothing in it
// is left to be read or run with the payload.
TEST_F(StartupTest, AnExistingPayloadFolderIsEmptiedAndMadePrivate)
{
    modeltest::PayloadFolder planted(false);
    WriteBytes(planted / L"Install.ini", "[Install]\r\nProjectGUID={PLANTED}\r\n");
    CreateDirectoryW((planted / L"Files").c_str(), nullptr);
    WriteBytes(planted / L"Files\\core.zip", "planted");
    ASSERT_TRUE(ZylInstallModel::PreparePayloadFolder(planted.path + L"\\"));
    EXPECT_FALSE(Exists(planted / L"Install.ini"));
    EXPECT_FALSE(Exists(planted / L"Files\\core.zip"));
    EXPECT_TRUE(HasRunMark(planted.path));
    testsupport::ExpectPrivateAcl(planted.path);
}

TEST_F(StartupTest, ProgramWithoutPayload)
{
    ScratchDir scratch;
    WriteBytes(scratch / L"Setup.exe", "MZ only a program");
    // Folders of other runs may already be there, so the lists before and after are compared
    // instead of expecting an empty one.
    const std::vector<std::wstring> before = PayloadFolders();
    EXPECT_EQ(ZylInstallModel::PayloadResult::None, model.ExtractPayload(scratch / L"Setup.exe", false));
    EXPECT_TRUE(model.extractPath.empty());
    EXPECT_EQ(before, PayloadFolders());
}

// Half a payload would be read as the product: what was written goes.
TEST_F(StartupTest, DamagedPayloadLeavesNothingBehind)
{
    ScratchDir scratch;
    WriteBytes(scratch / L"Setup.exe", "MZ" + PayloadZip(true));
    const std::vector<std::wstring> before = PayloadFolders();
    EXPECT_EQ(ZylInstallModel::PayloadResult::Failed, model.ExtractPayload(scratch / L"Setup.exe", false));
    EXPECT_TRUE(model.extractPath.empty());
    EXPECT_EQ(before, PayloadFolders());
}

TEST_F(StartupTest, TooLittleSpaceEndsWith5WithoutABoxWhenSilent)
{
    ZylInstallCmdParse::Instance()->Parse(L"/silent");
    ScratchDir scratch;
    WriteBytes(scratch / L"Setup.exe", PayloadZip());
    // The payload's unpacked size.
    const std::uint64_t total = 3000 + std::string("[Install]\r\nProjectName=Payload\r\n").size() +
                                std::string("[Files]\r\n").size();
    const std::vector<std::wstring> before = PayloadFolders();
    // Takes a mutex under a name of its own, so that the test can see the ending run let it go.
    ASSERT_TRUE(GetUniqueAppInstance()->Create(L"ZylTest-" + NewGuidString()));
    const HANDLE held = GetUniqueAppInstance()->mutex;
    {
        // The inner block ends this fake before the second one below is set up with a different
        // amount of free space.
        FakeSystemInfo fake;
        // One byte too few: the three entries unpack to 3000 + 32 + 9 = 3041 bytes, so 3040 must
        // be refused, while 3041 passes further down.
        fake.freeBytes[L'C'] = total - 1;
        EXPECT_EQ(ExitPayloadNoSpace, ExitCodeOf([&] { model.ExtractPayload(scratch / L"Setup.exe", false); }));
    }
    EXPECT_TRUE(controller.boxes.empty());
    EXPECT_EQ(nullptr, GetUniqueAppInstance()->mutex);
    // Shows that a mutex was really held before, so the null handle above comes from the release
    // and not from a failed start.
    EXPECT_NE(nullptr, held);
    // The space is checked without leaving a folder behind, even an empty one.
    EXPECT_EQ(before, PayloadFolders());

    // Exactly the space needed is enough.
    FakeSystemInfo fake;
    fake.freeBytes[L'C'] = total;
    EXPECT_EQ(ZylInstallModel::PayloadResult::Extracted, model.ExtractPayload(scratch / L"Setup.exe", false));
    model.Cleanup();
}

// ---- The hand-over -------------------------------------------------------

struct HandOverCase {
    const char* name;
    bool registered;
    bool withInstaller;
    const wchar_t* version;
    // Chooses which half of the test body applies: the run goes on here, or it ends and the probe
    // has been started.
    bool handsOver;
};

// Built on StartupTest, so every row starts with a clean command line and no held mutex.
class HandOverTable : public StartupTest, public ::testing::WithParamInterface<HandOverCase> {};

TEST_P(HandOverTable, StartsOnlyANewerInstalledEngine)
{
    const HandOverCase& c = GetParam();
    ScratchDir engine;
    if (c.withInstaller) {
        ASSERT_TRUE(CopyFileW(Tool(L"HandOverProbe.exe").c_str(), (engine / L"Install.exe").c_str(), FALSE));
    }
    std::unique_ptr<EngineRegistration> registration;
    if (c.registered)
        registration = std::make_unique<EngineRegistration>(engine.Path(), c.version);

    ZylInstallCmdParse::Instance()->Parse(L"/silent -forcePath \"C:\\Program Files\\Probe\"");
    model.config.ProjectGUID = NewGuidString();
    ASSERT_TRUE(GetUniqueAppInstance()->Create(model.config.ProjectGUID));
    model.extractPath = GetCommonAppDataPath() + L"\\" + NewGuidString() + L"\\";

    const int code = ExitCodeOf([&] { model.HandOverToInstalledEngine(); });
    if (!c.handsOver) {
        EXPECT_EQ(-1, code);
        EXPECT_TRUE(MutexExists(GuardMutexName(model.config.ProjectGUID)));
        Sleep(200);
        EXPECT_FALSE(Exists(engine / L"started.txt"));
        return;
    }
    EXPECT_EQ(ExitHandedOver, code);
    // The product is let go so that the newer engine can take it.
    EXPECT_FALSE(MutexExists(GuardMutexName(model.config.ProjectGUID)));
    // Our options first, so a silent run stays silent; then the folder,
    // whose trailing backslash does not swallow the closing quote.
    const std::vector<std::wstring> expected = {L"/silent", L"-forcePath", L"C:\\Program Files\\Probe",
                                                L"-extractPath", model.extractPath};
    EXPECT_EQ(expected, WaitForLines(engine / L"started.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Startup, HandOverTable,
    ::testing::Values(HandOverCase{"KeyMissing", false, true, L"", false},
                      HandOverCase{"VersionMissing", true, true, L"", false},
                      HandOverCase{"InstallerMissing", true, false, L"9.0.0.0", false},
                      HandOverCase{"Older", true, true, L"2.0.0.62", false},
                      HandOverCase{"Equal", true, true, L"2.0.0.63", false},
                      HandOverCase{"NotAVersion", true, true, L"2.0.x.1", false},
                      HandOverCase{"Newer", true, true, L"2.0.0.64", true},
                      HandOverCase{"NewerMajor", true, true, L"3.0.0.0", true},
                      // A short version is aligned to the right: "3" is 0.0.0.3.
                      HandOverCase{"ShortVersionIsOlder", true, true, L"3", false}),
    [](const ::testing::TestParamInfo<HandOverCase>& info) { return info.param.name; });

TEST_F(StartupTest, InstallerThatIsAFolderIsNotStarted)
{
    ScratchDir engine;
    ASSERT_TRUE(CreateDirectoryW((engine / L"Install.exe").c_str(), nullptr));
    EngineRegistration registration(engine.Path(), L"9.0.0.0");
    model.config.ProjectGUID = NewGuidString();
    model.extractPath = L"C:\\ProgramData\\{00000000-0000-0000-0000-000000000000}\\";
    EXPECT_EQ(-1, ExitCodeOf([&] { model.HandOverToInstalledEngine(); }));
}

// A newer engine that cannot be started leaves the run here, with the
// product held again.
TEST_F(StartupTest, FailedStartGoesOnHere)
{
    ScratchDir engine;
    WriteBytes(engine / L"Install.exe", "not a program");
    EngineRegistration registration(engine.Path(), L"9.0.0.0");
    model.config.ProjectGUID = NewGuidString();
    ASSERT_TRUE(GetUniqueAppInstance()->Create(model.config.ProjectGUID));
    model.extractPath = L"C:\\ProgramData\\{00000000-0000-0000-0000-000000000000}\\";
    EXPECT_EQ(-1, ExitCodeOf([&] { model.HandOverToInstalledEngine(); }));
    EXPECT_TRUE(MutexExists(GuardMutexName(model.config.ProjectGUID)));
}

// ---- Init ----------------------------------------------------------------

// Beside its package folder the program never hands over.
TEST_F(StartupTest, InitWithoutPayloadReadsTheNamedFolderAndKeepsTheRun)
{
    ScratchDir product;
    const std::wstring guid = NewGuidString();
    WriteInstallIni(product.Path(), guid, "Debug=0\r\n");
    ScratchDir engine;
    ASSERT_TRUE(CopyFileW(Tool(L"HandOverProbe.exe").c_str(), (engine / L"Install.exe").c_str(), FALSE));
    EngineRegistration registration(engine.Path(), L"9.0.0.0");
    ZylInstallCmdParse::Instance()->Parse(L"/silent -extractPath \"" + product.Path() + L"\"");

    EXPECT_EQ(0, model.Init());
    EXPECT_EQ(product.Path(), model.extractPath);
    EXPECT_EQ(L"Probe", model.config.ProjectName);
    EXPECT_TRUE(MutexExists(GuardMutexName(guid)));
    EXPECT_FALSE(MutexExists(GuardMutexName(SharedConstants::InstallerMutexName)));
    Sleep(200);
    EXPECT_FALSE(Exists(engine / L"started.txt"));
}

TEST_F(StartupTest, SecondInstallerEndsWith13)
{
    UniqueHandle other(CreateMutexW(nullptr, TRUE, GuardMutexName(SharedConstants::InstallerMutexName).c_str()));
    ASSERT_TRUE(other.Valid());
    EXPECT_EQ(ExitAlreadyRunning, ExitCodeOf([&] { model.Init(); }));
}

// The whole start of a self-extracting installer, in a program of its own.
class SelfExtractingInit : public ::testing::Test {
protected:
    // Child processes inherit the environment, so this is how InitProbe.exe learns where to write.
    // It has to be set before the program is started.
    void SetUp() override { SetEnvironmentVariableW(L"ZYL_INIT_PROBE_OUT", (scratch / L"out.txt").c_str()); }
    // A null value removes the variable, so programs started by later tests do not see it.
    void TearDown() override { SetEnvironmentVariableW(L"ZYL_INIT_PROBE_OUT", nullptr); }

    // The probe with a payload appended, as the build of a product makes it.
    std::wstring MakeInstaller(const std::string& payload)
    {
        const std::wstring program = scratch / L"Setup.exe";
        // The program gets the scratch folder as its own folder, where no Install.ini lies. The
        // test with a damaged payload depends on that.
        WriteBytes(program, ReadBytes(Tool(L"InitProbe.exe")) + payload);
        return program;
    }

    // Unlike PayloadZip, this configuration names a ProjectGUID, without which the run would be
    // refused. Copying the GUID character by character is enough, since it holds only hex digits,
    // hyphens and braces.
    static std::string ProductPayload(const std::wstring& guid)
    {
        const std::string ini = "[Install]\r\nProjectName=Payload\r\nDebug=0\r\nProjectGUID=" +
                                std::string(guid.begin(), guid.end()) + "\r\n";
        return ziptest::BuildZip({ziptest::File("Install.ini", ini), ziptest::File("Files.ini", "[Files]\r\n")});
    }

    ScratchDir scratch;
};

TEST_F(SelfExtractingInit, ReadsTheExtractedPayloadAndRemovesItAtTheEnd)
{
    const std::vector<std::wstring> before = PayloadFolders();
    const std::wstring program = MakeInstaller(ProductPayload(NewGuidString()));
    EXPECT_EQ(0u, testsupport::RunProgramForExitCode(program, L"/silent"));
    // The installer has ended by now, so its file is either there or will not come: no waiting.
    const std::vector<std::wstring> lines = WaitForLines(scratch / L"out.txt", 0);
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(RemoveBackslash(GetCommonAppDataPath()), GetParentPath(lines[0]));
    EXPECT_EQ(L"Payload", lines[1]);
    // The payload folder was still named in the output but is gone now, so the program removed it
    // before it ended.
    EXPECT_EQ(before, PayloadFolders());
}

TEST_F(SelfExtractingInit, HandsTheExtractedPayloadToANewerEngine)
{
    ScratchDir engine;
    ASSERT_TRUE(CopyFileW(Tool(L"HandOverProbe.exe").c_str(), (engine / L"Install.exe").c_str(), FALSE));
    EngineRegistration registration(engine.Path(), L"2.1.0.0");
    const std::wstring program = MakeInstaller(ProductPayload(NewGuidString()));

    EXPECT_EQ(static_cast<DWORD>(ExitHandedOver), testsupport::RunProgramForExitCode(program, L"/silent"));
    // The probe is a process of its own and may still be running after Setup.exe has ended, so
    // here the wait is needed.
    const std::vector<std::wstring> lines = WaitForLines(engine / L"started.txt");
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ(L"/silent", lines[0]);
    EXPECT_EQ(L"-extractPath", lines[1]);
    // The newer engine works from the payload, which therefore stays.
    EXPECT_TRUE(Exists(lines[2] + L"Install.ini"));
    // No run is left that would remove the payload, so a model made for this purpose is given the
    // folder and cleans it up.
    ZylInstallModel owner;
    owner.extractPath = lines[2];
    owner.Cleanup();
    EXPECT_FALSE(Exists(lines[2]));
}

// A payload that cannot be extracted whole is not handed on: the run reads
// the program's own folder, which here holds no configuration.
TEST_F(SelfExtractingInit, DamagedPayloadIsNeitherUsedNorHandedOn)
{
    ScratchDir engine;
    ASSERT_TRUE(CopyFileW(Tool(L"HandOverProbe.exe").c_str(), (engine / L"Install.exe").c_str(), FALSE));
    // A newer engine stands ready, so the run would be handed over if the damaged payload counted.
    EngineRegistration registration(engine.Path(), L"2.1.0.0");
    const std::vector<std::wstring> before = PayloadFolders();
    const std::wstring program = MakeInstaller(PayloadZip(true));

    EXPECT_EQ(static_cast<DWORD>(ExitConfigFailed), testsupport::RunProgramForExitCode(program, L"/silent"));
    EXPECT_EQ(before, PayloadFolders());
    EXPECT_FALSE(Exists(engine / L"started.txt"));
}

} // namespace
