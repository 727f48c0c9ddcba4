#pragma once
// The uninstall proxy as the uninstaller runs it, one per component the
// user removes: every record handled is one step of the uninstall
// progress, the component's installed version stands for "%OLDVERVALUE%",
// the long steps run on the uninstaller's own workers, and the INI log's
// entry is the ident itself. Everything else is the shared proxy's.
#include "engine/ZylUnInstallProxy.h"

#include <string>
#include <vector>

class ZylUninstallerProxy : public ZylUnInstallProxy {
public:
    explicit ZylUninstallerProxy(const UninstallParam& param) : ZylUnInstallProxy(param) {}

    // For a shared component that another installed product still lists:
    // only this product's token goes from its "SharedComponent" value, and
    // nothing of the component is undone.
    void ReleaseSharedComponent();

    // The old-version value from the last "OldVerKey" record of the lines,
    // which is taken out of them; unchanged without one.
    void ReadOldVersionFromLog(std::vector<std::wstring>& lines);

    const std::wstring& GetOldVersionValue() const { return param.oldVersionValue; }

protected:
    // INI form: the ident, found or not; the 64-bit flag from the alias line
    // keyed by the ident's tree path. The XML form looks up as the
    // installer does.
    std::wstring GetRealIdent(const std::wstring& ident, const std::wstring& aliasCaption) override;
    // The entry's "Version", else the old-version record's registry value.
    void BeforeUndo(const std::wstring& entry, std::vector<std::wstring>& lines) override;
    void OnRecordHandled() override;
    void RunWaitedProgram(const std::wstring& program, const std::wstring& parameters, int showCommand) override;
    void RunDeleteFiles(const std::vector<std::wstring>& files, const std::vector<std::wstring>& made) override;
    void RunDeletePaths(const std::vector<std::wstring>& folders, const std::vector<std::wstring>& made) override;
};
