/*
 * Asks the model's configuration for the skin archive on each call and keeps no copy.
 */
#include "install/InstallSkin.h"

#include "common/SharedConstants.h"
#include "engine/IInstallModel.h"

std::wstring GetInstallSkinArchive()
{
    const std::wstring name = GetInstallModel()->GetInstallConfig().Res;
    return name.empty() ? std::wstring(SharedConstants::DefaultSkinArchive) : name;
}
