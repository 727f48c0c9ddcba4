// Writes a fixed sequence of log lines, first with the log switched off and
// then on, into the file named by its one argument. The log tests run it
// under a debugger to see its debugger copies.
#include "common/Handles.h"
#include "common/ZylInstallLog.h"

#include <windows.h>
#include <shellapi.h>

#include <memory>

int main()
{
    int argc = 0;
    LocalPtr<wchar_t*> argv(CommandLineToArgvW(GetCommandLineW(), &argc));
    if (!argv || argc != 2)
        return 2;

    ZylInstallLog log;
    log.Info(L"off info %d", 1);
    log.Warning(L"off warning %ls", L"w");
    SetLastError(5);
    log.Error(L"off error %ls", L"e");
    log.WriteInfo(L"off text");
    log.Debug(L"debug %s", L"off");

    auto file = std::make_shared<CLog>();
    file->Open(argv.Get()[1]);
    log.SetStream(file);
    log.enabled = true;
    log.Info(L"info %d", 7);
    log.Warning(L"warning %ls", L"w");
    SetLastError(5);
    log.WriteError(L"CreateFile failure");
    log.Debug(L"debug %s", L"on");
    return 0;
}
