#include "common/UnexpectedFailure.h"

#include "common/TextConversion.h"
#include "common/ZylInstallLog.h"

#include <windows.h>

#include <exception>
#include <string>

namespace {

// Until a program sets its own: a code no program gives another meaning.
int failureExitCode = 1;

std::wstring CurrentExceptionText()
{
    const std::exception_ptr current = std::current_exception();
    if (!current)
        return L"no exception";
    try {
        std::rethrow_exception(current);
    } catch (const std::exception& error) {
        return AnsiToWide(error.what());
    } catch (...) {
        return L"an exception of no known kind";
    }
}

LONG WINAPI OnUnhandledFault(EXCEPTION_POINTERS* info)
{
    const EXCEPTION_RECORD* record = info ? info->ExceptionRecord : nullptr;
    GetInstallLog()->Error(L"unexpected failure: fault 0x%08lx at %p, ending with %d",
                           record ? record->ExceptionCode : 0ul, record ? record->ExceptionAddress : nullptr,
                           failureExitCode);
    ExitProcess(static_cast<UINT>(failureExitCode));
}

[[noreturn]] void OnTerminate()
{
    EndOnUnexpectedFailure(L"at the top of a thread");
}

} // namespace

void SetUnexpectedFailureExit(int exitCode)
{
    failureExitCode = exitCode;
    std::set_terminate(OnTerminate);
    SetUnhandledExceptionFilter(OnUnhandledFault);
}

void EndOnUnexpectedFailure(const wchar_t* where)
{
    GetInstallLog()->Error(L"unexpected failure %ls: %ls, ending with %d", where, CurrentExceptionText().c_str(),
                           failureExitCode);
    ExitProcess(static_cast<UINT>(failureExitCode));
}
