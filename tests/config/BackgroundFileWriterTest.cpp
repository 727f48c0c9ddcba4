/*
 * Runs queued jobs through a writer and checks their order, their count and what happens after one
 * fails. The jobs write into a string or vector owned by the test, which reads it once Finish or
 * the writer's destructor has returned, when the queued jobs must have ended. Each job returns an
 * int code, with 0 for success.
 */
#include "config/BackgroundFileWriter.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Given to the writer as the code for a job that throws; it differs from the 7 returned by the
// other failing job, so the two cases stay apart.
constexpr int kThrown = 99;

} // namespace

TEST(BackgroundFileWriter, RunsJobsInOrderAndCountsThem)
{
    std::string order;
    BackgroundFileWriter writer(kThrown, 4);
    for (char c = 'a'; c <= 'z'; ++c) {
        // Each job holds more than the bound: it waits for the one before.
        ASSERT_TRUE(writer.Queue(
            [&order, c] {
                order += c;
                return 0;
            },
            5));
    }
    EXPECT_EQ(0, writer.Finish());
    EXPECT_EQ("abcdefghijklmnopqrstuvwxyz", order);
    EXPECT_EQ(26u, writer.Done());
    EXPECT_FALSE(writer.Failed());
    // A job run here comes after the queued ones.
    EXPECT_EQ(0, writer.RunHere([&order] {
        order += '!';
        return 0;
    }));
    EXPECT_EQ("abcdefghijklmnopqrstuvwxyz!", order);
    EXPECT_EQ(27u, writer.Done());
}

TEST(BackgroundFileWriter, TheFirstFailureDropsEveryLaterJob)
{
    const struct {
        const char* what;
        BackgroundFileWriter::Job failing;
        int code;
    } cases[] = {
        {"code", [] { return 7; }, 7},
        {"exception", []() -> int { throw std::runtime_error("disk"); }, kThrown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> ran;
        BackgroundFileWriter writer(kThrown);
        writer.Queue([&ran] {
            ran.push_back(1);
            return 0;
        });
        writer.Queue(c.failing);
        // The result is left unchecked, as the failing job may not have run yet at this point.
        writer.Queue([&ran] {
            ran.push_back(3);
            return 0;
        });
        EXPECT_EQ(c.code, writer.Finish());
        EXPECT_TRUE(writer.Failed());
        EXPECT_FALSE(writer.Queue([&ran] {
            ran.push_back(4);
            return 0;
        }));
        EXPECT_EQ(c.code, writer.RunHere([&ran] {
            ran.push_back(5);
            return 0;
        }));
        // Job 1 ran before the failure, 3 was dropped, 4 refused, and 5 gave back the old code
        // without running. The failing job itself is not counted, so Done stays at 1.
        EXPECT_EQ(std::vector<int>{1}, ran);
        EXPECT_EQ(1u, writer.Done());
    }
}

TEST(BackgroundFileWriter, GoingAwayRunsWhatIsQueued)
{
    std::vector<int> ran;
    {
        // Declared after the vector, so it is destroyed first and its last jobs still have a live
        // vector to write to.
        BackgroundFileWriter writer(kThrown);
        for (int i = 0; i < 100; ++i) {
            writer.Queue([&ran, i] {
                ran.push_back(i);
                return 0;
            });
        }
    }
    ASSERT_EQ(100u, ran.size());
    EXPECT_EQ(99, ran.back());
}
