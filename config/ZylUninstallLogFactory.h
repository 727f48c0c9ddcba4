#pragma once
// The process's uninstall logs, one object per file path (exact text: two
// spellings of one file are two objects), opened on first request and kept
// until the process ends. Not synchronised.
#include "config/ZylUninstallLog.h"

#include <map>
#include <memory>
#include <string>

class ZylUninstallLogFactory {
public:
    static ZylUninstallLogFactory& Instance();

    virtual ~ZylUninstallLogFactory();
    ZylUninstallLogFactory(const ZylUninstallLogFactory&) = delete;
    ZylUninstallLogFactory& operator=(const ZylUninstallLogFactory&) = delete;

    // The log of the path, owned by the factory: the INI form for the
    // extensions "isu" and "ini", the XML form for "xml" (any case). An
    // earlier log of the path takes utf8 for its later saves. Null for an
    // empty path or another extension (with a warning in the daily log).
    ZylUninstallLog* GetLog(const std::wstring& path, bool utf8);

private:
    ZylUninstallLogFactory() = default;

    std::map<std::wstring, std::unique_ptr<ZylUninstallLog>> logs_;
};
