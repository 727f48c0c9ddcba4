/*
 * Converts text between wide strings and UTF-8, code page 936 and the system's ANSI page, and
 * compares the results both with the starting text and with fixed byte strings. The fixed bytes
 * catch an error that cancels itself out in a round trip. The later tests settle the edge results:
 * malformed bytes, embedded NULs, empty input, and characters the target page lacks.
 */
#include "common/TextConversion.h"

#include <gtest/gtest.h>

namespace {

// "中文 路径" and its encodings.
const std::wstring Chinese = L"\u4e2d\u6587 \u8def\u5f84";
const std::string ChineseUtf8 = "\xe4\xb8\xad\xe6\x96\x87 \xe8\xb7\xaf\xe5\xbe\x84";
// Each Chinese character takes two bytes here against three in UTF-8, and the blank takes one in
// both: 9 bytes against 13.
const std::string ChineseCp936 = "\xd6\xd0\xce\xc4 \xc2\xb7\xbe\xb6";

TEST(TextConversion, Utf8RoundTrips)
{
    // The last text covers the longer forms: U+00E9 needs two UTF-8 bytes, while U+1F600 is a
    // surrogate pair in UTF-16 and four bytes in UTF-8.
    const std::wstring texts[] = {L"C:\\Program Files (x86)\\a=b", Chinese, L"\u00e9\u00df\U0001F600"};
    for (const std::wstring& text : texts) {
        EXPECT_EQ(Utf8ToWide(WideToUtf8(text)), text);
    }
    EXPECT_EQ(WideToUtf8(Chinese), ChineseUtf8);
    EXPECT_EQ(Utf8ToWide(ChineseUtf8), Chinese);
    EXPECT_EQ(DecodeText(ChineseUtf8, true), Chinese);
}

TEST(TextConversion, Cp936RoundTrips)
{
    EXPECT_EQ(WideToCp936(Chinese), ChineseCp936);
    EXPECT_EQ(Cp936ToWide(ChineseCp936), Chinese);
    EXPECT_EQ(Cp936ToWide(WideToCp936(L"ASCII only")), L"ASCII only");
}

TEST(TextConversion, AnsiRoundTripsWhatTheCodePageHolds)
{
    const std::wstring text = L"Install.ini [Files] x=1";
    EXPECT_EQ(WideToAnsi(text), "Install.ini [Files] x=1");
    EXPECT_EQ(AnsiToWide(WideToAnsi(text)), text);
    EXPECT_EQ(DecodeText(WideToAnsi(text), false), text);

    // A character of the code page's upper half survives the round trip.
    const std::string upper = WideToAnsi(L"\u00e9");
    // Byte 0xE9 is this character on page 1252. Other pages may place it elsewhere, so they get
    // only the round-trip check below.
    if (GetACP() == 1252) {
        EXPECT_EQ(upper, "\xe9");
    }
    EXPECT_EQ(AnsiToWide(upper), L"\u00e9");
}

TEST(TextConversion, UnconvertibleTextGivesEmpty)
{
    // A lead byte without its trail byte, and a byte that is no lead byte.
    EXPECT_EQ(Cp936ToWide("abc\x81"), L"");
    EXPECT_EQ(Cp936ToWide("\xff"), L"");

    CPINFO info;
    ASSERT_TRUE(GetCPInfo(CP_ACP, &info));
    if (info.MaxCharSize > 1) {
        EXPECT_EQ(AnsiToWide("abc\x81"), L"");
    }
}

TEST(TextConversion, InvalidUtf8BecomesReplacementCharacters)
{
    // The byte literal is split because a hex escape takes in every hex digit that follows, and
    // "b" is one.
    EXPECT_EQ(Utf8ToWide("a\xff" "b"), L"a\ufffd" L"b");
}

TEST(TextConversion, ConversionStopsAtTheFirstNul)
{
    // The explicit length keeps the NUL and the tail in the string; built from the literal alone,
    // it would already end at "ab".
    EXPECT_EQ(Utf8ToWide(std::string("ab\0cd", 5)), L"ab");
    EXPECT_EQ(AnsiToWide(std::string("ab\0cd", 5)), L"ab");
    EXPECT_EQ(Cp936ToWide(std::string("\xd6\xd0\0x", 4)), L"\u4e2d");
    EXPECT_EQ(WideToUtf8(std::wstring(L"ab\0cd", 5)), "ab");
    EXPECT_EQ(WideToCp936(std::wstring(L"ab\0cd", 5)), "ab");
}

TEST(TextConversion, EmptyStaysEmpty)
{
    EXPECT_EQ(WideToUtf8(L""), "");
    EXPECT_EQ(WideToAnsi(L""), "");
    EXPECT_EQ(Utf8ToWide(""), L"");
    EXPECT_EQ(AnsiToWide(""), L"");
    EXPECT_EQ(Cp936ToWide(""), L"");
}

// Where a stand-in character would do, the exact conversion refuses: a
// best-fit "a" for "ā" could name another folder.
TEST(TextConversion, ExactConversionRefusesStandIns)
{
    struct Row {
        const wchar_t* text;
        UINT codePage;
        bool converts;
        const char* bytes;
    } rows[] = {
        {L"", 936, true, ""},
        {L"C:\\x 100%", 936, true, "C:\\x 100%"},
        {L"\u4e2d", 936, true, "\xd6\xd0"},
        {L"\u0101", 936, true, "\xa8\xa1"},
        {L"\u00e9t\u00e9", 1252, true, "\xe9t\xe9"},
        {L"\u4e2d", 1252, false, ""},
        {L"\u0101", 1252, false, ""},
    };
    for (const Row& row : rows) {
        // Starting from "stale" shows that a refused conversion also empties the output.
        std::string out = "stale";
        EXPECT_EQ(WideToCodePageExact(row.text, row.codePage, out), row.converts) << row.codePage;
        EXPECT_EQ(out, row.bytes) << row.codePage;
    }
}

} // namespace
