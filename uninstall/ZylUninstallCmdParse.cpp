/*
 * Turns the command line into two settings, the quiet flag and the product key, kept in one shared
 * object that both accessor functions hand out. Parse walks the tokens once, remembering the last
 * option seen so that a following plain token can be taken as its value. Until Parse has run, the
 * getters give the defaults: not quiet and an empty key.
 */
#include "uninstall/ZylUninstallCmdParse.h"

#include "common/Handles.h"
#include "common/SharedConstants.h"

#include <windows.h>
#include <shellapi.h>

#include <boost/algorithm/string/predicate.hpp>

#include <locale>

namespace {

const wchar_t OptionQuiet[] = L"quiet";
const wchar_t OptionKey[] = L"-g";

bool IsOption(const std::wstring& name, const wchar_t* option)
{
    // The whole name must match, ignoring case by the rules of the global locale.
    return boost::algorithm::iequals(name, option, std::locale());
}

} // namespace

std::shared_ptr<ZylUninstallCmdParse> ZylUninstallCmdParse::Instance()
{
    static std::shared_ptr<ZylUninstallCmdParse> instance = std::make_shared<ZylUninstallCmdParse>();
    return instance;
}

std::shared_ptr<IUninstallCmdParse> GetUninstallCmdParse()
{
    return ZylUninstallCmdParse::Instance();
}

bool ZylUninstallCmdParse::IsQuiet()
{
    return quiet;
}

std::wstring ZylUninstallCmdParse::GetKey() const
{
    return productKey;
}

void ZylUninstallCmdParse::Parse(const std::wstring& commandLine)
{
    quiet = false;
    productKey.clear();

    int count = 0;
    // For an empty string CommandLineToArgvW gives the program's own path. It arrives as a value
    // without an option and changes nothing.
    LocalPtr<LPWSTR> args(CommandLineToArgvW(commandLine.c_str(), &count));
    if (!args)
        return;

    std::wstring option;
    std::wstring value;
    for (int i = 0; i < count; ++i) {
        std::wstring token = args.Get()[i];
        if (!token.empty() && (token[0] == L'/' || token[0] == L'-')) {
            // Only the first character is cut off, so "/-g" gives "-g" and matches OptionKey,
            // while a plain "-g" gives "g" and does not. With "/quiet /-g ABC" the flag is set at
            // the first token and the key becomes ABC at the third.
            option = token.substr(1);
            value.clear();
        } else {
            value = token;
        }

        if (IsOption(option, SharedConstants::SilentWord) || IsOption(option, OptionQuiet)) {
            quiet = true;
        } else if (IsOption(option, OptionKey) && !value.empty()) {
            productKey = value;
            // Later values must not replace the key.
            option.clear();
        }
    }
}
