/*
 * Checks how the uninstaller's command line turns into a quiet flag and a product key. A table
 * runs each command line through a fresh parser; the other tests cover a second Parse on one
 * parser and the instance shared through its interface.
 */
#include "uninstall/ZylUninstallCmdParse.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The key is the word right after the switch: "/-g {FIRST} {SECOND}" gives {FIRST}, while "/-g
// /quiet {KEY-1}" sets quiet and gives no key.
struct CommandLineCase {
    const wchar_t* commandLine;
    bool quiet;
    const wchar_t* key;
};

// The text after the program's name, as the entry point receives it.
const CommandLineCase CommandLines[] = {
    {L"", false, L""},
    {L"/quiet", true, L""},
    {L"/silent", true, L""},
    {L"-QUIET", true, L""},
    {L"/SiLeNt", true, L""},
    {L"quiet", false, L""},
    {L"/q", false, L""},
    {L"/-g {KEY-1}", false, L"{KEY-1}"},
    {L"--g {KEY-1}", false, L"{KEY-1}"},
    {L"/--G {KEY-1}", false, L""},
    {L"--G {KEY-1}", false, L"{KEY-1}"},
    {L"-g {KEY-1}", false, L""},
    {L"/g {KEY-1}", false, L""},
    {L"/-g {FIRST} {SECOND}", false, L"{FIRST}"},
    {L"/-g", false, L""},
    {L"/-g /quiet {KEY-1}", true, L""},
    {L"/quiet /-g {KEY-1}", true, L"{KEY-1}"},
    {L"/-g {KEY-1} /quiet", true, L"{KEY-1}"},
    {L"/-g \"key with blanks\"", false, L"key with blanks"},
    {L"/other value /-g {KEY-1} extra", false, L"{KEY-1}"},
};

TEST(ZylUninstallCmdParse, CommandLineTable)
{
    for (const CommandLineCase& row : CommandLines) {
        SCOPED_TRACE(row.commandLine);
        ZylUninstallCmdParse parse;
        parse.Parse(row.commandLine);
        EXPECT_EQ(parse.IsQuiet(), row.quiet);
        EXPECT_EQ(parse.GetKey(), row.key);
    }
}

// The second line holds neither a quiet switch nor a key, so a value left over from the first
// would show.
TEST(ZylUninstallCmdParse, ParsingAgainStartsFromNothing)
{
    ZylUninstallCmdParse parse;
    parse.Parse(L"/quiet /-g {KEY-1}");
    parse.Parse(L"/other");
    EXPECT_FALSE(parse.IsQuiet());
    EXPECT_EQ(parse.GetKey(), L"");
}

TEST(ZylUninstallCmdParse, TheSingletonIsSharedThroughTheInterface)
{
    ZylUninstallCmdParse::Instance()->Parse(L"/quiet");
    EXPECT_TRUE(GetUninstallCmdParse()->IsQuiet());
    // The empty line also resets the shared instance for later tests.
    GetUninstallCmdParse()->Parse(L"");
    EXPECT_FALSE(ZylUninstallCmdParse::Instance()->IsQuiet());
}

} // namespace
