/*
 * Checks how unzip steps become a percentage and which window notices they post, in interactive
 * and silent runs. A message window stands in for the page and counts what arrives.
 */
#include "common/ZylXmlUnzipProgress.h"

#include "common/ZylInstallCmdParse.h"
#include "tests/support/MessageWindow.h"

#include <gtest/gtest.h>

namespace {

class ZylXmlUnzipProgressTest : public ::testing::Test {
protected:
    // The silent flag sits in a shared object, so it is reset on both sides of each test.
    void SetUp() override { ZylInstallCmdParse::Instance()->silent = false; }
    void TearDown() override { ZylInstallCmdParse::Instance()->silent = false; }

    MessageWindow page;
    ZylXmlUnzipProgress progress;
};

TEST_F(ZylXmlUnzipProgressTest, StepsNeverPassTheTotal)
{
    EXPECT_EQ(0u, progress.GetPercent());
    progress.SetTotal(3);
    progress.Step();
    EXPECT_EQ(33u, progress.GetPercent());
    // Six steps in all against a total of 3 must stay at 100, not reach 200.
    for (int i = 0; i < 5; ++i)
        progress.Step();
    EXPECT_EQ(100u, progress.GetPercent());
}

TEST_F(ZylXmlUnzipProgressTest, EveryStepIsPostedInInteractiveRuns)
{
    progress.SetHwnd(page.Handle());
    progress.SetTotal(2);
    progress.Step();
    progress.Step();
    // Adds the finished notice without a third changed one.
    progress.Notify(true);
    MessageWindow::Notices notices = page.TakeProgressNotices();
    EXPECT_EQ(2, notices.changed);
    EXPECT_EQ(1, notices.finished);
}

TEST_F(ZylXmlUnzipProgressTest, SilentRunsPostOnlyTheFinalNotice)
{
    ZylInstallCmdParse::Instance()->silent = true;
    progress.SetHwnd(page.Handle());
    progress.SetTotal(2);
    progress.Step();
    progress.Step();
    progress.Notify(true);
    MessageWindow::Notices notices = page.TakeProgressNotices();
    EXPECT_EQ(0, notices.changed);
    EXPECT_EQ(1, notices.finished);
    EXPECT_EQ(100u, progress.GetPercent());
}

} // namespace
