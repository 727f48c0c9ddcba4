#include "common/PrivateFolder.h"

#include "tests/support/FolderAcl.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

using testsupport::ScratchDir;

TEST(PrivateFolder, ANewFolderGetsItsOwnAccessList)
{
    ScratchDir dir;
    const std::wstring folder = dir / L"private";
    ASSERT_TRUE(CreatePrivateFolder(folder + L"\\"));
    testsupport::ExpectPrivateAcl(folder);
    // What is made inside inherits it.
    testsupport::WriteBytes(folder + L"\\file.txt", "x");
    testsupport::ExpectPrivateAcl(folder + L"\\file.txt", false);
}

TEST(PrivateFolder, AnExistingFolderIsGivenTheSameList)
{
    ScratchDir dir;
    const std::wstring folder = dir / L"existing";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(CreatePrivateFolder(folder));
    testsupport::ExpectPrivateAcl(folder);
}

TEST(PrivateFolder, AFileInPlaceOfTheFolderIsRefused)
{
    ScratchDir dir;
    testsupport::WriteBytes(dir / L"file", "x");
    EXPECT_FALSE(CreatePrivateFolder(dir / L"file"));
    EXPECT_FALSE(CreatePrivateFolder(dir / L"missing\\below"));
}

} // namespace
