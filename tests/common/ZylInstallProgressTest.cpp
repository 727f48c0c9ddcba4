#include "common/ZylInstallProgress.h"

#include "tests/support/MessageWindow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

struct PackageRow {
    const wchar_t* key;
    std::uint64_t weight;
    std::uint64_t total;
    // 0 means that the done amount is not set at all, rather than set to zero.
    std::uint64_t done;
};

struct PosCase {
    const char* name;
    // The highest position of the bar; the table expects whole positions from 0 to this value.
    int range;
    std::vector<PackageRow> packages;
    std::uint64_t totalBytes;
    // Copied amounts of components "c0", "c1", ...
    std::vector<std::uint32_t> amounts;
    // Size of a component that is skipped; 0 skips nothing.
    std::uint32_t skippedSize;
    int expected;
};

class GetPosTable : public ::testing::TestWithParam<PosCase> {};

TEST_P(GetPosTable, GivesTheBarPosition)
{
    const PosCase& c = GetParam();
    ZylInstallProgress progress;
    // Each package gets its weight first, because that makes it known: a done amount for an
    // unknown package is ignored, as the notice table shows. A component's size likewise comes
    // before it is skipped, since the size is what then counts as copied.
    progress.SetRange(c.range);
    progress.SetTotalBytes(c.totalBytes);
    for (const PackageRow& row : c.packages) {
        progress.SetPackageWeight(row.key, row.weight);
        progress.SetPackageTotal(row.key, row.total);
        if (row.done != 0)
            progress.SetPackageDone(row.key, row.done);
    }
    for (std::size_t i = 0; i < c.amounts.size(); ++i)
        progress.SetComponentAmount(L"c" + std::to_wstring(i), c.amounts[i]);
    if (c.skippedSize != 0) {
        progress.SetComponentSize(L"skipped", c.skippedSize);
        progress.SkipComponent(L"skipped");
    }
    EXPECT_EQ(c.expected, progress.GetPos());
}

// Extraction fills the first 30 percent of the range and copying the rest: with 300 that is 90 and
// 210. Fractions are dropped, so 90 x 0.25 = 22.5 gives 22 and 90 x 0.6875 = 61.875 gives 61. Once
// anything is copied, extraction counts as complete even without packages: 500 of 1000 bytes give
// 90 + 105 = 195. Without total bytes the position stays at 90. The two amounts of 4000000000 fit
// 32 bits singly, but their sum does not.
INSTANTIATE_TEST_SUITE_P(
    Progress, GetPosTable,
    ::testing::Values(
        PosCase{"NothingExtractedYet", 300, {{L"a.zip", 100, 0, 0}, {L"b.7z", 300, 0, 0}}, 0, {}, 0, 0},
        PosCase{"TotalsKnownNothingDone", 300, {{L"a.zip", 100, 1000, 0}}, 0, {}, 0, 0},
        PosCase{"AllExtracted", 300, {{L"a.zip", 100, 1000, 1000}, {L"b.7z", 300, 50, 50}}, 0, {}, 0, 90},
        // Only the light package is done: a quarter of the weight.
        PosCase{"WeightedByPackageSize", 300, {{L"a.zip", 100, 1000, 1000}, {L"b.7z", 300, 100, 0}}, 0, {}, 0,
                22},
        // (100 x 0.5 + 300 x 0.75) / 400 of the extraction share.
        PosCase{"PartlyExtracted", 300, {{L"a.zip", 100, 1000, 500}, {L"b.7z", 300, 100, 75}}, 0, {}, 0, 61},
        PosCase{"WeightsSumToZero", 300, {{L"a.zip", 0, 1000, 500}}, 0, {}, 0, 0},
        PosCase{"HalfCopied", 300, {{L"a.zip", 100, 1000, 1000}}, 1000, {200, 300}, 0, 195},
        PosCase{"AllCopied", 300, {}, 1000, {1000}, 0, 300},
        PosCase{"SkippedCountsAsCopied", 300, {}, 1000, {250}, 250, 195},
        PosCase{"CopiedWithoutTotalBytes", 300, {}, 0, {10}, 0, 90},
        PosCase{"CopiedAmountsAbove32Bits", 100, {}, 8000000000ull, {4000000000u, 4000000000u}, 0, 100},
        PosCase{"NoRange", 0, {}, 1000, {500}, 0, 0}),
    [](const ::testing::TestParamInfo<PosCase>& info) { return info.param.name; });

TEST(ZylInstallProgress, LowerAmountChangesNothingAndPostsNothing)
{
    MessageWindow page;
    ZylInstallProgress progress;
    progress.SetHwnd(page.Handle());
    progress.SetRange(100);
    progress.SetTotalBytes(1000);

    progress.SetComponentAmount(L"c", 500);
    progress.SetComponentAmount(L"c", 600);
    // Both rises post a notice. Taking the notices also empties the count, so the next check
    // starts at 0.
    EXPECT_EQ(2, page.TakeProgressNotices().changed);
    const int pos = progress.GetPos();

    // Lower than the 600 already recorded, so it must not pull the bar back.
    progress.SetComponentAmount(L"c", 100);
    EXPECT_EQ(0, page.TakeProgressNotices().changed);
    EXPECT_EQ(pos, progress.GetPos());
}

struct PostCase {
    const char* name;
    // A plain function pointer is enough, because the lambdas in the table capture nothing.
    void (*act)(ZylInstallProgress&);
    // Change notices expected from the action alone, without those of the setup.
    int notices;
    const wchar_t* percentText;
};

class PostTable : public ::testing::TestWithParam<PostCase> {};

TEST_P(PostTable, PostsOnlyWhatThePageMustRead)
{
    const PostCase& c = GetParam();
    MessageWindow page;
    ZylInstallProgress progress;
    progress.SetHwnd(page.Handle());
    // This setup gives the actions something to measure against: a package with a total of 200, a
    // component of size 40 and the place 2 of 5.
    progress.SetPackageWeight(L"known.zip", 10);
    progress.SetPackageTotal(L"known.zip", 200);
    progress.SetComponentSize(L"sized", 40);
    progress.SetComponentCount(5);
    progress.SetCurrentIndex(2);
    // Throws away the notices that the setup caused.
    page.TakeProgressNotices();

    c.act(progress);
    MessageWindow::Notices notices = page.TakeProgressNotices();
    EXPECT_EQ(c.notices, notices.changed);
    EXPECT_EQ(0, notices.finished);
    EXPECT_EQ(c.percentText, progress.GetPercentText());
}

INSTANTIATE_TEST_SUITE_P(
    Progress, PostTable,
    ::testing::Values(
        PostCase{"PackageWeight", [](ZylInstallProgress& p) { p.SetPackageWeight(L"new.zip", 5); }, 0, L""},
        PostCase{"PackageTotal", [](ZylInstallProgress& p) { p.SetPackageTotal(L"known.zip", 300); }, 0, L""},
        PostCase{"DoneOfUnknownPackage", [](ZylInstallProgress& p) { p.SetPackageDone(L"other.zip", 5); }, 0,
                 L""},
        // Map keys are case-sensitive.
        PostCase{"DoneOfOtherCase", [](ZylInstallProgress& p) { p.SetPackageDone(L"KNOWN.zip", 5); }, 0, L""},
        PostCase{"PackageDone", [](ZylInstallProgress& p) { p.SetPackageDone(L"known.zip", 50); }, 1, L"25%"},
        // The page shows the percent: entries within one percent post once.
        PostCase{"DoneTwiceWithinAPercent",
                 [](ZylInstallProgress& p) {
                     p.SetPackageDone(L"known.zip", 50);
                     p.SetPackageDone(L"known.zip", 51);
                 },
                 1, L"25%"},
        PostCase{"DoneIntoTheNextPercent",
                 [](ZylInstallProgress& p) {
                     p.SetPackageDone(L"known.zip", 50);
                     p.SetPackageDone(L"known.zip", 52);
                 },
                 2, L"26%"},
        PostCase{"DoneWithoutTotal",
                 [](ZylInstallProgress& p) {
                     p.SetPackageWeight(L"empty.zip", 1);
                     p.SetPackageDone(L"empty.zip", 7);
                 },
                 1, L"0%"},
        PostCase{"SkipSizedComponent", [](ZylInstallProgress& p) { p.SkipComponent(L"sized"); }, 1, L""},
        PostCase{"SkipUnsizedComponent", [](ZylInstallProgress& p) { p.SkipComponent(L"unsized"); }, 0, L""},
        PostCase{"StartOutsideDetailMode", [](ZylInstallProgress& p) { p.StartComponent(L"sized"); }, 0, L""},
        PostCase{"StartInDetailMode",
                 [](ZylInstallProgress& p) {
                     p.SetDetailMode(true);
                     p.StartComponent(L"sized");
                 },
                 1, L"2/5 0%"},
        PostCase{"AmountOfComponentWithoutSize",
                 [](ZylInstallProgress& p) {
                     p.SetDetailMode(true);
                     p.StartComponent(L"unsized");
                     p.SetComponentAmount(L"unsized", 10);
                 },
                 1, L"2/5 0%"},
        PostCase{"AmountInDetailMode",
                 [](ZylInstallProgress& p) {
                     p.SetDetailMode(true);
                     p.StartComponent(L"sized");
                     p.SetComponentAmount(L"sized", 10);
                 },
                 2, L"2/5 25%"}),
    [](const ::testing::TestParamInfo<PostCase>& info) { return info.param.name; });

TEST(ZylInstallProgress, DetailPercentCountsFromTheComponentStartAndStopsAt99)
{
    ZylInstallProgress progress;
    progress.SetComponentCount(5);
    progress.SetCurrentIndex(2);
    progress.SetDetailMode(true);
    // Copied before "second" starts, so these 1000 bytes must not enter its percentage.
    progress.SetComponentAmount(L"first", 1000);
    progress.SetComponentSize(L"second", 200);
    progress.StartComponent(L"second");

    // 74 of 200 is 37 percent.
    progress.SetComponentAmount(L"second", 74);
    EXPECT_EQ(L"2/5 37%", progress.GetPercentText());
    // The full size would be 100 percent, but the text stops at 99, here and for an amount above
    // the size.
    progress.SetComponentAmount(L"second", 200);
    EXPECT_EQ(L"2/5 99%", progress.GetPercentText());
    progress.SetComponentAmount(L"second", 300);
    EXPECT_EQ(L"2/5 99%", progress.GetPercentText());

    // The limit also holds when the percentage is passed in directly.
    progress.FormatComponentPercent(150);
    EXPECT_EQ(L"2/5 99%", progress.GetPercentText());
}

TEST(ZylInstallProgress, LargeComponentShowsEveryPercentWithoutOverflow)
{
    // Large enough that amount x 100 no longer fits 32 bits from 41 percent on: 41 x 104857600 is
    // 4299161600.
    const std::uint32_t size = 100u * 1024 * 1024;
    ZylInstallProgress progress;
    progress.SetComponentCount(1);
    progress.SetCurrentIndex(1);
    progress.SetDetailMode(true);
    progress.SetComponentSize(L"big", size);
    progress.StartComponent(L"big");
    for (std::uint32_t percent = 1; percent <= 99; ++percent) {
        // One percent is exactly 1048576 bytes, so rounding cannot move the expected number.
        progress.SetComponentAmount(L"big", size / 100 * percent);
        ASSERT_EQ(L"1/1 " + std::to_wstring(percent) + L"%", progress.GetPercentText());
    }
    progress.SetComponentAmount(L"big", size);
    EXPECT_EQ(L"1/1 99%", progress.GetPercentText());
}

TEST(ZylInstallProgress, TextsAndNumbersStartEmpty)
{
    ZylInstallProgress progress;
    // -1 stands for "no text chosen yet".
    EXPECT_EQ(-1, progress.GetTextId());
    EXPECT_EQ(-1, progress.GetPercentTextId());
    // The id of the main text comes first, that of the percent text second.
    progress.SetTextIds(34, 33);
    progress.SetText(L"Core");
    EXPECT_EQ(34, progress.GetTextId());
    EXPECT_EQ(33, progress.GetPercentTextId());
    EXPECT_EQ(L"Core", progress.GetText());
}

// A worker inserting components while the page reads the position: the
// maps must be read under the same lock as they are written.
TEST(ZylInstallProgress, PageReadsWhileWorkerInsertsComponents)
{
    // Each component adds 1 and the total equals their number, so the bar ends exactly at 100.
    // Every new name inserts into the map, which is what a reader without the lock would collide
    // with.
    const int count = 20000;
    ZylInstallProgress progress;
    progress.SetRange(100);
    progress.SetTotalBytes(count);
    // Shared by both threads, so it has to be atomic.
    std::atomic<bool> writing{true};
    std::thread worker([&] {
        for (int i = 0; i < count; ++i)
            progress.SetComponentAmount(L"component" + std::to_wstring(i), 1);
        writing = false;
    });
    int last = 0;
    while (writing) {
        const int pos = progress.GetPos();
        // Amounts only grow here, so a position below the last one would mean a half-finished
        // state was read.
        EXPECT_GE(pos, last);
        last = pos;
    }
    // Joined before the last read, so that all components are in, and before the locals used by
    // the worker go away.
    worker.join();
    EXPECT_EQ(100, progress.GetPos());
}

TEST(ZylInstallProgress, InstanceIsOneObjectBehindBothAccessors)
{
    std::shared_ptr<ZylInstallProgress> object = ZylInstallProgress::Instance();
    std::shared_ptr<IInstallProgress> view = GetInstallProgress();
    // Converts to the interface first, since a base class can lie at another address within the
    // object.
    EXPECT_EQ(static_cast<IInstallProgress*>(object.get()), view.get());
    EXPECT_EQ(object, ZylInstallProgress::Instance());
}

} // namespace
