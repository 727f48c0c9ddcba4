#pragma once
// Runs a recorded uninstall program for the uninstaller and waits for its
// end, in the program's own folder.
// Always reports success: the program's exit code is not looked at.
#include "common/ZylCommonWorker.h"

#include <string>
#include <utility>

class ZylUninstallDoExecuteWorker : public ZylCommonWorker {
public:
    ZylUninstallDoExecuteWorker(std::wstring program, std::wstring parameters, int showCommand)
        : program(std::move(program)), parameters(std::move(parameters)), showCommand(showCommand)
    {
    }
    void DoWork() override;

private:
    std::wstring program;
    std::wstring parameters;
    int showCommand;
};
