/*
 * Puts one value into an INI file through the log object that the factory hands out for the path,
 * not by editing the file in place. The name check comes first, so nothing is deleted for another
 * extension.
 */
#include "engine/IniFileValue.h"

#include "common/FileHelpers.h"
#include "common/PathHelpers.h"
#include "config/ZylUninstallLog.h"
#include "config/ZylUninstallLogFactory.h"

#include <windows.h>

bool IsIniFileName(const std::wstring& path)
{
    const std::wstring extension = GetExtension(path);
    // The extension is compared without its dot, so "Setup.INI" passes and "Setup.ini.bak" does
    // not.
    return EqualsIgnoringCase(extension, L"ini") || EqualsIgnoringCase(extension, L"isu");
}

void RewriteIniFileValue(const std::wstring& path, const std::wstring& section, const std::wstring& ident,
                         const std::wstring& value, bool utf8)
{
    if (!IsIniFileName(path)) {
        return;
    }
    if (FileExists(path)) {
        DeleteFileW(path.c_str());
    }
    ZylUninstallLog* ini = ZylUninstallLogFactory::Instance().GetLog(path, utf8);
    if (!ini || ini->IsXmlFormat()) {
        return;
    }
    ini->BeginEntry(section, false);
    ini->SetValue(ident, value);
    ini->Save();
    // An ".isu" object saves to its twin every second time; the file itself
    // must hold the values.
    if (!FileExists(path)) {
        ini->SyncBackup();
    }
}
