#include "common/FileRemover.h"

#include "common/FileHelpers.h"
#include "common/Handles.h"
#include "common/PathHelpers.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

using testsupport::Exists;
using testsupport::ScratchDir;
using testsupport::WriteBytes;

TEST(FileRemover, LeavesWhatDeletingEachFileAndItsEmptiedFoldersLeaves)
{
    ScratchDir scratch;
    for (const wchar_t* file : {L"p\\keep.txt", L"p\\a\\1.txt", L"p\\a\\2.txt", L"p\\b\\c\\3.txt", L"p\\d\\ours.txt",
                                L"p\\d\\users.txt", L"p\\f\\held.txt"}) {
        ASSERT_TRUE(CreateDirectoryTree(GetParentPath(scratch / file)));
        WriteBytes(scratch / file, "x");
    }
    ASSERT_TRUE(CreateDirectoryTree(scratch / L"p\\e"));
    UniqueHandle held(CreateFileW((scratch / L"p\\f\\held.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);

    FileRemover remover({scratch / L"p"});
    // Files of one folder need not come together.
    for (const wchar_t* file : {L"p\\a\\1.txt", L"p\\b\\c\\3.txt", L"p\\a\\2.txt", L"p\\d\\ours.txt"}) {
        EXPECT_TRUE(remover.Delete(scratch / file)) << file;
    }
    EXPECT_TRUE(remover.Delete(scratch / L"p\\e\\missing.txt"));
    EXPECT_TRUE(remover.Delete(scratch / L"p\\d")) << "a folder in a file's place is left alone";
    EXPECT_FALSE(remover.Delete(scratch / L"p\\f\\held.txt"));
    remover.Finish();

    EXPECT_FALSE(Exists(scratch / L"p\\a"));
    EXPECT_FALSE(Exists(scratch / L"p\\b"));
    EXPECT_TRUE(Exists(scratch / L"p\\d\\users.txt"));
    EXPECT_FALSE(Exists(scratch / L"p\\d\\ours.txt"));
    EXPECT_TRUE(Exists(scratch / L"p\\e")) << "a folder where nothing was deleted stays, empty or not";
    EXPECT_TRUE(Exists(scratch / L"p\\f\\held.txt"));
    EXPECT_TRUE(Exists(scratch / L"p\\keep.txt"));
}
