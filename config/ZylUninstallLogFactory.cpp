/*
 * Hands out one shared log object per path: a known path gets its existing object, and a new one
 * gets a class chosen by extension, which is then stored in the map.
 */
#include "config/ZylUninstallLogFactory.h"

#include "common/PathHelpers.h"
#include "common/ZylInstallLog.h"
#include "config/ZylUninstallIniLog.h"
#include "config/ZylUninstallXmlLog.h"

ZylUninstallLogFactory& ZylUninstallLogFactory::Instance()
{
    static ZylUninstallLogFactory factory;
    return factory;
}

ZylUninstallLogFactory::~ZylUninstallLogFactory() = default;

ZylUninstallLog* ZylUninstallLogFactory::GetLog(const std::wstring& path, bool utf8)
{
    if (path.empty()) {
        return nullptr;
    }
    const auto found = logs_.find(path);
    if (found != logs_.end()) {
        // The object keeps its content in memory; only the encoding setting changes, and the XML
        // form ignores it.
        found->second->SetUtf8(utf8);
        return found->second.get();
    }
    const std::wstring extension = GetExtension(path);
    std::unique_ptr<ZylUninstallLog> log;
    if (EqualsIgnoringCase(extension, L"isu") || EqualsIgnoringCase(extension, L"ini")) {
        log = std::make_unique<ZylUninstallIniLog>(path, utf8);
    } else if (EqualsIgnoringCase(extension, L"xml")) {
        log = std::make_unique<ZylUninstallXmlLog>(path);
    } else {
        GetInstallLog()->Warning(L"logFile's suffix %ls is not unkown", extension.c_str());
        return nullptr;
    }
    // The map holds pointers and no entry is erased here, so a returned log stays valid while
    // later paths are added.
    return logs_.emplace(path, std::move(log)).first->second.get();
}
