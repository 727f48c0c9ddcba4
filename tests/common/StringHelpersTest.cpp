/*
 * Checks small text helpers: marked identifiers, number formatting and splitting.
 */
#include "common/StringHelpers.h"

#include <gtest/gtest.h>

namespace {

TEST(MakeRealIdent, FlagBits)
{
    // The last digit adds 1 for not visible, 2 for shared and 4 for needed, so a hidden, shared
    // and needed component gets 7. The literals are split because a hex escape would swallow the
    // digit after it.
    struct {
        bool visible, shared, needed;
        const wchar_t* expected;
    } const cases[] = {
        {true, false, false, L"Comp\x7f" L"0"},
        {false, false, false, L"Comp\x7f" L"1"},
        {true, true, false, L"Comp\x7f" L"2"},
        {true, false, true, L"Comp\x7f" L"4"},
        {false, true, true, L"Comp\x7f" L"7"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MakeRealIdent(L"Comp", c.visible, c.shared, c.needed), c.expected)
            << c.visible << c.shared << c.needed;
    }
}

TEST(IntToWString, Decimal)
{
    EXPECT_EQ(IntToWString(0), L"0");
    EXPECT_EQ(IntToWString(-42), L"-42");
    EXPECT_EQ(IntToWString(2147483647), L"2147483647");
}

TEST(SplitSkippingEmpty, LeavesOutEmptyParts)
{
    using List = std::vector<std::wstring>;
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(SplitSkippingEmpty(L";a;;b c;", L';'), (List{L"a", L"b c"}));
    EXPECT_EQ(SplitSkippingEmpty(L"one", L';'), List{L"one"});
    EXPECT_TRUE(SplitSkippingEmpty(L"", L';').empty());
    EXPECT_TRUE(SplitSkippingEmpty(L";;", L';').empty());
}

TEST(FormatUInt64, AboveThirtyTwoBits)
{
    EXPECT_EQ(FormatUInt64(0), L"0");
    EXPECT_EQ(FormatUInt64(10240), L"10240");
    // The largest 64-bit value, which a signed conversion would print as -1.
    EXPECT_EQ(FormatUInt64(18446744073709551615ULL), L"18446744073709551615");
}

} // namespace
