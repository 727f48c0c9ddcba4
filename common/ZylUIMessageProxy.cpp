/*
 * Passes message boxes and the exit request on to the registered controller, and keeps a worker's
 * result until the UI thread asks for it. The controller has to be set before the first box is
 * shown; Exit also works without one.
 */
#include "common/ZylUIMessageProxy.h"

#include <cstdlib>

namespace {

ZylUIMessageProxy* proxy = nullptr;

} // namespace

ZylUIMessageProxy* ZylUIMessageProxy::Instance()
{
    if (!proxy) {
        proxy = new ZylUIMessageProxy();
    }
    return proxy;
}

void ZylUIMessageProxy::Release()
{
    delete proxy;
    // Cleared so that a second Release does nothing and a later Instance creates a new proxy.
    proxy = nullptr;
}

int ZylUIMessageProxy::ShowInfo(UIMessageId id, const std::vector<std::wstring>& args)
{
    return controller->ShowInfo(id, args);
}

int ZylUIMessageProxy::ShowWarning(UIMessageId id, const std::vector<std::wstring>& args)
{
    return controller->ShowWarning(id, args);
}

int ZylUIMessageProxy::ShowConfirm(UIMessageId id, const std::vector<std::wstring>& args)
{
    return controller->ShowConfirm(id, args);
}

int ZylUIMessageProxy::ShowCritical(UIMessageId id, const std::vector<std::wstring>& args)
{
    return controller->ShowCritical(id, args);
}

void ZylUIMessageProxy::Exit(int code)
{
    if (controller) {
        controller->Exit(code);
    }
    // Also reached if the controller's Exit returns, since this method must not.
    std::exit(code);
}

void ZylUIMessageProxy::SetResult(int code, const std::vector<std::wstring>& args)
{
    // Code and arguments change together under the lock. The getters lock separately, so their
    // answers match only if no SetResult runs in between.
    std::lock_guard<std::mutex> guard(resultLock);
    resultCode = code;
    resultArgs = args;
}

int ZylUIMessageProxy::GetResultCode() const
{
    std::lock_guard<std::mutex> guard(resultLock);
    return resultCode;
}

std::vector<std::wstring> ZylUIMessageProxy::GetResultArgs() const
{
    std::lock_guard<std::mutex> guard(resultLock);
    return resultArgs;
}
