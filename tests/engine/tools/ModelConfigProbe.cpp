// Loads the configuration as a silent installer does: from the folder given
// as the argument (the "extractPath" folder), else from its own folder.
// Ends with 0 when the configuration was taken, else with the model's exit
// code.
#include "common/Handles.h"
#include "common/ZylInstallCmdParse.h"
#include "engine/ZylInstallModel.h"

#include <windows.h>
#include <shellapi.h>

int main()
{
    int argc = 0;
    LocalPtr<wchar_t*> argv(CommandLineToArgvW(GetCommandLineW(), &argc));
    ZylInstallCmdParse::Instance()->silent = true;
    ZylInstallModel model;
    if (argc > 1) {
        model.extractPath = argv.Get()[1];
    }
    model.ReadConfig(false);
    return 0;
}
