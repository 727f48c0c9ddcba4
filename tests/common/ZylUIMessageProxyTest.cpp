/*
 * Checks that the message proxy passes boxes and exits to its controller when one is set, and ends
 * the process itself otherwise. The tests share the object behind Instance(), so state can carry
 * over between them.
 */
#include "common/ZylUIMessageProxy.h"

#include "tests/support/FakeUIController.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(ZylUIMessageProxy, ExitWithoutControllerEndsTheProcessWithTheCode)
{
    // A child program makes the call, since an exit here would end the test run.
    EXPECT_EQ(7u, testsupport::RunProgramForExitCode(testsupport::ProgramDir() + L"\\ProxyExitProbe.exe", L"7"));
}

TEST(ZylUIMessageProxy, BoxesAndExitGoToTheController)
{
    FakeUIController controller;
    controller.answer = 2;
    ZylUIMessageProxy* proxy = ZylUIMessageProxy::Instance();
    proxy->SetController(&controller);

    EXPECT_EQ(2, proxy->ShowInfo(13, {L"C:\\cfg\\"}));
    EXPECT_EQ(2, proxy->ShowWarning(20, {L"a.zip"}));
    EXPECT_EQ(2, proxy->ShowConfirm(27, {L"C:\\x.dll", L"5"}));
    EXPECT_EQ(2, proxy->ShowCritical(43));
    ASSERT_EQ(4u, controller.boxes.size());
    EXPECT_EQ(L"info", controller.boxes[0].kind);
    EXPECT_EQ(L"warning", controller.boxes[1].kind);
    EXPECT_EQ(L"confirm", controller.boxes[2].kind);
    EXPECT_EQ(27, controller.boxes[2].id);
    EXPECT_EQ((std::vector<std::wstring>{L"C:\\x.dll", L"5"}), controller.boxes[2].args);
    EXPECT_EQ(L"critical", controller.boxes[3].kind);
    EXPECT_TRUE(controller.boxes[3].args.empty());

    try {
        proxy->Exit(12);
        ADD_FAILURE() << "Exit returned";
    } catch (const ExitCalled& exit) {
        EXPECT_EQ(12, exit.code);
    }
    // The controller is a local, so the shared proxy must drop its pointer before the scope ends.
    proxy->SetController(nullptr);
}

TEST(ZylUIMessageProxy, StartsWithSuccessAndNoArguments)
{
    // Discards the shared object, so that the checks below see the starting values of a new one.
    ZylUIMessageProxy::Release();
    ZylUIMessageProxy* proxy = ZylUIMessageProxy::Instance();
    EXPECT_EQ(nullptr, proxy->GetController());
    EXPECT_EQ(-1, proxy->GetResultCode());
    EXPECT_TRUE(proxy->GetResultArgs().empty());
}

} // namespace
