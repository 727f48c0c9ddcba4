/*
 * Copies the fields of the struct into the product's uninstall entry, one registry value after
 * another, and flattens the picture list into one string. Write neither opens nor closes the key,
 * so the caller passes one that is open for writing.
 */
#include "engine/UninstallRegistryKey.h"

#include "common/ConfigKeys.h"
#include "common/SharedConstants.h"
#include "common/ZylRegKey.h"
#include "config/InstalledProduct.h"

void UninstallRegistryKey::Write(ZylRegKey& key) const
{
    namespace sc = SharedConstants;
    key.SetString(sc::ValueDisplayName, DisplayName);
    // Quoted because this is a command line, where a path with spaces could be split;
    // "DisplayIcon" below takes the bare path.
    key.SetString(sc::ValueUninstallString, QuoteUninstallString(UninstallerPath));
    key.SetString(sc::ValueLinkFile, LinkFile);
    key.SetString(ConfigKeys::ValueUninsCaption, UninsCaption);
    key.SetString(sc::ValueInstallPath, InstallPath);
    key.SetString(sc::ValuePublisher, Publisher);
    key.SetString(sc::ValueContact, Contact);
    key.SetString(sc::ValueHelpLink, MakerWebSite);
    key.SetString(sc::ValueUrlUpdateInfo, MakerWebSite);
    key.SetDword(sc::ValueIsInter, IsInter ? 1 : 0);
    key.SetString(sc::ValueRes, Res);
    key.SetString(sc::ValueDisplayIcon, UninstallerPath);
    key.SetDword(sc::ValueIniUtf8, IniUTF8 ? 1 : 0);
    // Shifting by 10 divides by 1024 and rounds down: 1536 bytes give 1, 1000 bytes give 0.
    key.SetDword(sc::ValueEstimatedSize, static_cast<DWORD>(NeedSpace >> 10));
    if (!DisplayVersion.empty()) {
        key.SetString(sc::ValueDisplayVersion, DisplayVersion);
    }
    key.SetString(sc::ValuePicture, JoinPictureNames(Pictures));
}

std::wstring JoinPictureNames(const std::vector<std::wstring>& names)
{
    std::wstring joined;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            joined += L';';
        }
        joined += names[i];
    }
    return joined;
}
