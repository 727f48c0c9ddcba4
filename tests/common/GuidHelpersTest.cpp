/*
 * Pins the text form of GUIDs: braces, zero-padded groups and upper-case hex digits, except for a
 * lower-case third group.
 */
#include "common/GuidHelpers.h"

#include <gtest/gtest.h>

#include <cwctype>

namespace {

TEST(GuidHelpers, ThirdGroupIsLowerCase)
{
    const GUID guid = {0x1B4F0E3A, 0x9C2D, 0x4E1F, {0x8A, 0x7B, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB}};
    EXPECT_EQ(FormatGuidString(guid), L"{1B4F0E3A-9C2D-4e1f-8A7B-0123456789AB}");
}

TEST(GuidHelpers, LeadingZerosArePadded)
{
    const GUID guid = {0x1, 0x2, 0x3, {0, 1, 2, 3, 4, 5, 6, 7}};
    EXPECT_EQ(FormatGuidString(guid), L"{00000001-0002-0003-0001-020304050607}");
}

TEST(GuidHelpers, NewGuidsAreFreshAndWellFormed)
{
    const std::wstring a = NewGuidString();
    const std::wstring b = NewGuidString();
    EXPECT_NE(a, b);
    ASSERT_EQ(a.size(), 38u);
    EXPECT_EQ(a.front(), L'{');
    EXPECT_EQ(a.back(), L'}');
    // Indexes 1 to 36 lie between the braces. Groups of 8, 4, 4 and 4 digits put hyphens at 9, 14,
    // 19 and 24, so 15 to 18 is the third group.
    for (std::size_t i = 1; i < 37; ++i) {
        if (i == 9 || i == 14 || i == 19 || i == 24) {
            EXPECT_EQ(a[i], L'-') << i;
        } else if (i >= 15 && i < 19) {
            EXPECT_TRUE(std::iswxdigit(a[i]) && !std::iswupper(a[i])) << i;
        } else {
            EXPECT_TRUE(std::iswxdigit(a[i]) && !std::iswlower(a[i])) << i;
        }
    }
}

} // namespace
