#pragma once
// What may differ on the machine after a product's installation and its
// full removal, each line of the snapshots' differences with the reason it
// may (tests/install/MachineSnapshot.h makes the snapshots).
#include "common/PathHelpers.h"
#include "common/SystemHelpers.h"
#include "tests/install/MachineSnapshot.h"

#include <regex>
#include <string>
#include <vector>

namespace roundtriptest {

// What may differ after the round trip, and why. Lines of "partner" only
// while another product still uses the shared component.
struct Allowed {
    std::wstring pattern;
    const char* reason;
    bool partner = false;
};

// The text as a pattern that matches exactly it.
inline std::wstring Literal(const std::wstring& text)
{
    static const std::wstring special = LR"(\^$.|?*+()[]{})";
    std::wstring pattern;
    for (wchar_t c : text) {
        if (special.find(c) != std::wstring::npos)
            pattern += L'\\';
        pattern += c;
    }
    return pattern;
}

inline const std::vector<Allowed>& AllowList()
{
    static const std::vector<Allowed> allowed = {
        {L"^[-+] " + Literal(GetTempPath()) + LR"((Install|Uninstall)\d{4}-\d{2}-\d{2}\.log\|)",
         "the daily logs of both programs in the temporary folder (the test's own), kept for the user"},
        {L"^\\+ " + Literal(AddBackslash(GetCommonAppDataPath()) + L"Zylotec\\") +
             LR"((ZylUX\\(Install\\(\{[-0-9A-Fa-f]+\}\.info\|.*)?)?)?$)",
         "usage records: the installer leaves one per component it installed for the maker's usage-statistics "
         "client, which sends and deletes them (that client is absent here)"},
        {LR"(^\+ HKCU\\Software\\VelmSoft(\\VelmInstaller(\\1\.0(\\Install(\\Progress(\|\{[-0-9A-Fa-f]+\}\|4\|64000000)?)?)?)?)?$)",
         "the installer's last published progress (100%), written for the maker's own programs under the user "
         "who ran the installation; no part of the product, and nothing of ours reads or owns it"},
        {LR"(^\+ HKCR(32|64)\\VelmInstallLanguage(\|\{[-0-9A-Fa-f]+\}\|1\|EN)?$)",
         "the international installer's language choice, kept for the maker's own programs like the progress "
         "value; no part of the product"},
        {LR"(^\+ HKLM32\\Software\\Zylotec(\\ZylInstall(\\InstallGUID)?)?$)",
         "the installer's key of installed component GUIDs, shared by every product it installs: the first "
         "installation on a machine makes it, each removal deletes its own values, the empty key stays"},
        {LR"(^[-+] HKCU\\Software\\Wine\\)", "Wine's own keys: its per-session state of the desktop"},
        {L"^- " + Literal(GetProgramFilesX86Path()) + LR"((Velmsoft|Quarrin) Installation Information\\$)",
         "the folder of the products' information folders, found empty: the uninstaller removes it with the "
         "product's own folder when nothing else is left in it, whoever made it"},
        {L"^[-+] " + Literal(GetProgramFilesX86Path() + L"Velmsoft Installation Information\\SharedComponents.") +
             LR"((isu|bak)\|)",
         "the shared-components log while the partner still uses the component: one entry per shared component, "
         "which each installation of it rewrites (its package GUID, name and old-version key are the last "
         "installer's); the test checks that the entry and its file record are still there",
         true},
    };
    return allowed;
}

// The differences that no entry of the allow-list names.
inline Lines Unexplained(const Lines& differences, bool partner)
{
    Lines left;
    for (const std::wstring& line : differences) {
        bool named = false;
        for (const Allowed& allowed : AllowList())
            named = named || ((partner || !allowed.partner) && std::regex_search(line, std::wregex(allowed.pattern)));
        if (!named)
            left.push_back(line);
    }
    return left;
}

} // namespace roundtriptest
