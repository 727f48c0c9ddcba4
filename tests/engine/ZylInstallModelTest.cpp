#include "engine/ZylInstallModel.h"

#include "common/GuidHelpers.h"
#include "common/Handles.h"
#include "common/LanguageCodes.h"
#include "common/SystemHelpers.h"
#include "common/ZylInstallCmdParse.h"
#include "common/ZylInstallLog.h"
#include "common/ZylRegKey.h"
#include "common/ZylUIMessageProxy.h"
#include "common/ZylUniqueAppInstance.h"
#include "engine/InstallExitCode.h"
#include "tests/engine/ModelFixtures.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FakeUIController.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

using testsupport::Exists;
using testsupport::Fixture;
using testsupport::ScratchDir;
using testsupport::WriteBytes;
using modeltest::GuardMutexName;
using modeltest::MutexExists;
using modeltest::PayloadFolder;
using modeltest::WriteInstallIni;

// Key below HKEY_CLASSES_ROOT that holds one value per product, named by its ProjectGUID, with the
// language code as text.
const wchar_t kLanguageKey[] = L"VelmInstallLanguage";

// The silent flag lives in a process-wide object, so it is cleared before and after each test;
// left on, it would change DefaultApply for the next one.
class ZylInstallModelTest : public ::testing::Test {
protected:
    void SetUp() override { ZylInstallCmdParse::Instance()->silent = false; }
    void TearDown() override { ZylInstallCmdParse::Instance()->silent = false; }

    // Adds the closing backslash, which the folders given to ReadConfigFiles carry throughout
    // these tests. ReadConfig starts from extractPath without one and adds it itself.
    static std::wstring Folder(const wchar_t* name)
    {
        return Fixture(std::wstring(L"engine\\fixtures\\") + name) + L"\\";
    }

    ZylInstallModel model;
};

TEST_F(ZylInstallModelTest, ReadsIniConfigurationAndPackageList)
{
    InstallConfig config;
    ASSERT_TRUE(model.ReadConfigFiles(Folder(L"config-ini"), config));
    EXPECT_EQ(L"{5D1C2B3A-0F4E-4A6B-9C8D-7E6F5A4B3C2D}", config.ProjectGUID);
    EXPECT_EQ(L"Sample Product", config.ProjectName);
    EXPECT_EQ((std::vector<std::wstring>{L"core.7z", L"extra.zip"}), config.PackageFiles);
    EXPECT_FALSE(config.DefaultApply);
}

TEST_F(ZylInstallModelTest, SilentRunAcceptsTheLicence)
{
    // The folder is the one of the test above, where DefaultApply stays false, so the flag alone
    // makes the difference.
    ZylInstallCmdParse::Instance()->silent = true;
    InstallConfig config;
    ASSERT_TRUE(model.ReadConfigFiles(Folder(L"config-ini"), config));
    EXPECT_TRUE(config.DefaultApply);
}

TEST_F(ZylInstallModelTest, XmlModeKeepsConstructorValues)
{
    InstallConfig config;
    ASSERT_TRUE(model.ReadConfigFiles(Folder(L"config-xml"), config));
    // Compared with a fresh object and not with fixed values, so the test still holds when a
    // default changes. Reading succeeds here even though no GUID was set; the refusal comes later,
    // in ReadConfig.
    const InstallConfig fresh;
    EXPECT_EQ(fresh.ProjectGUID, config.ProjectGUID);
    EXPECT_EQ(fresh.ProjectName, config.ProjectName);
    EXPECT_EQ(fresh.Debug, config.Debug);
    EXPECT_TRUE(config.PackageFiles.empty());
}

TEST_F(ZylInstallModelTest, FolderWithoutConfigurationFails)
{
    ScratchDir empty;
    InstallConfig config;
    EXPECT_FALSE(model.ReadConfigFiles(empty.Path() + L"\\", config));
}

TEST_F(ZylInstallModelTest, ReadConfigSwapsTheInstallerMutexForTheProductMutex)
{
    ScratchDir folder;
    const std::wstring guid = NewGuidString();
    WriteInstallIni(folder.Path(), guid, "Debug=0\r\n");
    std::shared_ptr<ZylUniqueAppInstance> guard = GetUniqueAppInstance();
    const std::wstring starting = L"ZylTest-" + NewGuidString();
    ASSERT_TRUE(guard->Create(starting));
    GetInstallLog()->enabled = true;

    model.extractPath = folder.Path();
    model.ReadConfig(false);

    EXPECT_EQ(folder.Path() + L"\\", model.config.ConfigFolder);
    EXPECT_FALSE(MutexExists(GuardMutexName(starting)));
    EXPECT_TRUE(MutexExists(GuardMutexName(guid)));
    EXPECT_FALSE(GetInstallLog()->enabled);
    guard->Release();
}

TEST_F(ZylInstallModelTest, DebugSettingSwitchesTheLogOn)
{
    ScratchDir folder;
    WriteInstallIni(folder.Path(), NewGuidString(), "Debug=1\r\n");
    GetInstallLog()->enabled = false;
    model.extractPath = folder.Path();
    model.ReadConfig(false);
    EXPECT_TRUE(GetInstallLog()->enabled);
    GetInstallLog()->enabled = false;
    GetUniqueAppInstance()->Release();
}

struct LanguageCase {
    const char* name;
    bool isInter;
    const wchar_t* language;
    // Compared only when a written value is expected. The 0 of the NotInternational row is never
    // read, because there the 3 set beforehand has to stay.
    int index;
    // Null: no value is written.
    const wchar_t* written;
};

class LanguageTable : public ZylInstallModelTest, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(LanguageTable, ChoosesAndRecordsTheLanguage)
{
    const LanguageCase& c = GetParam();
    model.config.ProjectGUID = NewGuidString();
    model.config.IsInter = c.isInter;
    model.config.Language = c.language;
    // No row expects 3, so any other index seen afterwards was set by InitLanguage.
    model.config.LanguageIndex = 3;
    model.InitLanguage();

    ZylRegKey key(HKEY_CLASSES_ROOT, KEY_ALL_ACCESS);
    // The key may not exist when nothing was ever recorded; that counts as not written and is no
    // error.
    const bool opened = key.Open(kLanguageKey);
    const bool written = opened && key.ValueExists(model.config.ProjectGUID);
    if (c.written) {
        EXPECT_EQ(c.index, model.config.LanguageIndex);
        ASSERT_TRUE(written);
        EXPECT_EQ(c.written, key.GetString(model.config.ProjectGUID));
    } else {
        EXPECT_EQ(3, model.config.LanguageIndex);
        EXPECT_FALSE(written);
    }
    // The value is named by a GUID made for this run, so only the test's own entry is deleted and
    // the key stays.
    if (written)
        RegDeleteValueW(key.key, model.config.ProjectGUID.c_str());
}

// A code from the list is recorded as it is, EN with index 2 and JP with 4. A code that is not in
// the list, such as DE, ends at index 1 and is recorded as CHS.
INSTANTIATE_TEST_SUITE_P(
    Model, LanguageTable,
    ::testing::Values(LanguageCase{"English", true, L"EN", 2, L"EN"},
                      LanguageCase{"Japanese", true, L"JP", 4, L"JP"},
                      LanguageCase{"LowerCaseMatchesNothing", true, L"chs", 1, L"CHS"},
                      LanguageCase{"UnknownCode", true, L"DE", 1, L"CHS"},
                      LanguageCase{"NotInternational", false, L"EN", 0, nullptr}),
    [](const ::testing::TestParamInfo<LanguageCase>& info) { return info.param.name; });

TEST_F(ZylInstallModelTest, WithoutLanguageTheSystemLanguageIsTaken)
{
    model.config.ProjectGUID = NewGuidString();
    model.config.IsInter = true;
    model.InitLanguage();
    // Worked out from the machine's own language, so the test is not tied to one language of
    // Windows.
    const int expected = LanguageCodes::IndexOf(GetSystemLanguageAbbrev());
    EXPECT_EQ(expected, model.config.LanguageIndex);
    ZylRegKey key(HKEY_CLASSES_ROOT, KEY_ALL_ACCESS);
    ASSERT_TRUE(key.Open(kLanguageKey));
    EXPECT_EQ(LanguageCodes::Codes[expected], key.GetString(model.config.ProjectGUID));
    RegDeleteValueW(key.key, model.config.ProjectGUID.c_str());
}

// Fills an existing folder like an unpacked payload. CreateDirectoryW makes one level at a time,
// so "Other" comes before "Other\Deep". Its result is ignored because a folder may be filled
// repeatedly, and an existing subfolder does no harm.
void MakeTree(const std::wstring& root, bool withOther)
{
    CreateDirectoryW((root + L"\\Files").c_str(), nullptr);
    CreateDirectoryW((root + L"\\Driver").c_str(), nullptr);
    WriteBytes(root + L"\\Install.ini", "[Install]\r\n");
    WriteBytes(root + L"\\Files\\core.7z", "7z");
    WriteBytes(root + L"\\Driver\\setup.exe", "MZ");
    if (withOther) {
        CreateDirectoryW((root + L"\\Other").c_str(), nullptr);
        CreateDirectoryW((root + L"\\Other\\Deep").c_str(), nullptr);
        WriteBytes(root + L"\\Other\\Deep\\notes.txt", "x");
    }
}

TEST_F(ZylInstallModelTest, CleanupRemovesTheExtractedPayload)
{
    PayloadFolder payload;
    MakeTree(payload.path, false);
    model.extractPath = payload.path + L"\\";
    model.Cleanup();
    EXPECT_FALSE(Exists(payload.path));
}

TEST_F(ZylInstallModelTest, CleanupLeavesOtherSubfoldersOfThePayload)
{
    PayloadFolder payload;
    MakeTree(payload.path, true);
    model.extractPath = payload.path + L"\\";
    model.Cleanup();
    EXPECT_FALSE(Exists(payload / L"Install.ini"));
    // Files are deleted at every depth, but of the subfolders only Files and Driver are removed
    // themselves. The emptied Other\Deep remains, and with it the payload folder.
    EXPECT_FALSE(Exists(payload / L"Other\\Deep\\notes.txt"));
    EXPECT_FALSE(Exists(payload / L"Files"));
    EXPECT_FALSE(Exists(payload / L"Driver"));
    EXPECT_TRUE(Exists(payload / L"Other\\Deep"));
}

TEST_F(ZylInstallModelTest, CleanupRefusesFoldersTheUserNamed)
{
    ScratchDir user;
    // A GUID as the name is not enough: the folder lies in the user's directory and must be left
    // alone.
    const std::wstring guidNamed = user / NewGuidString();
    CreateDirectoryW(guidNamed.c_str(), nullptr);
    PayloadFolder payload;
    // Begins like a genuine payload folder but leads out of it. From C:\ProgramData\{guid} the two
    // steps up reach C:\, and substr(3) drops the user path's own "C:\", so the whole names the
    // user's folder. Comparing only the start of the path would accept it.
    const std::wstring escaping = payload.path + L"\\..\\..\\" + user.Path().substr(3);
    for (const std::wstring& folder : {user.Path(), user.Path() + L"\\", guidNamed, escaping}) {
        SCOPED_TRACE(std::string(folder.begin(), folder.end()));
        // The tree is made and checked through the plain path, while Cleanup gets the roundabout
        // one.
        const std::wstring root = folder == escaping ? user.Path() : folder;
        MakeTree(root, true);
        model.extractPath = folder;
        model.Cleanup();
        EXPECT_TRUE(Exists(root + L"\\Install.ini"));
        EXPECT_TRUE(Exists(root + L"\\Files\\core.7z"));
        EXPECT_TRUE(Exists(root + L"\\Other\\Deep\\notes.txt"));
    }
}

// "-extractPath" may name any folder: the clean-up removes only a payload
// that a run extracted (it carries the extraction's mark), never another
// product's GUID-named folder below ProgramData or a folder without it.
TEST_F(ZylInstallModelTest, CleanupRemovesOnlyTheRunsOwnPayload)
{
    ScratchDir user;
    const std::wstring unmarkedElsewhere = user / NewGuidString();
    CreateDirectoryW(unmarkedElsewhere.c_str(), nullptr);
    PayloadFolder otherProduct(false);
    PayloadFolder own;
    const struct {
        const char* name;
        std::wstring folder;
        bool removed;
    } rows[] = {
        {"another product's folder below ProgramData", otherProduct.path, false},
        {"a GUID-named folder without the mark", unmarkedElsewhere, false},
        {"the run's own payload", own.path, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        MakeTree(row.folder, true);
        ZylInstallModel run;
        run.extractPath = row.folder + L"\\";
        run.Cleanup();
        EXPECT_EQ(!row.removed, Exists(row.folder + L"\\Install.ini"));
        EXPECT_EQ(!row.removed, Exists(row.folder + L"\\Files\\core.7z"));
        EXPECT_EQ(!row.removed, Exists(row.folder + L"\\Other\\Deep\\notes.txt"));
    }
}

TEST_F(ZylInstallModelTest, CleanupWithoutExtractPathDeletesNothing)
{
    ScratchDir folder;
    WriteBytes(folder / L"keep.txt", "x");
    // With an empty extractPath a file pattern could end up relative to the current directory, so
    // that is pointed at a folder where a deletion would show.
    SetCurrentDirectoryW(folder.Path().c_str());
    model.Cleanup();
    EXPECT_TRUE(Exists(folder / L"keep.txt"));
    // Windows does not remove a folder that is a process's current directory, so the test leaves
    // it before the scratch folder is taken away.
    SetCurrentDirectoryW(testsupport::ProgramDir().c_str());
}

TEST_F(ZylInstallModelTest, StartsIdleAndTheProcessHasOneModel)
{
    // Checks the number as well as the name further down: Idle has to be 0.
    EXPECT_EQ(0, static_cast<int>(model.GetState()));
    EXPECT_FALSE(model.IsCancelled());
    EXPECT_EQ(GetInstallModel(), GetInstallModel());
    EXPECT_EQ(InstallState::Idle, GetInstallModel()->GetState());
}

TEST_F(ZylInstallModelTest, UIControllerGoesToTheMessageProxy)
{
    FakeUIController controller;
    model.SetUIController(&controller);
    EXPECT_EQ(&controller, ZylUIMessageProxy::Instance()->GetController());
    // The controller is a local object, and the proxy would otherwise keep its address after the
    // test.
    model.SetUIController(nullptr);
}

// The failure paths end the process, so they run in a helper program.
class ReadConfigExit : public ::testing::Test {
protected:
    // Runs the probe on a folder and returns its exit code; an empty path means no argument at
    // all. The path must not end in a backslash, which would escape the closing quote.
    static DWORD Probe(const std::wstring& program, const std::wstring& extractPath)
    {
        return testsupport::RunProgramForExitCode(program, extractPath.empty() ? L"" : L"\"" + extractPath + L"\"");
    }
    static std::wstring ProbeProgram() { return testsupport::ProgramDir() + L"\\ModelConfigProbe.exe"; }
};

TEST_F(ReadConfigExit, MissingConfigurationEndsWith3AndKeepsTheUsersFolder)
{
    ScratchDir user;
    WriteBytes(user / L"thesis.doc", "mine");
    EXPECT_EQ(static_cast<DWORD>(ExitConfigFailed), Probe(ProbeProgram(), user.Path()));
    EXPECT_TRUE(Exists(user / L"thesis.doc"));
}

TEST_F(ReadConfigExit, MissingConfigurationRemovesTheExtractedPayload)
{
    PayloadFolder payload;
    // Install.ini is missing, so reading fails as in the test above. This folder lies where
    // payloads are extracted, though, and is therefore removed before the run ends.
    WriteBytes(payload / L"Files.ini", "[Files]\r\n");
    EXPECT_EQ(static_cast<DWORD>(ExitConfigFailed), Probe(ProbeProgram(), payload.path));
    EXPECT_FALSE(Exists(payload.path));
}

// What the issue saw: a configuration that cannot be read ended the run,
// and its clean-up deleted the files of the GUID-named folder it was given.
TEST_F(ReadConfigExit, AnotherProductsPayloadFolderIsReadNeverDeleted)
{
    PayloadFolder other(false);
    WriteBytes(other / L"settings.dat", "another product's");
    EXPECT_EQ(static_cast<DWORD>(ExitConfigFailed), Probe(ProbeProgram(), other.path));
    EXPECT_EQ("another product's", testsupport::ReadBytes(other / L"settings.dat"));
}

// The uninstaller's rule for the product key: one plain name of at most 128
// characters. A key it refuses would install a product no one can remove.
TEST_F(ZylInstallModelTest, ProjectGuidThatNoUninstallerTakesEndsWith3AndSaysWhy)
{
    ZylInstallCmdParse::Instance()->silent = true;
    FakeUIController controller;
    const struct {
        const char* name;
        std::wstring guid;
        int code;
    } rows[] = {
        {"129 characters", std::wstring(129, L'A'), ExitConfigFailed},
        {"backslash", L"Review\\Two", ExitConfigFailed},
        {"slash", L"Review/Two", ExitConfigFailed},
        {"colon", L"Review:Two", ExitConfigFailed},
        {"dots", L"..", ExitConfigFailed},
        {"128 characters", L"{" + std::wstring(126, L'B') + L"}", -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ScratchDir folder;
        WriteInstallIni(folder.Path(), row.guid);
        WriteBytes(folder / L"Files.ini", "[Files]\r\n");
        ZylInstallModel run;
        run.SetUIController(&controller);
        run.extractPath = folder.Path();
        CapturedLog log(folder / L"log.txt");
        EXPECT_EQ(row.code, ExitCodeOf([&] { run.ReadConfig(false); }));
        EXPECT_EQ(row.code == ExitConfigFailed, log.Text().find(L"is not one plain name") != std::wstring::npos);
        run.SetUIController(nullptr);
        GetUniqueAppInstance()->Release();
    }
}

TEST_F(ReadConfigExit, EmptyProjectGuidEndsWith3)
{
    ScratchDir folder;
    // The file can be read, but the product mutex and the recorded language are both named by the
    // GUID, so the run cannot go on without one.
    WriteInstallIni(folder.Path(), L"");
    EXPECT_EQ(static_cast<DWORD>(ExitConfigFailed), Probe(ProbeProgram(), folder.Path()));
}

// "Install.xml" leaves the constructor's empty ProjectGUID, so no product
// can be named: the run is refused like one without a GUID.
TEST_F(ReadConfigExit, XmlModeEndsWith3)
{
    EXPECT_EQ(static_cast<DWORD>(ExitConfigFailed), Probe(ProbeProgram(), Fixture(L"engine\\fixtures\\config-xml")));
    EXPECT_TRUE(Exists(Fixture(L"engine\\fixtures\\config-xml\\Install.xml")));
}

TEST_F(ReadConfigExit, ProductBeingInstalledEndsWith13)
{
    ScratchDir folder;
    const std::wstring guid = NewGuidString();
    WriteInstallIni(folder.Path(), guid);
    UniqueHandle held(CreateMutexW(nullptr, TRUE, GuardMutexName(guid).c_str()));
    ASSERT_TRUE(held.Valid());
    EXPECT_EQ(static_cast<DWORD>(ExitAlreadyRunning), Probe(ProbeProgram(), folder.Path()));
    held.Reset();
    EXPECT_EQ(0u, Probe(ProbeProgram(), folder.Path()));
}

TEST_F(ReadConfigExit, WithoutExtractPathTheProgramsFolderIsRead)
{
    ScratchDir folder;
    const std::wstring probe = folder / L"ModelConfigProbe.exe";
    // The probe reads the folder it lies in, so a copy is run from a folder whose contents the
    // test controls: first without Install.ini, then with it.
    ASSERT_TRUE(CopyFileW(ProbeProgram().c_str(), probe.c_str(), FALSE));
    EXPECT_EQ(static_cast<DWORD>(ExitConfigFailed), Probe(probe, L""));
    WriteInstallIni(folder.Path(), NewGuidString());
    EXPECT_EQ(0u, Probe(probe, L""));
}

} // namespace
