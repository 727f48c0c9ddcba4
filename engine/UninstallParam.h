#pragma once
// What one removal through the uninstall proxy needs to know, copied into
// the proxy.
#include <string>

struct UninstallParam {
    // The component's entry name as the installer makes it (MakeRealIdent).
    std::wstring ident;
    // The log that holds the entry: the product's or the shared-components log.
    std::wstring logPath;
    // Idents of further components to remove first, separated by ";"; the
    // package's template text counts as empty.
    std::wstring otherUninstall;
    // The product's project GUID, which names its Uninstall registry entry.
    std::wstring productKey;
    // Replaces "%OLDVERVALUE%" in the parameters of recorded uninstall programs.
    std::wstring oldVersionValue;
    // The component's alias caption, the second name the entry look-up accepts.
    std::wstring compAlias;
    // Ask nothing.
    bool silent = false;
    // The product's "IniUTF8": for the log and the INI files the undo writes.
    bool utf8 = false;
};
