#include "install/InstallSkin.h"

#include "common/LanguageCodes.h"
#include "engine/IInstallModel.h"
#include "engine/ZylInstallModel.h"

std::wstring GetInstallSkinArchive()
{
    return GetSkinArchiveName(GetInstallModel()->GetInstallConfig());
}

std::wstring GetInstallSkinLanguage()
{
    const InstallConfig config = GetInstallModel()->GetInstallConfig();
    const bool known = config.LanguageIndex >= 0 && config.LanguageIndex < static_cast<int>(LanguageCodes::Count);
    if (config.IsInter && known)
        return LanguageCodes::Codes[config.LanguageIndex];
    return config.Language;
}
