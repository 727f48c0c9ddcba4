#include "common/VersionHelpers.h"

#include <gtest/gtest.h>

namespace {

struct VersionCase {
    std::wstring text;
    bool ok;
    // What the value holds after the call, even a failed one. Parts right of the bad one still
    // count: "1.2.65026.4" fails but leaves 4.
    std::uint64_t added;
};

// Each part must stay below 65536, or it would spill into its left neighbour.
constexpr std::uint64_t V(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d)
{
    return a << 48 | b << 32 | c << 16 | d;
}

TEST(ParseVersion, Table)
{
    const VersionCase cases[] = {
        {L"1.2.3.4", true, 0x0001000200030004ull},
        {L"2.3", true, V(0, 0, 2, 3)},
        {L"0.0.2.3", true, V(0, 0, 2, 3)},
        {L"7", true, 7},
        {L"2.0.0.63", true, V(2, 0, 0, 63)},
        {L"65025.0.0.65025", true, V(65025, 0, 0, 65025)},
        {L"1.65026", false, 0},
        {L"1.2.65026.4", false, V(0, 0, 0, 4)},
        {L"1.2.3.4.5", false, V(2, 3, 4, 5)},
        {L"x.1.2", false, V(0, 0, 1, 2)},
        {L"1.-2", false, 0},
        {L" 1.2", false, 2},
        {L"1.2 ", false, 0},
        {L"1.2a", false, 0},
        {L"", true, 0},
        {L"1.2.", true, 0},
        {L"1..2", true, 2},
        {L".5", true, 5},
    };
    for (const VersionCase& c : cases) {
        std::int64_t value = 0;
        EXPECT_EQ(ParseVersion(c.text, value), c.ok) << testing::PrintToString(c.text);
        EXPECT_EQ(static_cast<std::uint64_t>(value), c.added) << testing::PrintToString(c.text);
    }
}

TEST(ParseVersion, AddsToTheGivenValue)
{
    std::int64_t value = 10;
    ASSERT_TRUE(ParseVersion(L"1.0", value));
    EXPECT_EQ(value, 10 + 0x10000);
}

TEST(ParseVersion, ValuesCompareAsSignedIntegers)
{
    std::int64_t older = 0;
    std::int64_t newer = 0;
    ASSERT_TRUE(ParseVersion(L"2.0.0.63", older));
    ASSERT_TRUE(ParseVersion(L"2.0.1.0", newer));
    EXPECT_LT(older, newer);

    // A first part above 32767 sets the sign bit.
    std::int64_t large = 0;
    ASSERT_TRUE(ParseVersion(L"40000.0.0.0", large));
    // 40000 is 0x9C40, whose top bit lands in bit 63, so this version compares below 2.0.0.63.
    EXPECT_LT(large, 0);
}

} // namespace
