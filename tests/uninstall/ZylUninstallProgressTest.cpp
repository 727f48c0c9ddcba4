/*
 * Checks the progress counter of a removal and the notices it sends to a registered window. The
 * fixture works on the shared instance, resets it and connects a window of its own; the tests then
 * move the position and count the change and finish notices that arrived. The last test covers the
 * conversion of a position and total into a percentage.
 */
#include "uninstall/ZylUninstallProgress.h"

#include "tests/support/MessageWindow.h"
#include "uninstall/ZylUninstallCmdParse.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// The singleton, registered with a window of the test's own, with the run
// interactive unless a test says otherwise.
class ProgressTest : public ::testing::Test {
protected:
    // The shared instance still holds what an earlier test left, so its state is reset here.
    // Setting the position sends a notice itself, which is why the window is emptied last.
    ProgressTest()
    {
        ZylUninstallCmdParse::Instance()->Parse(L"");
        progress->SetHwnd(window.Handle());
        progress->SetTotal(0, 0);
        progress->SetCaption(L"");
        progress->SetPosition(0);
        window.TakeProgressNotices();
    }
    ~ProgressTest() override
    {
        // The window member is destroyed after this body, so the shared instance has to let go of
        // its handle first.
        progress->SetHwnd(nullptr);
        ZylUninstallCmdParse::Instance()->Parse(L"");
    }

    std::shared_ptr<ZylUninstallProgress> progress = ZylUninstallProgress::Instance();
    MessageWindow window;
};

TEST_F(ProgressTest, StartsEmpty)
{
    ZylUninstallProgress fresh;
    EXPECT_EQ(fresh.GetTotal(), 0);
    EXPECT_EQ(fresh.GetPosition(), 0);
    EXPECT_EQ(fresh.GetCaption(), L"");
}

struct StepCase {
    int total;
    int stepSize;
    int steps;
    int notices;
};

TEST_F(ProgressTest, StepsNotifyAtEveryMultipleOfTheStepSize)
{
    // A notice comes when the new position is a multiple of the step size: 250 steps of size 2
    // give 125, and 4 steps of size 5 give none. A step size of 0 sends no notices, yet the
    // position still advances.
    const StepCase cases[] = {
        {10, 1, 10, 10},
        {50, 5, 50, 10},
        {50, 5, 4, 0},
        {250, 2, 250, 125},
        {3, 0, 3, 0},
    };
    for (const StepCase& row : cases) {
        SCOPED_TRACE(testing::Message() << row.total << "/" << row.stepSize << " x" << row.steps);
        progress->SetTotal(row.total, row.stepSize);
        progress->SetPosition(0);
        window.TakeProgressNotices();
        for (int i = 0; i < row.steps; ++i)
            progress->Step();
        MessageWindow::Notices notices = window.TakeProgressNotices();
        EXPECT_EQ(notices.changed, row.notices);
        EXPECT_EQ(notices.finished, 0);
        EXPECT_EQ(progress->GetPosition(), row.steps);
    }
}

TEST_F(ProgressTest, SetPositionNotifiesAndThePositionNeverPassesTheTotal)
{
    progress->SetTotal(4, 1);
    progress->SetPosition(3);
    EXPECT_EQ(window.TakeProgressNotices().changed, 1);
    // The first step reaches the total of 4; the second leaves the position there.
    progress->Step();
    progress->Step();
    EXPECT_EQ(progress->GetPosition(), 4);
    EXPECT_EQ(progress->GetTotal(), 4);
}

TEST_F(ProgressTest, QuietRunsDropChangeNoticesButNotTheFinishNotice)
{
    ZylUninstallCmdParse::Instance()->Parse(L"/quiet");
    progress->SetTotal(5, 1);
    progress->SetPosition(0);
    for (int i = 0; i < 5; ++i)
        progress->Step();
    progress->Notify(true);
    MessageWindow::Notices notices = window.TakeProgressNotices();
    EXPECT_EQ(notices.changed, 0);
    EXPECT_EQ(notices.finished, 1);
}

TEST_F(ProgressTest, TheCaptionChangesWithoutANotice)
{
    progress->SetCaption(L"组件 B");
    EXPECT_EQ(progress->GetCaption(), L"组件 B");
    EXPECT_EQ(window.TakeProgressNotices().changed, 0);
}

TEST_F(ProgressTest, StepsFromAWorkerThreadAreAllCounted)
{
    progress->SetTotal(4000, 40);
    progress->SetPosition(0);
    window.TakeProgressNotices();
    std::thread worker([this] {
        for (int i = 0; i < 2000; ++i)
            progress->Step();
    });
    for (int i = 0; i < 2000; ++i)
        progress->Step();
    worker.join();
    EXPECT_EQ(progress->GetPosition(), 4000);
    // 4000 steps at a step size of 40 make 100 notices. A count lost or a multiple reported twice
    // between the two threads would change this number.
    EXPECT_EQ(window.TakeProgressNotices().changed, 100);
}

TEST(UninstallPercent, PercentTable)
{
    struct Row {
        int position;
        int total;
        unsigned int percent;
    };
    // An empty total counts as done, fractions are cut off (2 of 3 is 66) and a position past the
    // total stays at 100. In the last row, position times 100 is 2,500,000,000, more than a 32-bit
    // int holds.
    const Row rows[] = {
        {0, 0, 100}, {0, 10, 0}, {1, 3, 33}, {2, 3, 66}, {10, 10, 100}, {12, 10, 100}, {25000000, 50000000, 50},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(UninstallPercent(row.position, row.total), row.percent) << row.position << "/" << row.total;
    }
}

} // namespace
