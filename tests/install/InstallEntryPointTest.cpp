// The installer's start-up before the model: a user without administrator
// rights is refused (a box in interactive runs, a failing exit code and
// nothing shown in silent ones), and the program's own resources.
#include "install/InstallEntryPoint.h"

#include "common/Handles.h"
#include "common/ZylInstallCmdParse.h"
#include "engine/InstallExitCode.h"
#include "install/InstallResources.h"
#include "common/SystemHelpers.h"
#include "tests/support/FakeSystemInfo.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowDriver.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

// The installer program, loaded for its resources only.
class InstallProgramResources {
public:
    InstallProgramResources()
        : module_(LoadLibraryExW((testsupport::ProgramDir() + L"\\Install.exe").c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE))
    {
    }
    HINSTANCE Get() const { return module_.Get(); }
    std::wstring String(UINT id) const
    {
        wchar_t text[512] = {};
        LoadStringW(module_.Get(), id, text, 512);
        return text;
    }

private:
    UniqueModule module_;
};

class EntryPoint : public ::testing::Test {
protected:
    void TearDown() override { GetInstallCmdParse()->Parse(L""); }

    FakeSystemInfo system;
    InstallProgramResources program;
};

TEST_F(EntryPoint, ProgramResources)
{
    ASSERT_TRUE(program.Get());
    EXPECT_EQ(L"请您切换到具有管理员权限的用户再进行安装", program.String(IDS_ADMINISTRATOR_REQUIRED));
    EXPECT_EQ(L"错误", program.String(IDS_ADMINISTRATOR_CAPTION));
    EXPECT_TRUE(FindResourceW(program.Get(), MAKEINTRESOURCEW(IDI_INSTALL), RT_GROUP_ICON));
    HRSRC manifest = FindResourceW(program.Get(), MAKEINTRESOURCEW(1), RT_MANIFEST);
    ASSERT_TRUE(manifest);
    const char* bytes = static_cast<const char*>(LockResource(LoadResource(program.Get(), manifest)));
    const std::string text(bytes, SizeofResource(program.Get(), manifest));
    EXPECT_NE(std::string::npos, text.find("level=\"requireAdministrator\"")) << text;
}

// A silent run never shows the refusal and never reports success.
TEST_F(EntryPoint, SilentRunWithoutAdministratorRightsFails)
{
    system.administrator = false;
    for (const wchar_t* options : {L"/silent", L"-s", L"/verysilent"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(options)));
        EXPECT_EQ(ExitNotAdministrator, InstallMain(program.Get(), options));
        EXPECT_TRUE(testsupport::ProcessWindows(GetCurrentProcessId(), L"#32770").empty());
    }
}

// The refusal speaks the system's language, which Wine takes from the
// locale of its environment: ctest runs this test once more under a Chinese
// one.
TEST_F(EntryPoint, InteractiveRunWithoutAdministratorRightsShowsTheRefusal)
{
    const bool chinese = GetSystemLanguageAbbrev() == L"CHS";
    system.administrator = false;
    std::atomic<int> code{-1};
    std::thread run([&] { code = InstallMain(program.Get(), L""); });
    HWND box = testsupport::WaitForProcessWindow(GetCurrentProcessId(), L"#32770");
    ASSERT_TRUE(box);
    EXPECT_EQ(chinese ? L"错误" : L"error", testsupport::WindowText(box));
    EXPECT_EQ(chinese ? L"请您切换到具有管理员权限的用户再进行安装" : L"Please switch to administrator privilege to install",
              testsupport::WindowText(GetDlgItem(box, 0xFFFF)));
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    run.join();
    EXPECT_EQ(ExitNormal, code);
}

} // namespace
