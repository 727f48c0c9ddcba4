// The install run's own steps: extraction folders, the run without
// components, the clean-up of the temporary folder and the rollback.
#include "engine/ZylInstallModel.h"

#include "common/FileHelpers.h"
#include "common/GuidHelpers.h"
#include "common/PathHelpers.h"
#include "common/StringHelpers.h"
#include "common/SystemHelpers.h"
#include "common/ZylInstallCmdParse.h"
#include "common/ZylInstallProgress.h"
#include "tests/engine/UndoTestSupport.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FakeUIController.h"
#include "tests/support/FolderAcl.h"
#include "tests/support/MessageWindow.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

using testsupport::Exists;
using testsupport::ScratchDir;
using testsupport::WriteBytes;

class InstallStepsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZylInstallCmdParse::Instance()->Parse(L"/silent");
        model.SetUIController(&controller);
        model.config.ProjectGUID = NewGuidString();
        model.config.ConfigFolder = AddBackslash(testsupport::ProgramDir());
    }
    void TearDown() override
    {
        ZylInstallCmdParse::Instance()->Parse(L"");
        model.SetUIController(nullptr);
    }

    ZylInstallNode& AddNode(const std::wstring& treePath)
    {
        auto* node = new ZylInstallNode(treePath.substr(0, treePath.size() - 1));
        node->TreePath = treePath;
        node->LogPath = log;
        model.nodes.push_back(node);
        return *node;
    }

    // An entry that records one folder made for the component.
    std::wstring AddEntry(const std::wstring& treePath, const std::wstring& folder)
    {
        CreateDirectoryW(folder.c_str(), nullptr);
        const std::wstring entry = MakeRealIdent(treePath, true, false, false);
        undotest::WriteEntry(log, entry, {{AddBackslash(folder), L"CreateFolder"}});
        return entry;
    }

    FakeUIController controller;
    ZylInstallModel model;
    ScratchDir scratch;
    const std::wstring log = scratch / L"product.isu";
};

bool GoneWithin(const std::wstring& path, DWORD milliseconds)
{
    for (DWORD waited = 0; waited < milliseconds; waited += 50) {
        if (!Exists(path))
            return true;
        Sleep(50);
    }
    return false;
}

TEST_F(InstallStepsTest, PackagesOfOneBaseNameGetFoldersOfTheirOwn)
{
    model.tempFolder = scratch.Path() + L"\\{run}\\";
    const std::wstring first = model.PackageExtractionFolder(L"C:\\a\\core.zip");
    model.extractedPackages.emplace(L"C:\\a\\core.zip", first);
    const std::wstring second = model.PackageExtractionFolder(L"C:\\b\\CORE.7z");
    model.extractedPackages.emplace(L"C:\\b\\CORE.7z", second);
    const std::wstring third = model.PackageExtractionFolder(L"C:\\c\\core.zip");
    EXPECT_EQ(model.tempFolder + L"core\\", first);
    EXPECT_EQ(model.tempFolder + L"CORE-2\\", second);
    EXPECT_EQ(model.tempFolder + L"core-3\\", third);
    // A package extracted already keeps its folder.
    EXPECT_EQ(first, model.PackageExtractionFolder(L"C:\\a\\core.zip"));
}

// Nothing checked: the run's folder is still made and removed again, and
// the page hears that the run has finished.
TEST_F(InstallStepsTest, RunWithoutComponentsStillFinishes)
{
    AddNode(L"Group>").SetChecked(false);
    MessageWindow page;
    ZylInstallProgress::Instance()->SetHwnd(page.Handle());
    EXPECT_TRUE(model.Install());
    ZylInstallProgress::Instance()->SetHwnd(nullptr);

    EXPECT_EQ(0, model.progressStep);
    EXPECT_EQ(0, ZylInstallProgress::Instance()->GetRange());
    EXPECT_EQ(1, model.processedNodeCount);
    EXPECT_EQ(InstallState::Installing, model.GetState());
    EXPECT_EQ(1, page.TakeProgressNotices().finished);
    ASSERT_FALSE(model.tempFolder.empty());
    EXPECT_EQ(GetTempPath(), GetParentPath(model.tempFolder) + L"\\");
    EXPECT_TRUE(GoneWithin(model.tempFolder, 20000));
    EXPECT_TRUE(controller.boxes.empty());
}

// The packages' programs run from the run's folder elevated: writable by
// administrators only, whatever the user's temporary folder allows.
TEST_F(InstallStepsTest, ThePackageFolderIsPrivateToAdministrators)
{
    model.ExtractAllPackages();
    ASSERT_FALSE(model.tempFolder.empty());
    testsupport::ExpectPrivateAcl(model.tempFolder);
    model.DeleteTempFileAfterInstall();
    EXPECT_TRUE(GoneWithin(model.tempFolder, 20000));
}

// Once the run has decided whether to roll back, a cancel (a confirmation
// answered late) no longer turns a finished run into a cancelled one.
TEST_F(InstallStepsTest, CancelAfterTheRunIsIgnored)
{
    AddNode(L"Group>").SetChecked(false);
    model.Cancel();
    EXPECT_TRUE(model.IsCancelled());
    model.cancelled = false;
    EXPECT_TRUE(model.Install());
    model.Cancel();
    EXPECT_FALSE(model.IsCancelled());
}

// Only the run's own folder is handed to removal, not one of the
// product's name that something else put into the temporary folder.
TEST_F(InstallStepsTest, OnlyTheRunsOwnTemporaryFolderIsRemoved)
{
    const std::wstring named = GetTempPath() + model.config.ProjectGUID;
    ASSERT_TRUE(CreateDirectoryW(named.c_str(), nullptr));
    WriteBytes(named + L"\\notes.txt", "someone's");
    model.tempFolder = AddBackslash(GetTempPath() + NewGuidString());
    ASSERT_TRUE(CreateDirectoryTree(model.tempFolder + L"core"));
    WriteBytes(model.tempFolder + L"core\\a.dll", "a");

    model.DeleteTempFileAfterInstall();
    // A second request (a later exit) hands nothing more over.
    model.Cleanup();
    EXPECT_TRUE(GoneWithin(model.tempFolder, 20000));
    EXPECT_TRUE(Exists(named + L"\\notes.txt"));
    DeleteFileW((named + L"\\notes.txt").c_str());
    RemoveDirectoryW(named.c_str());
}

TEST_F(InstallStepsTest, RollBackRemovesOnlyWhatThisRunInstalled)
{
    const std::wstring other = AddEntry(L"Suite>Other>", scratch / L"other");
    const std::wstring earlier = AddEntry(L"Suite>Earlier>", scratch / L"earlier");
    AddEntry(L"Suite>Fresh>", scratch / L"fresh");
    AddEntry(L"Suite>Next>", scratch / L"next");
    ZylInstallNode& fresh = AddNode(L"Suite>Fresh>");
    // Its removal at a version change takes these along; a rollback not.
    fresh.OtherUnInstall = other + L";" + earlier;
    ZylInstallNode& next = AddNode(L"Suite>Next>");
    AddNode(L"Suite>Earlier>");
    model.installedThisRun = {&fresh, &next};
    model.tempFolder = AddBackslash(scratch / L"{run}");
    CreateDirectoryTree(model.tempFolder + L"core");
    model.extractedPackages.emplace(L"C:\\p\\core.zip", model.tempFolder + L"core\\");

    model.RollBack();

    EXPECT_FALSE(Exists(scratch / L"fresh"));
    EXPECT_FALSE(Exists(scratch / L"next"));
    EXPECT_TRUE(Exists(scratch / L"other"));
    EXPECT_TRUE(Exists(scratch / L"earlier"));
    ZylUninstallLog* entries = ZylUninstallLogFactory::Instance().GetLog(log, false);
    EXPECT_EQ((std::vector<std::wstring>{other, earlier}), entries->GetEntries());
    // The emptied extraction folders go, up to the run's own folder and no
    // further.
    EXPECT_FALSE(Exists(model.tempFolder));
    EXPECT_TRUE(Exists(scratch.Path()));
}

TEST_F(InstallStepsTest, AnExitBeforeTheProductIsRegisteredRollsTheRunBack)
{
    struct Row {
        const char* what;
        InstallState state;
        bool registered;
        bool rolledBack;
    };
    const Row rows[] = {
        {"a failure while installing", InstallState::Installing, false, true},
        {"a failure while extracting", InstallState::Extracting, false, true},
        {"an exit before the run", InstallState::Idle, false, false},
        {"an exit once the finishing steps registered the product", InstallState::Installing, true, false},
        {"an exit after the finishing steps", InstallState::Finished, true, false},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::wstring folder = scratch / (L"app" + std::to_wstring(++n));
        const std::wstring tree = L"Suite>Fresh" + std::to_wstring(n) + L">";
        CreateDirectoryTree(folder);
        AddEntry(tree, folder + L"\\files");
        model.installedThisRun = {&AddNode(tree)};
        model.installPath = folder + L"\\";
        model.madeInstallFolder = folder;
        model.state = row.state;
        model.registered = row.registered;
        model.rolledBack = false;
        CapturedLog captured(scratch / (L"daily" + std::to_wstring(n) + L".txt"));
        model.Cleanup(12);
        EXPECT_EQ(!row.rolledBack, Exists(folder + L"\\files"));
        EXPECT_EQ(!row.rolledBack, Exists(folder)) << "the install folder the run made";
        const std::wstring text = captured.Text();
        EXPECT_EQ(row.rolledBack, text.find(L"ended with exit code 12 before it was finished") != std::wstring::npos);
        EXPECT_EQ(row.rolledBack, text.find(L"the installation was rolled back") != std::wstring::npos);
    }
}

TEST_F(InstallStepsTest, RollBackLeavesAProductInstalledBefore)
{
    AddEntry(L"Suite>Fresh>", scratch / L"fresh");
    ZylInstallNode& fresh = AddNode(L"Suite>Fresh>");
    model.installedThisRun = {&fresh};
    model.config.InstallPathFixed = true;
    model.RollBack();
    EXPECT_TRUE(Exists(scratch / L"fresh"));
}

} // namespace
