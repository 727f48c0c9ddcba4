/*
 * Turns the command line into the fields that the rest of the program reads from one shared
 * object. Parse resets the fields, lets Windows split the line into arguments, then walks them
 * while remembering the last option name and value. SplitList breaks up the values that are lists.
 * Option names match without regard to case, after either "/" or "-".
 */
#include "common/ZylInstallCmdParse.h"

#include "common/Handles.h"
#include "common/ZylInstallLog.h"

#include <windows.h>
#include <shellapi.h>

#include <boost/algorithm/string/predicate.hpp>

#include <locale>

namespace {

const wchar_t OptionSilent[] = L"silent";
const wchar_t OptionS[] = L"s";
const wchar_t OptionVerySilent[] = L"verysilent";
const wchar_t OptionOverwrite[] = L"overwrite";
const wchar_t OptionSkipPackages[] = L"i";
const wchar_t OptionForcePath[] = L"forcePath";
const wchar_t OptionExtractPath[] = L"extractPath";

bool IsOption(const std::wstring& key, const wchar_t* name)
{
    return boost::algorithm::iequals(key, name, std::locale());
}

// Trailing ";" are dropped, then the text is split at ";" with runs of ";"
// counted as one separator; a leading ";" still gives an empty first item.
std::vector<std::wstring> SplitList(std::wstring value)
{
    // For a value of nothing but ";", find_last_not_of gives npos, and npos + 1 wraps to 0, so the
    // whole text is erased.
    value.erase(value.find_last_not_of(L';') + 1);
    std::vector<std::wstring> items;
    if (value.empty())
        return items;
    size_t start = 0;
    while (true) {
        size_t end = value.find(L';', start);
        // On the last item `end` is npos; the oversized count is clipped by substr to the rest of
        // the text. ";a;;b;" gives "", "a" and "b".
        items.push_back(value.substr(start, end - start));
        if (end == std::wstring::npos)
            break;
        start = value.find_first_not_of(L';', end);
        if (start == std::wstring::npos)
            break;
    }
    return items;
}

} // namespace

std::shared_ptr<ZylInstallCmdParse> ZylInstallCmdParse::Instance()
{
    static std::shared_ptr<ZylInstallCmdParse> instance = std::make_shared<ZylInstallCmdParse>();
    return instance;
}

std::shared_ptr<IInstallCmdParse> GetInstallCmdParse()
{
    return ZylInstallCmdParse::Instance();
}

bool ZylInstallCmdParse::IsSilent()
{
    return silent;
}

std::wstring ZylInstallCmdParse::GetForcePath() const
{
    return forcePath;
}

std::wstring ZylInstallCmdParse::GetExtractPath() const
{
    return extractPath;
}

void ZylInstallCmdParse::Parse(const std::wstring& commandLine)
{
    extractPath.clear();
    silent = false;
    forcePath.clear();
    overwriteList.clear();
    skipPackageList.clear();
    arguments = commandLine;

    int count = 0;
    // For an empty command line this call returns the program's own path; it matches no option,
    // because `key` is still empty then.
    LocalPtr<LPWSTR> args(CommandLineToArgvW(commandLine.c_str(), &count));
    if (!args)
        return;

    auto log = GetInstallLog();
    log->Debug(L"cmd parse start");
    std::wstring key;
    std::wstring value;
    for (int i = 0; i < count; ++i) {
        std::wstring element = args.Get()[i];
        log->Debug(L"cmd arg: %s", element.c_str());
        // An argument with a prefix starts a new option and drops the old value; any other
        // argument is the value of the option before it. A value that itself begins with "/" or
        // "-" is therefore read as an option.
        if (!element.empty() && (element[0] == L'/' || element[0] == L'-')) {
            key = element.substr(1);
            value.clear();
        } else {
            value = element;
        }

        if (IsOption(key, OptionSilent) || IsOption(key, OptionS) || IsOption(key, OptionVerySilent)) {
            silent = true;
        } else if (IsOption(key, OptionOverwrite) && !value.empty()) {
            // The list is replaced, not extended, so a repeated option keeps its last value.
            // Clearing the key then stops a further plain argument from being taken as another
            // value.
            overwriteList = SplitList(value);
            key.clear();
        } else if (IsOption(key, OptionForcePath) && !value.empty()) {
            forcePath = value;
            // The argument splitting leaves a '"' behind a quoted path that
            // ends in a backslash.
            if (forcePath.back() == L'"')
                forcePath.pop_back();
            key.clear();
        } else if (IsOption(key, OptionSkipPackages) && !value.empty()) {
            skipPackageList = SplitList(value);
            key.clear();
        } else if (IsOption(key, OptionExtractPath) && !value.empty()) {
            extractPath = value;
            key.clear();
        }
    }
    log->Debug(L"cmd parse end");
}
