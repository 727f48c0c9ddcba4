// The welcome page's space labels: megabytes below 1 GB, gigabytes from
// there on.
#include "install/ZylInstallWelcomeWnd.h"

#include <gtest/gtest.h>

namespace {

TEST(FormatSpace, MegabytesBelowOneGigabyteGigabytesFromThere)
{
    struct Case {
        std::uint64_t bytes;
        const wchar_t* text;
    };
    const std::uint64_t MiB = 1ull << 20;
    const std::uint64_t GiB = 1ull << 30;
    const Case cases[] = {
        {0, L"0.0 MB"},
        {MiB / 2, L"0.5 MB"},
        {1023 * MiB, L"1023.0 MB"},
        {GiB - 1, L"1024.0 MB"},      // rounded, still below 1 GB
        {GiB, L"1.0 GB"},
        {57139 * MiB + 800 * 1024, L"55.8 GB"},
        {2048 * GiB, L"2048.0 GB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, FormatSpace(L"%.1f MB", L"%.1f GB", c.bytes)) << c.bytes;
    // A skin without the gigabyte format keeps megabytes.
    EXPECT_EQ(L"2048.0 MB", FormatSpace(L"%.1f MB", L"", 2 * GiB));
}

} // namespace
