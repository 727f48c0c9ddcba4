// The uninstaller program itself, started as Windows starts it, removing a
// product whose footprint the test wrote: quietly, as "unins000", through
// Wine's own "uninstaller --remove", and refusing what it must refuse.
#include "tests/support/RunProgram.h"
#include "tests/uninstall/ProductFootprint.h"
#include "uninstall/UninstallExitCode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using uninstalltest::FootprintOptions;
using uninstalltest::ProductFootprint;

std::wstring BuiltUninstaller()
{
    return testsupport::ProgramDir() + L"\\Uninstall.exe";
}

std::wstring BuiltSkin()
{
    return testsupport::ProgramDir() + L"\\ZylInstallRes.zip";
}

DWORD RunUninstaller(const ProductFootprint& product, const std::wstring& arguments)
{
    return testsupport::WaitForExitCode(testsupport::StartProgram(product.Uninstaller(), arguments), 60000);
}

struct QuietCase {
    const char* name;
    FootprintOptions options;
    std::wstring arguments;
};

class QuietRemoval : public ::testing::TestWithParam<QuietCase> {};

TEST_P(QuietRemoval, LeavesNothingOfTheProduct)
{
    const QuietCase& c = GetParam();
    ProductFootprint product(c.options);
    product.Install(BuiltUninstaller(), BuiltSkin());
    ASSERT_FALSE(HasFailure());
    std::wstring arguments = c.arguments;
    if (c.options.unins000)
        arguments += L" /-g " + product.Key();

    EXPECT_EQ(RunUninstaller(product, arguments), static_cast<DWORD>(UninstallExitNormal));
    EXPECT_TRUE(product.WaitForSelfRemoval(20000));
    EXPECT_EQ(product.Remaining(), std::vector<std::wstring>{});
    EXPECT_EQ(product.Trace(), "core|1.5\n");
}

INSTANTIATE_TEST_SUITE_P(
    Table, QuietRemoval,
    ::testing::Values(QuietCase{"Quiet", {}, L"/quiet"},
                      QuietCase{"SilentInCapitals", {}, L"-SILENT"},
                      QuietCase{"InternationalXmlLogs", {true, false, false, L""}, L"/quiet"},
                      QuietCase{"Utf8LogAndOddFolder", {false, true, false, L" 100% 产品"}, L"/quiet"},
                      QuietCase{"Unins000WithTheKeyOption", {false, false, true, L""}, L"/quiet"}),
    [](const ::testing::TestParamInfo<QuietCase>& info) { return std::string(info.param.name); });

TEST(UninstallProgram, RefusedRunsEndWithTheirCodes)
{
    ProductFootprint product;
    product.Install(BuiltUninstaller(), BuiltSkin());
    ASSERT_FALSE(HasFailure());
    // Nothing installed under that key; the key rule for "unins000".
    const std::wstring unknown = product.InfoFolder() + L"\\{ZylUninsE2E-unknown}.exe";
    const std::wstring unins000 = product.InfoFolder() + L"\\unins000.exe";
    ASSERT_TRUE(CopyFileW(BuiltUninstaller().c_str(), unknown.c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(BuiltUninstaller().c_str(), unins000.c_str(), FALSE));
    EXPECT_EQ(testsupport::RunProgramForExitCode(unknown, L"/quiet"), static_cast<DWORD>(UninstallExitUnknownProduct));
    for (const wchar_t* key : {L"", L"..\\..", L"\\", L"{ZylUninsE2E-unknown}"})
        EXPECT_EQ(testsupport::RunProgramForExitCode(unins000, std::wstring(L"/quiet /-g \"") + key + L"\""),
                  static_cast<DWORD>(UninstallExitUnknownProduct))
            << key;
    EXPECT_TRUE(product.Entry().Exists());
    DeleteFileW(unknown.c_str());
    DeleteFileW(unins000.c_str());
}

TEST(UninstallProgram, AQuietRunMeetingAProgramInUseRemovesNothing)
{
    ProductFootprint product;
    product.Install(BuiltUninstaller(), BuiltSkin());
    ASSERT_FALSE(HasFailure());
    const std::wstring main = product.AppFolder() + L"\\core.exe";
    {
        UniqueHandle held(CreateFileW(main.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held);
        EXPECT_EQ(RunUninstaller(product, L"/quiet"), static_cast<DWORD>(UninstallExitProgramInUse));
    }
    EXPECT_TRUE(product.Entry().Exists());
    EXPECT_TRUE(testsupport::Exists(main));
    EXPECT_TRUE(testsupport::Exists(product.Uninstaller()));
    EXPECT_EQ(product.Trace(), "");
}

// Started the way Windows starts it: Wine's "uninstaller --remove" runs the
// entry's "UninstallString", quoted path and all.
TEST(UninstallProgram, WinesUninstallerRunsTheUninstallString)
{
    ProductFootprint product;
    product.Install(BuiltUninstaller(), BuiltSkin());
    ASSERT_FALSE(HasFailure());
    product.Entry().SetString(L"UninstallString", L"\"" + product.Uninstaller() + L"\" /quiet");
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    EXPECT_EQ(testsupport::RunProgramForExitCode(std::wstring(system) + L"\\uninstaller.exe",
                                                 L"--remove " + product.Key()),
              0u);
    EXPECT_TRUE(product.WaitForSelfRemoval(30000));
    EXPECT_EQ(product.Remaining(), std::vector<std::wstring>{});
}

} // namespace
