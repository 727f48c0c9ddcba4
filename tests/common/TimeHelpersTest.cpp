/*
 * Checks the UTC timestamp position by position, then compares its date part and the separate date
 * string with the system clock.
 */
#include "common/TimeHelpers.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cwctype>

namespace {

// The whole range must lie within the text, so the layout test asserts a length of 17 first: its
// last range, 11 + 6, ends exactly there.
bool Digits(const std::wstring& text, std::size_t from, std::size_t count)
{
    for (std::size_t i = from; i < from + count; ++i) {
        if (!std::iswdigit(text[i])) {
            return false;
        }
    }
    return true;
}

TEST(TimeHelpers, TimestampLayoutIsDateBlankAndSixDigits)
{
    const std::wstring stamp = GetUtcTimestamp();
    ASSERT_EQ(stamp.size(), 17u) << testing::PrintToString(stamp);
    EXPECT_TRUE(Digits(stamp, 0, 4));
    EXPECT_EQ(stamp[4], L'-');
    EXPECT_TRUE(Digits(stamp, 5, 2));
    EXPECT_EQ(stamp[7], L'-');
    EXPECT_TRUE(Digits(stamp, 8, 2));
    EXPECT_EQ(stamp[10], L' ');
    EXPECT_TRUE(Digits(stamp, 11, 6));
}

TEST(TimeHelpers, DateIsTodayInUtc)
{
    SYSTEMTIME before;
    GetSystemTime(&before);
    const std::wstring date = GetUtcDate();
    const std::wstring stamp = GetUtcTimestamp();
    SYSTEMTIME after;
    GetSystemTime(&after);
    // The clock is read on both sides of the calls. If the day is the same in both, the strings
    // made in between must carry it too.
    if (before.wDay != after.wDay) {
        GTEST_SKIP() << "the UTC day changed during the test";
    }
    wchar_t expected[16];
    swprintf(expected, 16, L"%04d-%02d-%02d", after.wYear, after.wMonth, after.wDay);
    EXPECT_EQ(date, expected);
    EXPECT_EQ(stamp.substr(0, 10), expected);
}

} // namespace
