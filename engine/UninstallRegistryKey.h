#pragma once
// The product's entry under Windows' "Uninstall" key (HKEY_LOCAL_MACHINE,
// 32-bit view, named by the product key): it lists the product among the
// installed programs and hands the product over to the uninstaller and to
// later installer runs. The component steps add "SharedComponent" and
// "DBEngine" tokens during the run; Finish writes the values below.
#include <cstdint>
#include <string>
#include <vector>

class ZylRegKey;

struct UninstallRegistryKey {
    // Publisher and contact shown in Windows' list of programs, and the
    // maker's web site (a setting of the build) for "HelpLink" and
    // "URLUpdateInfo".
    static constexpr wchar_t Publisher[] = L"Zylotec";
    static constexpr wchar_t Contact[] = L"service center";
    static constexpr wchar_t MakerWebSite[] = ZYL_MAKER_WEB_SITE;

    std::wstring DisplayName;
    // The deployed uninstaller; also the "DisplayIcon".
    std::wstring UninstallerPath;
    // The uninstall shortcut.
    std::wstring LinkFile;
    std::wstring UninsCaption;
    std::wstring InstallPath;
    bool IsInter = false;
    // File name of the skin archive beside the uninstaller.
    std::wstring Res;
    bool IniUTF8 = false;
    // Bytes; stored in KiB as "EstimatedSize".
    std::uint64_t NeedSpace = 0;
    // Written only when not empty, so an earlier one stays.
    std::wstring DisplayVersion;
    // Joined with ";" into "Picture", which is written also when empty.
    std::vector<std::wstring> Pictures;

    // Writes every value into the open entry, in the order the entry lists
    // them. Write results are not checked.
    void Write(ZylRegKey& key) const;
};

// The [Picture] names joined with ";", without a trailing one.
std::wstring JoinPictureNames(const std::vector<std::wstring>& names);
