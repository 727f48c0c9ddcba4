#include "common/ZylInstallCmdParse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using List = std::vector<std::wstring>;

struct Expected {
    bool silent = false;
    std::wstring forcePath;
    List overwrite;
    List skip;
    std::wstring extractPath;
};

void ExpectParsed(const std::wstring& commandLine, const Expected& expected)
{
    ZylInstallCmdParse parse;
    parse.Parse(commandLine);
    SCOPED_TRACE(commandLine);
    EXPECT_EQ(parse.IsSilent(), expected.silent);
    EXPECT_EQ(parse.GetForcePath(), expected.forcePath);
    EXPECT_EQ(parse.overwriteList, expected.overwrite);
    EXPECT_EQ(parse.skipPackageList, expected.skip);
    EXPECT_EQ(parse.GetExtractPath(), expected.extractPath);
}

Expected Silent()
{
    Expected e;
    e.silent = true;
    return e;
}

Expected Overwrite(List items, bool silent = false)
{
    Expected e;
    e.overwrite = std::move(items);
    e.silent = silent;
    return e;
}

Expected Skip(List items)
{
    Expected e;
    e.skip = std::move(items);
    return e;
}

Expected Force(const std::wstring& path)
{
    Expected e;
    e.forcePath = path;
    return e;
}

Expected Extract(const std::wstring& path)
{
    Expected e;
    e.extractPath = path;
    return e;
}

} // namespace

TEST(ZylInstallCmdParse, SilentOptions)
{
    ExpectParsed(L"/S", Silent());
    ExpectParsed(L"-s", Silent());
    ExpectParsed(L"/silent", Silent());
    ExpectParsed(L"-VerySilent", Silent());
    ExpectParsed(L"/silentx", Expected());
    ExpectParsed(L"silent", Expected());
    // A stray value after a silent option is ignored.
    ExpectParsed(L"/s C:\\somewhere", Silent());
    ExpectParsed(L"", Expected());
}

TEST(ZylInstallCmdParse, Lists)
{
    ExpectParsed(L"/overwrite a;;b;", Overwrite({L"a", L"b"}));
    ExpectParsed(L"/overwrite ;a", Overwrite({L"", L"a"}));
    ExpectParsed(L"/overwrite ;;;", Expected());
    ExpectParsed(L"-i a.zip;;b.7z;", Skip({L"a.zip", L"b.7z"}));
    // An option directly after "overwrite" takes its place and is handled.
    ExpectParsed(L"/overwrite /s", Silent());
    ExpectParsed(L"/overwrite -i p.zip", Skip({L"p.zip"}));
    // An option seen again fills its list anew.
    ExpectParsed(L"/i a /i b;c", Skip({L"b", L"c"}));
    // Name and value joined in one element match nothing.
    ExpectParsed(L"/i=p.zip", Expected());
    // Once an option has its value, later stray values are ignored.
    ExpectParsed(L"/overwrite a stray", Overwrite({L"a"}));
    ExpectParsed(L"-S /OVERWRITE x", Overwrite({L"x"}, true));
}

TEST(ZylInstallCmdParse, Paths)
{
    // A quoted path ending in a backslash comes out of the argument
    // splitting with a trailing '"', which only forcePath drops.
    ExpectParsed(L"/forcePath \"C:\\Program Files\\App\\\"", Force(L"C:\\Program Files\\App"));
    ExpectParsed(L"/FORCEPATH D:\\App", Force(L"D:\\App"));
    ExpectParsed(L"-extractPath \"C:\\x\\\"", Extract(L"C:\\x\""));
    // A doubled backslash before the closing quote keeps one backslash.
    ExpectParsed(L"-extractPath \"C:\\Program Data\\x\\\\\"", Extract(L"C:\\Program Data\\x\\"));
    ExpectParsed(L"-extractPath C:\\ProgramData\\{0A1B2C3D-1111-2222-3333-444455556666}",
                 Extract(L"C:\\ProgramData\\{0A1B2C3D-1111-2222-3333-444455556666}"));
    ExpectParsed(L"/forcePath", Expected());
}

TEST(ZylInstallCmdParse, ParseStartsAfresh)
{
    ZylInstallCmdParse parse;
    parse.Parse(L"/s /overwrite a /i b /forcePath C:\\x -extractPath D:\\y");
    ASSERT_TRUE(parse.IsSilent());
    EXPECT_EQ(L"/s /overwrite a /i b /forcePath C:\\x -extractPath D:\\y", parse.arguments);
    parse.Parse(L"");
    EXPECT_EQ(L"", parse.arguments);
    EXPECT_FALSE(parse.IsSilent());
    EXPECT_TRUE(parse.overwriteList.empty());
    EXPECT_TRUE(parse.skipPackageList.empty());
    EXPECT_TRUE(parse.GetForcePath().empty());
    EXPECT_TRUE(parse.GetExtractPath().empty());
}

TEST(ZylInstallCmdParse, OneObjectPerProcess)
{
    std::shared_ptr<ZylInstallCmdParse> instance = ZylInstallCmdParse::Instance();
    ASSERT_TRUE(instance);
    EXPECT_EQ(ZylInstallCmdParse::Instance(), instance);
    std::shared_ptr<IInstallCmdParse> shared = GetInstallCmdParse();
    EXPECT_EQ(static_cast<IInstallCmdParse*>(instance.get()), shared.get());
    shared->Parse(L"/verysilent");
    EXPECT_TRUE(instance->IsSilent());
    shared->Parse(L"");
    EXPECT_FALSE(instance->silent);
}
