// The progress page's percentage of a position within a range.
#include "install/ZylInstallProcessWnd.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgressPercent, OfPositionAndRange)
{
    struct Case {
        int position;
        int range;
        int percent;
    };
    const Case cases[] = {
        {0, 0, 0},        // no range yet: no division
        {5, 0, 0},
        {0, 300, 0},
        {150, 300, 50},
        {299, 300, 99},
        {300, 300, 99},   // 100 comes with the end of the run
        {450, 300, 99},
        {-20, 300, 0},
        {20, -300, 0},
        {2000000000, 2000000000, 99}, // no overflow of the product
        {1000000000, 2000000000, 50},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.percent, ProgressPercent(c.position, c.range)) << c.position << " of " << c.range;
}

} // namespace
