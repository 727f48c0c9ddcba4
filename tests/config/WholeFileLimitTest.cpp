// Files read whole (descriptions, logs, the configuration) larger than the
// limit are refused as unreadable, before anything is allocated for them.
#include "config/FileBytes.h"
#include "config/Markup.h"
#include "config/ZylInstallConfigReader.h"

#include "common/Handles.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

// A file of the size that starts with the text; the rest is a hole.
void WriteSized(const std::wstring& path, const std::string& start, LONGLONG size)
{
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(file);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file.Get(), start.data(), static_cast<DWORD>(start.size()), &written, nullptr));
    LARGE_INTEGER end;
    end.QuadPart = size;
    ASSERT_TRUE(SetFilePointerEx(file.Get(), end, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(file.Get()));
}

TEST(WholeFileLimit, FilesBeyondTheLimitAreRefused)
{
    testsupport::ScratchDir dir;
    const std::wstring path = dir / L"big.xml";
    const LONGLONG beyond = static_cast<LONGLONG>(kMaxWholeFileSize) + 1;
    for (LONGLONG size : {beyond, LONGLONG{3} << 30, LONGLONG{5} << 30}) {
        SCOPED_TRACE(size);
        WriteSized(path, "<ALL><Variables/></ALL>", size);
        std::string bytes = "left";
        EXPECT_FALSE(ReadFileBytes(path, bytes));
        EXPECT_TRUE(bytes.empty());
        CMarkup xml;
        EXPECT_FALSE(xml.Load(path));
    }
    testsupport::WriteBytes(path, "<ALL><Variables/></ALL>");
    CMarkup xml;
    EXPECT_TRUE(xml.Load(path));
}

TEST(WholeFileLimit, AConfigurationBeyondTheLimitCannotBeRead)
{
    testsupport::ScratchDir dir;
    WriteSized(dir / L"Install.ini", "[Install]\r\nProjectName=Big\r\n;", static_cast<LONGLONG>(kMaxWholeFileSize) + 1);
    WriteSized(dir / L"Files.ini", "[Files]\r\n1=a.zip\r\n;", static_cast<LONGLONG>(kMaxWholeFileSize) + 1);
    auto reader = CreateConfigReader(dir.Path() + L"\\");
    ASSERT_NE(reader, nullptr);
    InstallConfig config;
    EXPECT_FALSE(reader->ReadInstallConfig(config));
    std::vector<std::wstring> files;
    EXPECT_FALSE(reader->ReadFileList(files));
}

} // namespace
