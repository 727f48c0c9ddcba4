/*
 * Runs the version decision through a table of situations and checks both the action chosen and
 * the message box asked. Each row is copied into a VersionCheck, and DecideVersionAction gets a
 * callback that records the message and returns the row's answer, so no real box appears. The rows
 * together fix the order of the rules: a forced removal comes first, then the case of nothing
 * found, then the codes that match the comparison result and the kind of run, and last the
 * fallbacks. A separate test fixes which message belongs to which result.
 */
#include "engine/VersionDecision.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kOk = 1;
constexpr int kRefused = 2;
// Codes 1, 2 and 3 apply to silent runs and 4, 5 and 6 to interactive ones, for an older, newer
// and same version in that order. The comparison results are -1 for older, 1 for same, 2 for newer
// and 0 for nothing found.
const std::set<int> kDefaultCodes = {1, 2, 3, 4, 5, 6};

// The rows fill this by position, so a new field belongs at the end; one put between the flags
// would silently shift the values of the rows. A row that leaves out the last field states that no
// box may appear.
struct Case {
    const char* name;
    int result;
    bool silent;
    std::set<int> codes;
    bool forceUninstall = false;
    bool versionSilent = false;
    bool overwrite = false;
    // The box's answer, when one is asked.
    int answer = kOk;
    VersionAction expected = VersionAction::InstallOver;
    // The message of the box asked; 0 when none may be asked.
    UIMessageId asked = 0;
};

class VersionDecisionTable : public ::testing::TestWithParam<Case> {};

TEST_P(VersionDecisionTable, Decides)
{
    const Case& c = GetParam();
    VersionCheck check;
    check.result = c.result;
    check.silent = c.silent;
    check.codes = c.codes;
    check.forceUninstall = c.forceUninstall;
    check.versionSilent = c.versionSilent;
    check.overwrite = c.overwrite;
    std::vector<UIMessageId> asked;
    // The messages are collected in a list and not just in a last value, so a box asked twice or
    // in the wrong situation is noticed.
    const VersionAction action = DecideVersionAction(check, [&](UIMessageId message) {
        asked.push_back(message);
        return c.answer;
    });
    // Compared as numbers so that a failure prints readable values for the enum.
    EXPECT_EQ(static_cast<int>(c.expected), static_cast<int>(action));
    if (c.asked == 0) {
        EXPECT_TRUE(asked.empty());
    } else {
        // Comparing with a list of one element checks the message and also that exactly one box
        // was asked.
        EXPECT_EQ(std::vector<UIMessageId>{c.asked}, asked);
    }
}

using A = VersionAction;

// The three flags after the codes are forceUninstall, versionSilent and overwrite. Refusing a box
// gives Skip unless overwrite is set, which turns it into RemoveThenInstall. In VersionSilentNewer
// the answer is kRefused and removal still follows, as no box is asked.
// VersionSilentUnmatchedSkips shows that the flag does not make an interactive run use the silent
// codes: code 2 does not match there. The function at the end names each test after its row, so
// the names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    VersionDecision, VersionDecisionTable,
    ::testing::Values(
        // First installation: nothing found, nothing asked.
        Case{"FirstInstall", 0, false, kDefaultCodes, false, false, false, kOk, A::InstallOver},
        Case{"FirstInstallSilent", 0, true, kDefaultCodes, false, false, false, kOk, A::InstallOver},
        Case{"FirstInstallOverwriteRemovesFirst", 0, false, kDefaultCodes, false, false, true, kOk,
             A::RemoveThenInstall},
        // Default codes: every found version is asked about interactively ...
        Case{"OlderAsked", -1, false, kDefaultCodes, false, false, false, kOk, A::RemoveThenInstall, 10},
        Case{"SameAsked", 1, false, kDefaultCodes, false, false, false, kOk, A::RemoveThenInstall, 11},
        Case{"NewerAsked", 2, false, kDefaultCodes, false, false, false, kOk, A::RemoveThenInstall, 12},
        Case{"RefusedSkips", -1, false, kDefaultCodes, false, false, false, kRefused, A::Skip, 10},
        Case{"RefusedButOverwrite", 2, false, kDefaultCodes, false, false, true, kRefused, A::RemoveThenInstall,
             12},
        // ... and removed first in silent runs, without a box.
        Case{"OlderSilent", -1, true, kDefaultCodes, false, false, false, kOk, A::RemoveThenInstall},
        Case{"SameSilent", 1, true, kDefaultCodes, false, false, false, kOk, A::RemoveThenInstall},
        Case{"NewerSilent", 2, true, kDefaultCodes, false, false, false, kOk, A::RemoveThenInstall},
        // Each pair of codes: the interactive code of one result is not the
        // silent code of it.
        Case{"Code4OnlyInteractiveOlder", -1, false, {4}, false, false, false, kOk, A::RemoveThenInstall, 10},
        Case{"Code4OnlySilentOlderSkips", -1, true, {4}, false, false, false, kOk, A::Skip},
        Case{"Code1OnlySilentOlder", -1, true, {1}, false, false, false, kOk, A::RemoveThenInstall},
        Case{"Code1OnlyInteractiveOlderSkips", -1, false, {1}, false, false, false, kOk, A::Skip},
        Case{"Code6OnlyInteractiveSame", 1, false, {6}, false, false, false, kOk, A::RemoveThenInstall, 11},
        Case{"Code3OnlySilentSame", 1, true, {3}, false, false, false, kOk, A::RemoveThenInstall},
        Case{"Code5OnlyInteractiveNewer", 2, false, {5}, false, false, false, kOk, A::RemoveThenInstall, 12},
        Case{"Code2OnlySilentNewer", 2, true, {2}, false, false, false, kOk, A::RemoveThenInstall},
        // Codes 7 (silent) and 8 (interactive) install over what is not matched.
        Case{"Code8InteractiveOlderInstallsOver", -1, false, {8}, false, false, false, kOk, A::InstallOver},
        Case{"Code7SilentSameInstallsOver", 1, true, {7}, false, false, false, kOk, A::InstallOver},
        Case{"Code7InteractiveSameSkips", 1, false, {7}, false, false, false, kOk, A::Skip},
        Case{"Code8SilentNewerSkips", 2, true, {8}, false, false, false, kOk, A::Skip},
        // An empty "VerCompParams" (code 0) matches nothing.
        Case{"NothingMatchesSkips", 2, false, {0}, false, false, false, kOk, A::Skip},
        Case{"NothingMatchesSilentSkips", -1, true, {0}, false, false, false, kOk, A::Skip},
        Case{"NothingMatchesOverwrite", 1, true, {0}, false, false, true, kOk, A::RemoveThenInstall},
        // "VersionSilent" removes without a box in either kind of run.
        Case{"VersionSilentNewer", 2, false, {5}, false, true, false, kRefused, A::RemoveThenInstall},
        Case{"VersionSilentNewerSilent", 2, true, {2}, false, true, false, kOk, A::RemoveThenInstall},
        Case{"VersionSilentUnmatchedSkips", 2, false, {2}, false, true, false, kOk, A::Skip},
        // "ForceUninstall" before anything else.
        Case{"ForceFirstInstall", 0, false, kDefaultCodes, true, false, false, kOk, A::RemoveThenInstall},
        Case{"ForceUnmatched", 2, false, {0}, true, false, false, kRefused, A::RemoveThenInstall},
        Case{"ForceSilent", -1, true, {4}, true, false, false, kOk, A::RemoveThenInstall}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(VersionMessageId, OneMessagePerComparison)
{
    EXPECT_EQ(10, VersionMessageId(-1));
    EXPECT_EQ(11, VersionMessageId(1));
    EXPECT_EQ(12, VersionMessageId(2));
    // With nothing found there is no message, and the table uses the same 0 to say that no box is
    // expected.
    EXPECT_EQ(0, VersionMessageId(0));
}

} // namespace
