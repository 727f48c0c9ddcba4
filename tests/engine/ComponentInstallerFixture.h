#pragma once
// What the component installer's tests share: a component record over a
// scratch folder, its package description in the XML cache, the fake UI
// controller, and the machine state the installer touches (registry keys in
// both views, associations, SharedDLLs counts, the machine environment,
// InstallGUID values), all removed again when the test ends.
#include "common/RegistryRootNames.h"
#include "common/SharedConstants.h"
#include "common/TextConversion.h"
#include "common/ZylInstallCmdParse.h"
#include "common/ZylRegKey.h"
#include "common/ZylUIMessageProxy.h"
#include "config/ComponentItems.h"
#include "config/ComponentRecord.h"
#include "config/ZylPackageXmlCache.h"
#include "config/ZylUninstallLogFactory.h"
#include "engine/ZylComponentInstaller.h"
#include "engine/ZylInstallModel.h"
#include "tests/support/FakeUIController.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace componenttest {

using testsupport::ProgramDir;
using testsupport::ScratchDir;
using testsupport::UniqueSuffix;
using testsupport::WriteBytes;

inline ZylInstallModel& Model()
{
    return *static_cast<ZylInstallModel*>(GetInstallModel());
}

// The value's text in the view (0, KEY_WOW64_32KEY or KEY_WOW64_64KEY);
// "<none>" when the key or value is missing.
inline std::wstring RegText(HKEY root, REGSAM view, const std::wstring& key, const std::wstring& name)
{
    ZylRegKey reg(root, KEY_READ | view);
    if (!reg.OpenForRead(key) || !reg.ValueExists(name)) {
        return L"<none>";
    }
    if (reg.GetValueKind(name) == RegValueDword) {
        return L"dword:" + std::to_wstring(static_cast<unsigned>(reg.GetDword(name)));
    }
    return reg.GetString(name);
}

inline bool RegKeyExists(HKEY root, REGSAM view, const std::wstring& key)
{
    ZylRegKey reg(root, KEY_READ | view);
    return reg.KeyExists(key);
}

inline void DeleteTree(HKEY root, REGSAM view, const std::wstring& key)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_ALL_ACCESS | view, &handle) == ERROR_SUCCESS) {
        RegDeleteTreeW(handle, nullptr);
        RegCloseKey(handle);
        RegDeleteKeyExW(root, key.c_str(), view, 0);
    }
}

inline void DeleteValue(HKEY root, REGSAM view, const std::wstring& key, const std::wstring& name)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_ALL_ACCESS | view, &handle) == ERROR_SUCCESS) {
        RegDeleteValueW(handle, name.c_str());
        RegCloseKey(handle);
    }
}

inline const std::wstring SharedDllsKey =
    std::wstring(SharedConstants::CurrentVersionKeyPath) + L"\\" + SharedConstants::SharedDllsKeyName;

// Names every piece of machine state after the test's unique suffix and
// takes it all away at the end.
class MachineScratch {
public:
    MachineScratch() : suffix(UniqueSuffix()) {}
    ~MachineScratch()
    {
        for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
            DeleteTree(HKEY_LOCAL_MACHINE, view, KeyPath());
            DeleteTree(HKEY_LOCAL_MACHINE, view, UninstallEntry());
            DeleteTree(HKEY_CLASSES_ROOT, view, Extension());
            DeleteTree(HKEY_CLASSES_ROOT, view, ProgId());
            DeleteValue(HKEY_LOCAL_MACHINE, view, SharedConstants::InstallGuidKeyPath, ComponentGuid());
        }
        DeleteTree(HKEY_CURRENT_USER, 0, KeyPath());
        DeleteValue(HKEY_LOCAL_MACHINE, 0, SharedConstants::EnvironmentKeyPath, Variable());
        ZylRegKey dlls(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS | KEY_WOW64_32KEY);
        if (dlls.Open(SharedDllsKey)) {
            for (const std::wstring& name : dlls.GetValueNames()) {
                if (!countedPrefix.empty() && name.compare(0, countedPrefix.size(), countedPrefix) == 0) {
                    RegDeleteValueW(dlls.key, name.c_str());
                }
            }
        }
    }
    MachineScratch(const MachineScratch&) = delete;
    MachineScratch& operator=(const MachineScratch&) = delete;

    // Below HKEY_LOCAL_MACHINE (both views) and HKEY_CURRENT_USER.
    std::wstring KeyPath() const { return L"Software\\ZylTest-" + suffix; }
    std::wstring ProjectGuid() const { return L"{ZylTest-" + suffix + L"}"; }
    std::wstring ComponentGuid() const { return L"{ZylPart-" + suffix + L"}"; }
    std::wstring UninstallEntry() const { return SharedConstants::UninstallKeyPath + ProjectGuid(); }
    std::wstring Extension() const { return L".zyl" + suffix; }
    std::wstring ProgId() const { return L"zyl" + suffix + L"Files"; }
    std::wstring Variable() const
    {
        std::wstring name = L"ZYLTEST_" + suffix;
        for (wchar_t& c : name) {
            if (c == L'-') {
                c = L'_';
            }
        }
        return name;
    }

    const std::wstring suffix;
    // SharedDLLs values whose names begin with it are removed.
    std::wstring countedPrefix;
};

// A package description: "ALL" with its "Variables" and the item containers.
inline std::wstring Package(const std::wstring& items)
{
    return L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<ALL><Variables/>" + items + L"</ALL>";
}

class ComponentInstallerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZylUIMessageProxy::Instance()->SetController(&controller);
        ZylInstallCmdParse::Instance()->silent = false;
        Model().cancelled = false;
        machine.countedPrefix = dir.Path();
        CreateDirectoryW((dir / L"info").c_str(), nullptr);
    }
    void TearDown() override
    {
        ZylUIMessageProxy::Instance()->SetController(nullptr);
        ZylInstallCmdParse::Instance()->silent = false;
        Model().cancelled = false;
    }

    // A visible, plain 32-bit component "Suite>Tools>" installed to
    // <scratch>\App\ from the package extracted to <scratch>\pkg\.
    ComponentRecord MakeRecord(const std::wstring& logExtension = L".isu")
    {
        ComponentRecord record;
        record.InstallPath = dir / L"App\\";
        record.TreePath = L"Suite>Tools>";
        record.Caption = L"Tools";
        record.PackagePath = dir / (L"pkg" + std::to_wstring(++packages) + L".7z");
        record.PackageFolder = dir / L"pkg\\";
        record.LogPath = dir / (L"info\\" + machine.ProjectGuid() + logExtension);
        record.ProjectName = L"Maker Tools";
        record.ProjectGroup = L"Maker";
        record.ProjectGUID = machine.ProjectGuid();
        record.DriverPath = dir / L"driver\\";
        record.ConfigFolder = ProgramDir() + L"\\";
        record.UninstallNodeIndex = -1;
        record.IniUTF8 = true;
        record.ProgressStep = 1;
        return record;
    }

    // Puts the description into the XML cache under the record's package.
    void LoadPackage(const ComponentRecord& record, const std::wstring& items)
    {
        const std::wstring file = dir / (L"package" + std::to_wstring(packages) + L".xml");
        WriteBytes(file, WideToUtf8(Package(items)));
        ZylInstallXmlCenter::Instance()->ParseXml(record.PackagePath, file);
    }

    bool Install(const ComponentRecord& record, const std::wstring& oldVersion = std::wstring())
    {
        ZylComponentInstaller installer(record);
        installer.oldVersionValue = oldVersion;
        return installer.DoInstall(shortcuts);
    }

    // The exit code when the installation ends the process; -1 when it does not.
    int InstallForExitCode(const ComponentRecord& record)
    {
        try {
            Install(record);
        } catch (const ExitCalled& exit) {
            return exit.code;
        }
        return -1;
    }

    ZylUninstallLog& Log(const ComponentRecord& record)
    {
        return *ZylUninstallLogFactory::Instance().GetLog(record.LogPath, record.IniUTF8);
    }
    std::vector<std::wstring> Lines(const ComponentRecord& record)
    {
        return Log(record).GetEntryLines(MakeAliasPath(record, std::wstring()));
    }
    // The entry's lines of that kind, as their data with "=" restored.
    std::vector<std::wstring> Records(const ComponentRecord& record, const std::wstring& kind)
    {
        std::vector<std::wstring> found;
        for (const std::wstring& line : Lines(record)) {
            std::wstring data;
            std::wstring lineKind;
            if (SplitRecordLine(line, data, lineKind) && lineKind == kind) {
                found.push_back(UnescapeRecordData(data));
            }
        }
        return found;
    }

    std::vector<std::wstring> BoxKinds() const
    {
        std::vector<std::wstring> kinds;
        for (const FakeUIController::Box& box : controller.boxes) {
            kinds.push_back(box.kind + L" " + std::to_wstring(box.id));
        }
        return kinds;
    }

    ScratchDir dir;
    MachineScratch machine;
    FakeUIController controller;
    std::vector<ExtraShortcut> shortcuts;
    int packages = 0;
};

} // namespace componenttest
