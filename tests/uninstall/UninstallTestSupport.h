#pragma once
// What the uninstaller's tests set up: a product's Uninstall entry under a
// scratch key, an information folder of scratch files, uninstall logs
// written through the log classes, and the model pointed at all of them.
#include "common/ZylRegKey.h"
#include "config/InstalledProduct.h"
#include "config/ZylUninstallLog.h"
#include "tests/engine/UndoTestSupport.h"
#include "tests/support/TestSupport.h"

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace uninstalltest {

// A product key of the test's own and its entry in the 32-bit view of
// HKEY_LOCAL_MACHINE, removed from both views when the object goes.
class ScratchProduct {
public:
    ScratchProduct() : key_(L"{ZylUninsTest-" + testsupport::UniqueSuffix() + L"}") {}
    explicit ScratchProduct(std::wstring key) : key_(std::move(key)) {}
    ~ScratchProduct() { Remove(); }
    ScratchProduct(const ScratchProduct&) = delete;
    ScratchProduct& operator=(const ScratchProduct&) = delete;

    const std::wstring& Key() const { return key_; }
    std::wstring Path() const { return GetUninstallEntryPath(key_); }

    // Creates the entry when missing and sets the value.
    void SetString(const std::wstring& name, const std::wstring& value) const
    {
        ZylRegKey entry(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS);
        if (entry.Open(Path(), true))
            entry.SetString(name, value);
    }
    void SetDword(const std::wstring& name, DWORD value) const
    {
        ZylRegKey entry(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS);
        if (entry.Open(Path(), true))
            entry.SetDword(name, value);
    }
    void Create() const
    {
        ZylRegKey entry(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS);
        entry.CreateKey(Path());
    }
    bool Exists() const
    {
        ZylRegKey entry(HKEY_LOCAL_MACHINE, KEY_READ);
        return entry.KeyExists(Path());
    }
    std::wstring GetString(const std::wstring& name) const
    {
        ZylRegKey entry(HKEY_LOCAL_MACHINE, KEY_READ);
        return entry.OpenForRead(Path()) ? entry.GetString(name) : std::wstring();
    }
    void Remove() const
    {
        for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
            ZylRegKey entry(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS | view);
            entry.DeleteKey(Path());
        }
    }

private:
    std::wstring key_;
};

using Lines = std::vector<std::pair<std::wstring, std::wstring>>;

// Appends a component's entry with its lines to the log of the path and
// saves it. An entry exists only with lines: one without any given gets a
// "GUID".
inline ZylUninstallLog* WriteEntry(const std::wstring& logPath, const std::wstring& entry, const Lines& lines)
{
    if (lines.empty())
        return undotest::WriteEntry(logPath, entry, {{L"GUID", L"{00000000-0000-0000-0000-000000000001}"}});
    return undotest::WriteEntry(logPath, entry, lines);
}

// An entry name as the installer makes it: the tree path ending in ">",
// U+007F and the type digit.
inline std::wstring EntryName(const std::wstring& treePath, int type = 0)
{
    return treePath + L">\x7f" + std::to_wstring(type);
}

} // namespace uninstalltest
