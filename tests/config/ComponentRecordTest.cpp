/*
 * Checks how a component's record is filled from its install node and how the version noted by an
 * earlier installation is found again. The first tests set node fields and compare them with the
 * record that MakeComponentRecord returns. The others write a small log into a scratch folder and
 * let ReadLoggedVersion look up the node's entry by tree path or alias.
 */
#include "config/ComponentRecord.h"

#include <gtest/gtest.h>

#include "config/ZylInstallNode.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(MakeComponentRecord, CopiesTheNodeAndLeavesTheModelsFields)
{
    ZylInstallNode node(L"Tools");
    node.TreePath = L"Suite>Tools>";
    // The record holds the opposite, Hidden, so false here has to come out as true.
    node.Visible = false;
    node.SharedComponent = true;
    node.Needed = true;
    node.IsX64 = true;
    // Has no field of its own in the comparison below; it shows up as RegistryViewFlag.
    node.WriteSingleReg = true;
    node.CompAlias = L"Old Tools";
    node.PackagePath = L"C:\\pkg\\tools.zip";
    node.LogPath = L"C:\\info\\SharedComponents.isu";
    node.AppPath = L"Velm\\Tools";
    node.OldVerKey = L"Software\\Velm";
    node.MainApp = L"tools.exe";
    node.GUID = L"{G}";
    node.AppName = L"Velm Tools";
    node.Version = L"1.2";
    node.ModuleVersion = L"3";
    node.SubProduct = L"Office";
    node.ModuleName = L"tools";
    node.OldVerRegForUninstall = L"Software\\Velm***Path***x";
    node.UninstallNodeIndex = 4;
    // Each list distinct: the record keeps them in another order than the node.
    node.IncludeFileGroup = {L"F1"};
    node.IncludeRegistry = {L"R1", L"R2"};
    node.IncludeShortCut = {L"S1"};
    node.IncludeDBEngine = {L"D1"};
    node.IncludeSystemEnvironment = {L"E1"};
    node.IncludeAssociation = {L"A1"};
    node.IncludeExecute = {L"X1"};
    node.IncludeWriteINI = {L"W1"};

    const ComponentRecord record = MakeComponentRecord(node);
    EXPECT_TRUE(record.Hidden);
    EXPECT_TRUE(record.SharedComponent);
    EXPECT_TRUE(record.Needed);
    EXPECT_TRUE(record.IsX64);
    EXPECT_TRUE(record.RegistryViewFlag);
    EXPECT_EQ(record.Caption, L"Tools");
    EXPECT_EQ(record.TreePath, L"Suite>Tools>");
    EXPECT_EQ(record.CompAlias, L"Old Tools");
    EXPECT_EQ(record.PackagePath, L"C:\\pkg\\tools.zip");
    EXPECT_EQ(record.LogPath, L"C:\\info\\SharedComponents.isu");
    EXPECT_EQ(record.AppPath, L"Velm\\Tools");
    EXPECT_EQ(record.OldVerKey, L"Software\\Velm");
    EXPECT_EQ(record.MainApp, L"tools.exe");
    EXPECT_EQ(record.GUID, L"{G}");
    EXPECT_EQ(record.Version, L"1.2");
    EXPECT_EQ(record.ModuleVersion, L"3");
    EXPECT_EQ(record.AppName, L"Velm Tools");
    EXPECT_EQ(record.SubProduct, L"Office");
    EXPECT_EQ(record.ModuleName, L"tools");
    EXPECT_EQ(record.OldVerRegForUninstall, L"Software\\Velm***Path***x");
    EXPECT_EQ(record.UninstallNodeIndex, 4);
    EXPECT_EQ(record.IncludeFileGroup, (std::vector<std::wstring>{L"F1"}));
    EXPECT_EQ(record.IncludeRegistry, (std::vector<std::wstring>{L"R1", L"R2"}));
    EXPECT_EQ(record.IncludeShortCut, (std::vector<std::wstring>{L"S1"}));
    EXPECT_EQ(record.IncludeDBEngine, (std::vector<std::wstring>{L"D1"}));
    EXPECT_EQ(record.IncludeSystemEnvironment, (std::vector<std::wstring>{L"E1"}));
    EXPECT_EQ(record.IncludeAssociation, (std::vector<std::wstring>{L"A1"}));
    EXPECT_EQ(record.IncludeExecute, (std::vector<std::wstring>{L"X1"}));
    EXPECT_EQ(record.IncludeWriteINI, (std::vector<std::wstring>{L"W1"}));
    // From here on the fields have no source in the node: they must be left empty or zero for
    // later code to fill.
    EXPECT_EQ(record.InstallPath, L"");
    EXPECT_EQ(record.PackageFolder, L"");
    EXPECT_EQ(record.ProjectGUID, L"");
    EXPECT_EQ(record.ProgressStep, 0);
}

// The test above sets WriteSingleReg; here Check64RegForOldVersion does it alone. A fresh node has
// neither, so the flag starts off, and it counts as visible, so Hidden is false.
TEST(MakeComponentRecord, RegistryViewFlagFollowsEitherProductFlag)
{
    ZylInstallNode node(L"A");
    EXPECT_FALSE(MakeComponentRecord(node).RegistryViewFlag);
    node.Check64RegForOldVersion = true;
    EXPECT_TRUE(MakeComponentRecord(node).RegistryViewFlag);
    EXPECT_FALSE(MakeComponentRecord(node).Hidden);
}

// The log files are written by hand here, in UTF-8, as an earlier
// installation left them.
TEST(ReadLoggedVersion, ReadsTheComponentsOwnEntry)
{
    testsupport::ScratchDir dir;
    const std::wstring log = dir / L"{P}.isu";
    // The other component's entry comes first, so a reader that took the first Version in the file
    // would return 9.9 instead of 1.5. The literals are split after \x7f, as the escape would
    // otherwise take the following 0 as one more hex digit.
    testsupport::WriteBytes(log, "[Other>\x7f" "0]\r\nVersion=9.9\r\n"
                                 "[Suite>Tools>\x7f" "0]\r\nSuite>Tools>=Suite>Tools>\x7f" "0\r\n"
                                 "Version=1.5\r\nModuleVersion=7\r\n");
    ZylInstallNode node(L"Tools");
    node.TreePath = L"Suite>Tools>";

    const LoggedVersion logged = ReadLoggedVersion(node, log, true);
    // The entry's own line has 0 after the 0x7F character and not "x64", so the component counts
    // as 32-bit although the last argument was true.
    EXPECT_FALSE(logged.IsX64);
    EXPECT_EQ(logged.Version, L"1.5");
    EXPECT_EQ(logged.ModuleVersion, L"7");
}

TEST(ReadLoggedVersion, FindsTheComponentThroughItsAlias)
{
    testsupport::ScratchDir dir;
    const std::wstring log = dir / L"{P}.isu";
    // No section carries the tree path "Tools>", so the entry can be found by the alias alone. The
    // alias has no ">" at its end but the section name does, so the lookup has to add it. The
    // "x64" after the separator is what sets IsX64.
    testsupport::WriteBytes(log, "[OldTools>\x7f" "0]\r\nOldTools=Tools\x7f" "x64\r\nVersion=0.9\r\n");
    ZylInstallNode node(L"Tools");
    node.TreePath = L"Tools>";
    node.CompAlias = L"OldTools";

    const LoggedVersion logged = ReadLoggedVersion(node, log, true);
    EXPECT_TRUE(logged.IsX64);
    EXPECT_EQ(logged.Version, L"0.9");
    // The entry has no ModuleVersion line, which gives an empty text and not a failure.
    EXPECT_EQ(logged.ModuleVersion, L"");
}

TEST(ReadLoggedVersion, MissingLogGivesEmptyTexts)
{
    testsupport::ScratchDir dir;
    ZylInstallNode node(L"Tools");
    node.TreePath = L"Tools>";
    // Both log formats are tried, as the extension may lead to different readers, and neither may
    // fail on an absent file.
    for (const wchar_t* name : {L"{P}.isu", L"{P}.xml"}) {
        const LoggedVersion logged = ReadLoggedVersion(node, dir / name, false);
        EXPECT_FALSE(logged.IsX64);
        EXPECT_EQ(logged.Version, L"");
        EXPECT_EQ(logged.ModuleVersion, L"");
    }
}

} // namespace
