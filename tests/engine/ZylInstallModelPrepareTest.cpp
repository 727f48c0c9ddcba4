// Preparation: the component tree from the packages, the needed space, the
// re-check from an installed product's log and the packages' integrity.
#include "engine/ZylInstallModel.h"

#include "common/GuidHelpers.h"
#include "common/PathHelpers.h"
#include "common/RunFolders.h"
#include "common/StringHelpers.h"
#include "common/SystemHelpers.h"
#include "common/ZylInstallCmdParse.h"
#include "common/ZylRegKey.h"
#include "common/ZylXmlUnzipProgress.h"
#include "config/InstalledProduct.h"
#include "config/ZylUninstallLog.h"
#include "config/ZylUninstallLogFactory.h"
#include "config/ZylZipUnzipper.h"
#include "engine/InstallExitCode.h"
#include "tests/config/ZipTestWriter.h"
#include "tests/support/FakeUIController.h"
#include "tests/support/MessageWindow.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowDriver.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>

namespace {

using testsupport::Exists;
using testsupport::ScratchDir;
using testsupport::WriteBytes;

// 20 x 2^20, that is 20,971,520 bytes. It is added once to the sum of the packages, not once for
// each of them.
constexpr std::uint64_t kReserve = 20ull << 20;

// A zip package whose root description is the given XML.
void WritePackage(const std::wstring& path, const std::string& xml, const std::string& content = "content")
{
    // The description lies at the root of the archive as package.xml. The second file is there for
    // its length, which lets callers give packages different sizes.
    WriteBytes(path, ziptest::BuildZip({ziptest::File("package.xml", xml), ziptest::File("bin/a.dll", content)}));
}

// Takes the expected size from the unzipper itself, so the space tests need no numbers that depend
// on the length of the XML texts.
std::uint64_t ZipSize(const std::wstring& path)
{
    ZylZipUnzipper zip;
    zip.Open(path);
    return zip.GetTotalSize();
}

// The caption CORE is also a variable, so its node is expected as "Suite>Core>". Docs and Samples
// both have DefaultChecked 0 and differ in Needed, which is what makes Docs checked all the same.
const char kSuiteXml[] = R"(<?xml version="1.0" encoding="utf-8"?>
<ALL>
  <Variables><CORE>Core</CORE></Variables>
  <ProductInfo><Version>1.2.0.0</Version><AppName>Probe</AppName><OldVerKey>Software\Probe</OldVerKey></ProductInfo>
  <Components>
    <Component Caption="Suite">
      <Component Caption="CORE"><Description>files</Description></Component>
      <Component Caption="Docs"><Description>d</Description><Needed>1</Needed><DefaultChecked>0</DefaultChecked></Component>
      <Component Caption="Samples"><Description>s</Description><DefaultChecked>0</DefaultChecked></Component>
    </Component>
  </Components>
</ALL>)";

// Depends on the suite in another spelling, Suite.ZIP, so package names have to match without
// regard to case. Extra joins the "Suite" node the first package made. Plugin stands at the top
// level here, but its DependOn moves it to "Suite>Core>Plugin>".
const char kAddOnXml[] = R"(<?xml version="1.0" encoding="utf-8"?>
<ALL>
  <Variables/>
  <ProductInfo><Version>1.0</Version><DependOn>Suite.ZIP</DependOn><IsX64>1</IsX64></ProductInfo>
  <Components>
    <Component Caption="Suite">
      <Component Caption="Extra"><Description>x</Description><SharedComponent>1</SharedComponent></Component>
    </Component>
    <Component Caption="Plugin"><Description>p</Description><DependOn>Core</DependOn><Visible>0</Visible></Component>
  </Components>
</ALL>)";

class PrepareTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZylInstallCmdParse::Instance()->Parse(L"");
        model.SetUIController(&controller);
        model.config.ProjectGUID = NewGuidString();
        model.config.ConfigFolder = AddBackslash(product.Path());
        model.extractPath = AddBackslash(product.Path());
    }
    void TearDown() override
    {
        ZylInstallCmdParse::Instance()->Parse(L"");
        model.SetUIController(nullptr);
        SetCurrentDirectoryW(testsupport::ProgramDir().c_str());
        model.DeleteTempFileAfterInstall();
        if (!model.infoFolder.empty())
            RemoveDirectoryW(model.infoFolder.c_str());
    }


    // Wants the full path with its closing ">", and gives nullptr when no node has it; tests that
    // use the result repeatedly assert it first.
    ZylInstallNode* Find(const std::wstring& treePath)
    {
        for (ZylInstallNode* node : model.nodes)
            if (node->TreePath == treePath)
                return node;
        return nullptr;
    }

    FakeUIController controller;
    ZylInstallModel model;
    ScratchDir product;
};

TEST_F(PrepareTest, BuildsOneTreeFromThePackages)
{
    // The contents differ in length, so a sum that took one package twice and left out the other
    // would not match.
    WritePackage(product / L"Suite.zip", kSuiteXml, std::string(5000, 's'));
    WritePackage(product / L"AddOn.zip", kAddOnXml, std::string(7000, 'a'));
    WritePackage(product / L"Left.zip", kSuiteXml);
    model.config.PackageFiles = {L"Suite.zip", L"AddOn.zip", L"Left.zip", L"Missing.zip"};
    model.config.CheckFileIni = true;
    // Left.zip is listed in PackageFiles and exists on disk, so this switch alone keeps it out of
    // the tree and out of the space.
    ZylInstallCmdParse::Instance()->Parse(L"/i Left.zip");
    MessageWindow page;
    // The progress object is shared by the process and gets the window just for the call, since
    // the window goes away at the end of the test.
    ZylXmlUnzipProgress::Instance()->SetHwnd(page.Handle());

    model.Prepare();
    ZylXmlUnzipProgress::Instance()->SetHwnd(nullptr);

    // The information folder is made and entered as the run's folder.
    const std::wstring info = GetProgramFilesX86Path() + L"Velmsoft Installation Information\\" + model.config.ProjectGUID;
    EXPECT_EQ(info + L"\\", model.infoFolder);
    EXPECT_TRUE(testsupport::Exists(info));
    // Only the missing package is told about; the left-out one is not read.
    ASSERT_EQ(1u, controller.boxes.size());
    EXPECT_EQ(20, controller.boxes[0].id);
    EXPECT_EQ(std::vector<std::wstring>{L"Missing.zip"}, controller.boxes[0].args);
    EXPECT_EQ((std::vector<std::wstring>{product / L"Suite.zip", product / L"AddOn.zip"}), model.xmlPackages);

    std::vector<std::wstring> paths;
    for (ZylInstallNode* node : model.nodes)
        paths.push_back(node->TreePath);
    const std::vector<std::wstring> expected = {L"Suite>", L"Suite>Core>", L"Suite>Docs>", L"Suite>Samples>",
                                                L"Suite>Extra>", L"Suite>Core>Plugin>"};
    // Nodes stand in the order they were added, not in tree order: Plugin comes last although its
    // parent is the second node.
    EXPECT_EQ(expected, paths);
    EXPECT_EQ(6, model.GetNodeCount());
    // Valid indexes run from 0 to 5; one step outside at either end gives nullptr.
    EXPECT_EQ(nullptr, model.GetNode(-1));
    EXPECT_EQ(nullptr, model.GetNode(6));

    ZylInstallNode* suite = Find(L"Suite>");
    ZylInstallNode* core = Find(L"Suite>Core>");
    ASSERT_TRUE(suite && core);
    // Both packages bring "Suite", and as a grouping node it belongs to neither of them.
    EXPECT_TRUE(suite->PackagePath.empty());
    EXPECT_EQ(product / L"Suite.zip", core->PackagePath);
    EXPECT_EQ(L"1.2.0.0", core->Version);
    EXPECT_EQ(L"Software\\Probe", core->OldVerKey);
    EXPECT_EQ(suite, core->Parent);
    // Core, Docs, Samples and Extra. Plugin counts below Core.
    EXPECT_EQ(4, suite->GetChildCount());
    // The second package's components hang below the first one's.
    EXPECT_EQ(core, Find(L"Suite>Core>Plugin>")->Parent);
    EXPECT_EQ(product / L"AddOn.zip", Find(L"Suite>Extra>")->PackagePath);
    EXPECT_TRUE(Find(L"Suite>Extra>")->IsX64);
    EXPECT_TRUE(Find(L"Suite>Docs>")->IsChecked());
    EXPECT_TRUE(Find(L"Suite>Docs>")->CheckedIsOne);
    EXPECT_FALSE(Find(L"Suite>Samples>")->IsChecked());

    EXPECT_EQ(model.infoFolder + model.config.ProjectGUID + L".isu", core->LogPath);
    // A shared component is recorded in one log above the products' own folders, not in this
    // product's log.
    EXPECT_EQ(GetProgramFilesX86Path() + L"Velmsoft Installation Information\\SharedComponents.isu",
              Find(L"Suite>Extra>")->LogPath);

    // Each package once, the hidden ones after the visible ones, plus the
    // reserve; no install path yet, so nothing twice.
    const std::uint64_t need = ZipSize(product / L"Suite.zip") + ZipSize(product / L"AddOn.zip") + kReserve;
    EXPECT_EQ(need, model.packageSpace);
    EXPECT_EQ(need, model.needSpace);
    EXPECT_EQ(1, page.TakeProgressNotices().finished);
}

TEST_F(PrepareTest, DefaultAllCheckChecksEveryNode)
{
    WritePackage(product / L"Suite.zip", kSuiteXml);
    model.config.PackageFiles = {L"Suite.zip"};
    // Overrides the DefaultChecked 0 of Samples, which stays unchecked in the test above.
    model.config.DefaultAllCheck = true;
    ZylInstallCmdParse::Instance()->Parse(L"/s");
    model.Prepare();
    for (ZylInstallNode* node : model.nodes)
        EXPECT_TRUE(node->IsChecked());
}

// A run killed before it installs anything leaves the information folder it
// made empty: the mark of its run folder names it, and the next run of
// either program removes it, but not while the run lives.
TEST_F(PrepareTest, TheInformationFolderThisRunMadeIsNamedForTheNextRun)
{
    WritePackage(product / L"Suite.zip", kSuiteXml);
    model.config.PackageFiles = {L"Suite.zip"};
    ZylInstallCmdParse::Instance()->Parse(L"/s");
    model.Prepare();
    ASSERT_FALSE(model.madeInfoFolder.empty());
    ASSERT_FALSE(model.tempFolder.empty());
    EXPECT_TRUE(HasRunMark(model.tempFolder));
    RemoveLeftoversOfEndedRuns();
    EXPECT_TRUE(IsDirectory(model.infoFolder));
    EXPECT_TRUE(IsDirectory(model.tempFolder));

    // Killed: no one holds its mark any more.
    model.runMark.Reset();
    RemoveLeftoversOfEndedRuns();
    EXPECT_FALSE(IsDirectory(model.infoFolder));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !IsDirectory(model.tempFolder); }, 30000));
}

TEST_F(PrepareTest, PackageWithoutDescriptionEndsWith1)
{
    WriteBytes(product / L"Bare.zip", ziptest::BuildZip({ziptest::File("bin/a.dll", "x")}));
    model.config.PackageFiles = {L"Bare.zip"};
    // ExitCodeOf gives back the code with which Prepare ends the run. The silent pass below has to
    // end with the same code but without the box.
    EXPECT_EQ(ExitPrepareFailed, ExitCodeOf([&] { model.Prepare(); }));
    ASSERT_EQ(1u, controller.boxes.size());
    EXPECT_EQ(20, controller.boxes[0].id);
    EXPECT_EQ(std::vector<std::wstring>{product / L"Bare.zip"}, controller.boxes[0].args);

    controller.boxes.clear();
    ZylInstallCmdParse::Instance()->Parse(L"/silent");
    EXPECT_EQ(ExitPrepareFailed, ExitCodeOf([&] { model.Prepare(); }));
    EXPECT_TRUE(controller.boxes.empty());
}

TEST_F(PrepareTest, ConfigurationFolderThatCannotBeEnteredEndsWith3)
{
    model.config.ConfigFolder = product / L"missing\\";
    EXPECT_EQ(ExitConfigFailed, ExitCodeOf([&] { model.Prepare(); }));
    ASSERT_EQ(1u, controller.boxes.size());
    EXPECT_EQ(13, controller.boxes[0].id);
    // The run ends before the information folder is made, so there is nothing for TearDown to
    // remove.
    EXPECT_TRUE(model.infoFolder.empty());
}

// ---- Space ---------------------------------------------------------------

class SpaceTest : public PrepareTest {
protected:
    // Puts nodes into the model without Prepare. New nodes start checked, so they count at once. A
    // size of 0 means unknown and makes the model measure the package. The list holds pointers, so
    // the returned reference stays good when more nodes are added.
    ZylInstallNode& AddPackageNode(const std::wstring& package, bool visible, std::uint64_t size)
    {
        auto* node = new ZylInstallNode(L"N" + std::to_wstring(model.nodes.size()));
        node->PackagePath = package;
        node->Visible = visible;
        node->TotalSize = size;
        model.nodes.push_back(node);
        return *node;
    }
};

TEST_F(SpaceTest, TheTemporaryDrivesLetterMatchesInEitherCase)
{
    WriteBytes(product / L"a.zip", "zip");
    AddPackageNode(product / L"a.zip", true, 1000);
    const wchar_t drive = GetTempPath()[0];
    model.installPath = std::wstring(1, static_cast<wchar_t>(towlower(drive))) + L":\\Probe";
    // On the temporary drive the unpacked files and the installed ones need room side by side: 2 x
    // (1000 + 20,971,520) = 41,945,040 bytes.
    EXPECT_EQ(2 * (1000 + kReserve), model.GetNeedSpace());
    model.installPath = std::wstring(1, static_cast<wchar_t>(towupper(drive))) + L":\\Probe";
    EXPECT_EQ(2 * (1000 + kReserve), model.GetNeedSpace());
    // Takes Q, or R when the temporary folder is itself on Q, so the two drives differ on every
    // machine.
    model.installPath = std::wstring(1, drive == L'Q' ? L'R' : L'Q') + L":\\Probe";
    EXPECT_EQ(1000 + kReserve, model.GetNeedSpace());
}

TEST_F(SpaceTest, HiddenPackagesCountOnlyBesideVisibleOnes)
{
    WriteBytes(product / L"a.zip", "zip");
    WriteBytes(product / L"b.zip", "zip");
    AddPackageNode(product / L"a.zip", false, 1000);
    // With nothing visible to install even the reserve is left out.
    EXPECT_EQ(0u, model.GetNeedSpace());
    EXPECT_EQ(0u, model.packageSpace);
    AddPackageNode(product / L"b.zip", true, 10);
    // A second node of a counted package adds nothing.
    AddPackageNode(product / L"b.zip", true, 10);
    EXPECT_EQ(1010 + kReserve, model.GetNeedSpace());
    // Nodes 1 and 2 are the visible ones. The hidden package stays checked, yet the need falls
    // back to 0 and not to its 1000 bytes.
    model.nodes[1]->SetChecked(false);
    model.nodes[2]->SetChecked(false);
    EXPECT_EQ(0u, model.GetNeedSpace());
}

// A package that cannot be measured counts nothing; the welcome page that
// asks for the space never sees the reader's exception.
TEST_F(SpaceTest, BrokenPackagesCountNothing)
{
    WriteBytes(product / L"broken.7z", "7z\xBC\xAF\x27\x1C garbage");
    WriteBytes(product / L"broken.zip", "PK garbage");
    AddPackageNode(product / L"broken.7z", true, 0);
    AddPackageNode(product / L"broken.zip", true, 0);
    WriteBytes(product / L"good.zip", "zip");
    AddPackageNode(product / L"good.zip", true, 10);
    // The program's folder comes first, so that the broken archive fails by its content and not
    // for want of the library.
    model.config.ConfigFolder = AddBackslash(testsupport::ProgramDir());
    EXPECT_EQ(10 + kReserve, model.GetNeedSpace());
    // Without the 7-Zip library beside the configuration as well.
    model.config.ConfigFolder = AddBackslash(product.Path());
    EXPECT_EQ(10 + kReserve, model.GetNeedSpace());
}

TEST_F(SpaceTest, UnknownSizeIsMeasuredOnceAndKept)
{
    WritePackage(product / L"a.zip", kSuiteXml, std::string(3000, 'x'));
    ZylInstallNode& node = AddPackageNode(product / L"a.zip", true, 0);
    EXPECT_EQ(ZipSize(product / L"a.zip") + kReserve, model.GetNeedSpace());
    // The measured size is stored in the node, where 0 stood before, so a later request finds it
    // known.
    EXPECT_EQ(ZipSize(product / L"a.zip"), node.TotalSize);
}

// ---- The packages' integrity -------------------------------------------------

TEST_F(SpaceTest, SelfCheckLooksAtTheTrailerOfEachCheckedPackageOnce)
{
    // The check turns on the last four bytes. The bad package differs in the third of them and the
    // worse one in the first, so comparing just a part of the trailer would let one of them
    // through.
    WriteBytes(product / L"good.zip", std::string("PK...") + "Z\x01P\x02");
    WriteBytes(product / L"bad.zip", std::string("PK...") + "Z\x01Q\x02");
    WriteBytes(product / L"worse.zip", std::string("PK...") + "X\x01P\x02");
    for (const wchar_t* name : {L"good.zip", L"good.zip", L"bad.zip", L"bad.zip", L"worse.zip"})
        AddPackageNode(product / name, true, 1).SelfCheck = true;
    // Names the bad package but does not ask for the check. It stays checked throughout, so the
    // first SelfCheck below passes only if such a node is skipped.
    AddPackageNode(product / L"bad.zip", true, 1);
    // A grouping node of a checked product has no package to examine.
    AddPackageNode(L"", true, 0).SelfCheck = true;

    // Nodes 2 to 4 are the two of bad.zip and the one of worse.zip; unchecked, they must not be
    // examined.
    model.nodes[2]->SetChecked(false);
    model.nodes[3]->SetChecked(false);
    model.nodes[4]->SetChecked(false);
    EXPECT_TRUE(model.SelfCheck());

    model.nodes[2]->SetChecked(true);
    model.nodes[3]->SetChecked(true);
    model.nodes[4]->SetChecked(true);
    EXPECT_FALSE(model.SelfCheck());
    // One box for the first failing package; the search stops there.
    ASSERT_EQ(1u, controller.boxes.size());
    EXPECT_EQ(62, controller.boxes[0].id);
    EXPECT_EQ(std::vector<std::wstring>{L"bad.zip"}, controller.boxes[0].args);
}

// ---- An installed product ----------------------------------------------------

// The product's Uninstall entry and its log, as an earlier run left them.
class InstalledProduct {
public:
    // Writes the uninstaller and the registry entry, but just works out the log's path; the test
    // fills the log itself. The log has the uninstaller's folder and base name, and the folder is
    // one the model was never given, so the Uninstall entry is the way to it.
    InstalledProduct(const std::wstring& guid, const std::wstring& folder, const std::wstring& installPath)
        : entry(GetUninstallEntryPath(guid))
    {
        WriteBytes(folder + L"\\" + guid + L".exe", "MZ");
        ZylRegKey key(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS);
        key.Open(entry, true);
        key.SetString(L"UninstallString", QuoteUninstallString(folder + L"\\" + guid + L".exe"));
        key.SetString(L"InstallPath", installPath);
        logPath = folder + L"\\" + guid + L".isu";
    }
    // Removes the registry key alone; the files go with the scratch folder they were written to.
    ~InstalledProduct() { ZylRegKey(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS).DeleteKey(entry); }
    const std::wstring entry;
    std::wstring logPath;
};

TEST_F(PrepareTest, InstalledProductFixesThePathAndRechecksItsComponents)
{
    WritePackage(product / L"Suite.zip", kSuiteXml);
    WritePackage(product / L"AddOn.zip", kAddOnXml);
    model.config.PackageFiles = {L"Suite.zip", L"AddOn.zip"};
    ZylInstallCmdParse::Instance()->Parse(L"/silent");
    // Runs before the product is planted, so the tree starts with the packages' own choices and
    // the changes seen later come from GetDefaultInstallPath.
    model.Prepare();
    ScratchDir info;
    InstalledProduct installed(model.config.ProjectGUID, info.Path(), L"D:\\Installed\\Probe");
    ZylUninstallLog* log = ZylUninstallLogFactory::Instance().GetLog(installed.logPath, false);
    const std::wstring samplesEntry = MakeRealIdent(L"Suite>Samples>", true, false, false);
    log->BeginEntry(samplesEntry, false);
    // The alias line of a component installed in its 64-bit form.
    log->SetValue(L"Suite>Samples>", samplesEntry + GetX64Marker());
    log->SetValue(L"Version", L"1.0");
    // Two lines are enough for a component to count as installed here; no files of it exist.
    log->Save();
    ZylInstallNode* samples = Find(L"Suite>Samples>");
    ZylInstallNode* extra = Find(L"Suite>Extra>");
    ASSERT_TRUE(samples && extra);
    // Has to hold beforehand, or the later check that Extra keeps its bitness would prove nothing.
    ASSERT_TRUE(extra->IsX64);

    // More than a getter: finding the installed product, it also fixes the path, checks the nodes
    // anew and takes over their bitness. The checks below depend on this call.
    EXPECT_EQ(L"D:\\Installed\\Probe", model.GetDefaultInstallPath());
    EXPECT_TRUE(model.config.InstallPathFixed);
    // What the log holds, what is checked by default, and their parents.
    EXPECT_TRUE(samples->IsChecked());
    // Its own entry tells the bitness it was installed in.
    EXPECT_TRUE(samples->IsX64);
    EXPECT_TRUE(Find(L"Suite>")->IsChecked());
    EXPECT_TRUE(Find(L"Suite>Docs>")->IsChecked());
    // Core and Extra have no entry in the log and are not marked as needed, so both end unchecked.
    EXPECT_FALSE(Find(L"Suite>Core>")->IsChecked());
    EXPECT_FALSE(extra->IsChecked());
    // A component the log does not hold keeps its own bitness.
    EXPECT_TRUE(extra->IsX64);

    // With "SecondInstallAllChecked" the choice stays as it was.
    for (ZylInstallNode* node : model.nodes)
        node->SetChecked(true);
    // Set after every node was checked. The same call that unchecked Core before now has to leave
    // it alone.
    model.config.SecondInstallAllChecked = true;
    model.GetDefaultInstallPath();
    EXPECT_TRUE(Find(L"Suite>Core>")->IsChecked());
}

} // namespace
