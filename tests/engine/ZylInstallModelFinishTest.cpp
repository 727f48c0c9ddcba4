// Finishing: the uninstaller and its skin in the information folder, the
// Uninstall entry in its view, the uninstall shortcut and the reboot.
#include "engine/ZylInstallModel.h"

#include "common/BackgroundCalls.h"
#include "common/GuidHelpers.h"
#include "common/PathHelpers.h"
#include "common/SystemHelpers.h"
#include "common/ZylInstallCmdParse.h"
#include "common/ZylRegKey.h"
#include "config/InstalledProduct.h"
#include "engine/InstallExitCode.h"
#include "tests/support/FakeSystemInfo.h"
#include "tests/support/FakeUIController.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

namespace {

using testsupport::Exists;
using testsupport::ReadBytes;
using testsupport::ScratchDir;
using testsupport::WriteBytes;

class FinishTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZylInstallCmdParse::Instance()->Parse(L"/silent");
        model.SetUIController(&controller);
        WriteBytes(source / L"Uninstall.dat", "uninstaller");
        WriteBytes(source / L"ZylInstallRes.zip", "skin");
        WriteBytes(source / L"ProbeSkin.zip", "probe skin");
        model.extractPath = source.Path();
        model.infoFolder = AddBackslash(info.Path());
        model.installPath = L"C:\\Program Files (x86)\\Velm\\Probe";
        InstallConfig& config = model.config;
        config.ProjectGUID = NewGuidString();
        config.ProjectName = L"Probe Writer";
        config.ProjectGroup = L"ZylTest-" + NewGuidString();
        config.UninsCaption = L"Remove Probe";
        config.Res = L"ProbeSkin.zip";
        config.DisplayVersion = L"1.2.3";
        config.Pictures = {L"a.png", L"b.png"};
        config.IniUTF8 = true;
        model.needSpace = 10ull << 30;
        entry = GetUninstallEntryPath(config.ProjectGUID);
        linkFolder = GetShellFolderPath(CSIDL_COMMON_PROGRAMS, false) + L"\\" + config.ProjectGroup;
    }
    void TearDown() override
    {
        WaitForBackgroundCalls();
        ZylInstallCmdParse::Instance()->Parse(L"");
        model.SetUIController(nullptr);
        for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY})
            ZylRegKey(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS | view).DeleteKey(entry);
        DeleteFileW((linkFolder + L"\\Remove Probe.lnk").c_str());
        RemoveDirectoryW(linkFolder.c_str());
    }

    // A missing entry, a missing value and a value of another kind all give "<missing>", so an
    // empty string in the registry can still be told from no string at all.
    std::wstring Text(const std::wstring& name, REGSAM view = KEY_WOW64_32KEY) const
    {
        ZylRegKey key(HKEY_LOCAL_MACHINE, KEY_READ | view);
        if (!key.OpenForRead(entry) || key.GetValueKind(name) != RegValueString)
            return L"<missing>";
        return key.GetString(name);
    }
    // Returns -2 for a missing value or one of another kind, which none of the expected numbers
    // equals; 0 would hide a missing IsInter.
    int Dword(const std::wstring& name) const
    {
        ZylRegKey key(HKEY_LOCAL_MACHINE, KEY_READ | KEY_WOW64_32KEY);
        return key.OpenForRead(entry) && key.GetValueKind(name) == RegValueDword ? key.GetDword(name) : -2;
    }
    // Plants what an earlier run would have left, so it has to be called before Finish. The GUID
    // is new, so a test's first call has to make the key.
    void Write(REGSAM view, const std::wstring& name, const std::wstring& value)
    {
        ZylRegKey key(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS | view);
        key.Open(entry, true);
        key.SetString(name, value);
    }

    // Declared before the model, which holds a pointer to it: members are destroyed in reverse
    // order, so the controller outlives the model.
    FakeUIController controller;
    ZylInstallModel model;
    ScratchDir source;
    ScratchDir info;
    std::wstring entry;
    std::wstring linkFolder;
};

TEST_F(FinishTest, DeploysTheUninstallerAndWritesTheEntry)
{
    model.Finish();
    // The shortcut is saved in the background; the process waits for it.
    WaitForBackgroundCalls();

    const std::wstring uninstaller = info / (model.config.ProjectGUID + L".exe");
    EXPECT_EQ("uninstaller", ReadBytes(uninstaller));
    // The skin the windows used, not the default one.
    EXPECT_EQ("probe skin", ReadBytes(info / L"ProbeSkin.zip"));
    EXPECT_FALSE(Exists(info / L"ZylInstallRes.zip"));
    const std::wstring link = linkFolder + L"\\Remove Probe.lnk";
    EXPECT_TRUE(Exists(link));

    EXPECT_EQ(L"Probe Writer", Text(L"DisplayName"));
    EXPECT_EQ(L"\"" + uninstaller + L"\"", Text(L"UninstallString"));
    EXPECT_EQ(uninstaller, Text(L"DisplayIcon"));
    EXPECT_EQ(link, Text(L"LinkFile"));
    EXPECT_EQ(L"Remove Probe", Text(L"UninsCaption"));
    EXPECT_EQ(L"C:\\Program Files (x86)\\Velm\\Probe", Text(L"InstallPath"));
    EXPECT_EQ(L"Zylotec", Text(L"Publisher"));
    EXPECT_EQ(L"ProbeSkin.zip", Text(L"Res"));
    EXPECT_EQ(L"1.2.3", Text(L"DisplayVersion"));
    EXPECT_EQ(L"a.png;b.png", Text(L"Picture"));
    EXPECT_EQ(0, Dword(L"IsInter"));
    EXPECT_EQ(1, Dword(L"IniUTF8"));
    EXPECT_EQ(10485760, Dword(L"EstimatedSize"));
    EXPECT_EQ(L"<missing>", Text(L"DisplayName", KEY_WOW64_64KEY));
    EXPECT_EQ(InstallState::Finished, model.GetState());
    EXPECT_TRUE(controller.boxes.empty());
}

// Without its uninstaller the product could never be removed: the run
// fails with its own code and writes neither the entry nor its shortcut.
TEST_F(FinishTest, WithoutUninstallDatTheRunFailsAndWritesNoEntry)
{
    DeleteFileW((source / L"Uninstall.dat").c_str());
    EXPECT_EQ(ExitUninstallerFailed, ExitCodeOf([&] { model.Finish(); }));
    EXPECT_FALSE(Exists(info / (model.config.ProjectGUID + L".exe")));
    EXPECT_FALSE(ZylRegKey(HKEY_LOCAL_MACHINE, KEY_READ | KEY_WOW64_32KEY).KeyExists(entry));
    EXPECT_FALSE(Exists(linkFolder + L"\\Remove Probe.lnk"));
    EXPECT_NE(InstallState::Finished, model.GetState());
}

TEST_F(FinishTest, SkinNameWithoutAFileNameFallsBackToTheDefault)
{
    for (const wchar_t* res : {L"", L"..\\Elsewhere.zip", L"C:\\Skin.zip", L".."}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(res)));
        model.config.Res = res;
        model.Finish();
        EXPECT_EQ("skin", ReadBytes(info / L"ZylInstallRes.zip"));
        EXPECT_EQ(L"ZylInstallRes.zip", Text(L"Res"));
        EXPECT_TRUE(testsupport::Exists(info.Path()) && GetFileAttributesW(info.Path().c_str()) & FILE_ATTRIBUTE_DIRECTORY);
        // Takes away this pass's copy, so the next name has to bring its own and cannot pass on
        // the file left behind.
        DeleteFileW((info / L"ZylInstallRes.zip").c_str());
    }
    // One of the names points one level above the information folder; nothing may appear there.
    EXPECT_FALSE(Exists(GetParentPath(info.Path()) + L"\\Elsewhere.zip"));
}

TEST_F(FinishTest, EarlierEntryIsReplaced)
{
    ScratchDir old;
    WriteBytes(old / L"old.lnk", "shortcut");
    WriteBytes(old / L"old64.lnk", "shortcut");
    Write(KEY_WOW64_32KEY, L"LinkFile", old / L"old.lnk");
    Write(KEY_WOW64_32KEY, L"DisplayVersion", L"0.9");
    // Written as two literals so that the digit 2 is not read as part of the hex escape.
    Write(KEY_WOW64_32KEY, L"SharedComponent", L"[Suite>Extra>\x7f" L"2]");
    Write(KEY_WOW64_64KEY, L"LinkFile", old / L"old64.lnk");
    // With no version configured, Finish has nothing to write for DisplayVersion, so the planted
    // 0.9 shows whether old values are kept.
    model.config.DisplayVersion.clear();

    model.Finish();

    EXPECT_FALSE(Exists(old / L"old.lnk"));
    EXPECT_FALSE(Exists(old / L"old64.lnk"));
    // Values this run does not write stay.
    EXPECT_EQ(L"0.9", Text(L"DisplayVersion"));
    EXPECT_EQ(L"[Suite>Extra>\x7f" L"2]", Text(L"SharedComponent"));
    EXPECT_FALSE(ZylRegKey(HKEY_LOCAL_MACHINE, KEY_READ | KEY_WOW64_64KEY).KeyExists(entry));
}

// On 32-bit Windows the 64-bit view is the one view, and its entry the one
// this run is writing: it is not removed.
TEST_F(FinishTest, OnlyA64BitWindowsHasASecondViewToClear)
{
    Write(KEY_WOW64_64KEY, L"DisplayName", L"other view");
    // Makes the model see a 32-bit system while the registry underneath keeps its two views, so
    // the planted 64-bit entry can still be read apart from the new one.
    FakeSystemInfo fake;
    fake.architecture = PROCESSOR_ARCHITECTURE_INTEL;
    model.Finish();
    EXPECT_EQ(L"other view", Text(L"DisplayName", KEY_WOW64_64KEY));
    EXPECT_EQ(L"Probe Writer", Text(L"DisplayName"));
}

TEST_F(FinishTest, ProductLogsStayWhenTheInternationalUninstallerIsCopied)
{
    model.config.IsInter = true;
    WriteBytes(source / L"Uninstall.lng", "strings");
    // Copied under the product's name, this file would land on the product's own XML log,
    // GUID.xml, and replace its records.
    WriteBytes(source / L"Uninstall.xml", "stray");
    WriteBytes(info / (model.config.ProjectGUID + L".xml"), "<log/>");
    model.Finish();
    EXPECT_EQ("strings", ReadBytes(info / (model.config.ProjectGUID + L".lng")));
    EXPECT_EQ("<log/>", ReadBytes(info / (model.config.ProjectGUID + L".xml")));
    EXPECT_EQ(1, Dword(L"IsInter"));
}

TEST_F(FinishTest, RebootIsOfferedOnlyInInteractiveRuns)
{
    model.rebootNeeded = true;
    model.Finish();
    EXPECT_TRUE(controller.boxes.empty());
    EXPECT_EQ(InstallState::Finished, model.GetState());

    ZylInstallCmdParse::Instance()->Parse(L"");
    // The first Finish left the state at Finished, so it is set back; otherwise the last check
    // would hold without the second call doing anything.
    model.state = InstallState::Installing;
    // Set before the call, because the question is asked and answered inside Finish.
    controller.answer = 2;
    model.Finish();
    ASSERT_EQ(1u, controller.boxes.size());
    EXPECT_EQ(42, controller.boxes[0].id);
    EXPECT_TRUE(model.rebootNeeded);
    EXPECT_EQ(InstallState::Finished, model.GetState());
}


TEST_F(FinishTest, AnUninstallerThatCannotBeDeployedEndsTheRunWith6AndLeavesNothingDeployed)
{
    // Without its skin the uninstaller could not remove the product.
    DeleteFileW((source / L"ProbeSkin.zip").c_str());
    EXPECT_EQ(ExitUninstallerFailed, ExitCodeOf([&] { model.Finish(); }));
    EXPECT_FALSE(Exists(info / (model.config.ProjectGUID + L".exe")));
    EXPECT_FALSE(Exists(info / L"ProbeSkin.zip"));
    EXPECT_EQ(L"<missing>", Text(L"DisplayName"));
    EXPECT_NE(InstallState::Finished, model.GetState());
}

} // namespace
