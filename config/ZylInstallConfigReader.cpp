#include "config/ZylInstallConfigReader.h"

#include "common/ConfigKeys.h"
#include "common/PathHelpers.h"
#include "common/SharedConstants.h"
#include "common/TextConversion.h"
#include "config/FileBytes.h"

#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <cstdlib>
#include <fstream>

namespace {

using boost::property_tree::ptree;

// Numeric and flag defaults are text as well, because a fallback takes the same route as a value
// from the file: L"3" goes through _wtoi, L"1" through the comparison with kOn.
const wchar_t kDefaultLicense[] = L"License.rtf";
const wchar_t kDefaultDriverPath[] = L"Drive\\";
const wchar_t kDefaultADPicTimeInterval[] = L"3";
const wchar_t kDefaultPicture[] = L"ZylInstallProcessBack.png";
const wchar_t kOn[] = L"1";
const wchar_t kOff[] = L"0";
const char kSectionExtRegedit[] = "ExtRegedit";

// One parsed INI file and the encoding its values are converted from.
class IniFile {
public:
    // False for a malformed file or one larger than kMaxWholeFileSize; a
    // missing file reads as an empty one.
    bool Load(const std::wstring& path)
    {
        std::ifstream stream(path.c_str(), std::ios_base::in | std::ios_base::binary | std::ios_base::ate);
        if (stream && stream.tellg() > static_cast<std::streamoff>(kMaxWholeFileSize))
            return false;
        stream.seekg(0);
        char mark[3] = {};
        stream.read(mark, sizeof mark);
        utf8 = stream.gcount() == 3 && mark[0] == '\xEF' && mark[1] == '\xBB' && mark[2] == '\xBF';
        if (!utf8) {
            stream.clear();
            stream.seekg(0);
        }
        try {
            boost::property_tree::read_ini(stream, tree);
        } catch (const std::exception&) {
            // Malformed, or no memory for it.
            return false;
        }
        return true;
    }

    // Looked up with find(): keys and section names may hold ".". The
    // fallback of an absent key is plain ASCII, the same in either encoding.
    std::wstring Get(const char* section, const char* key, const wchar_t* fallback) const
    {
        auto found = tree.find(section);
        if (found == tree.not_found())
            return fallback;
        // A key that is present with nothing after "=" is found, so its empty text is returned and
        // not the fallback.
        auto value = found->second.find(key);
        if (value == found->second.not_found())
            return fallback;
        return Convert(value->second.data());
    }

    // Only the exact text "1" is true: "true", "01" and "yes" are not.
    bool GetFlag(const char* section, const char* key, const wchar_t* fallback) const
    {
        return Get(section, key, fallback) == kOn;
    }

    // Leading digits after optional blanks and sign: "12s" is 12, "abc" is 0.
    int GetNumber(const char* section, const char* key, const wchar_t* fallback) const
    {
        // An empty value gives 0 and not the fallback: an empty picture interval is 0, an absent
        // one 3.
        return _wtoi(Get(section, key, fallback).c_str());
    }

    // Every value of the section in file order, keys ignored.
    void AppendValues(const char* section, std::vector<std::wstring>& values) const
    {
        auto found = tree.find(section);
        if (found == tree.not_found())
            return;
        // Adds to what the vector already holds; an entry with an empty value adds an empty
        // string.
        for (const auto& entry : found->second)
            values.push_back(Convert(entry.second.data()));
    }

private:
    std::wstring Convert(const std::string& text) const { return DecodeText(text, utf8); }

    ptree tree;
    // Set by Load from the byte-order mark and used for every value of this file.
    bool utf8 = false;
};

// Reads one of the two run sections, which share the same four keys. If the section is absent, the
// name and parameters become empty and both flags false, since the fallback L"" differs from "1".
void ReadRunProgram(const IniFile& ini, const char* section, RunProgramConfig& run)
{
    run.FileName = ini.Get(section, ConfigKeys::IniKeyFileName, L"");
    run.Params = ini.Get(section, ConfigKeys::IniKeyParams, L"");
    run.Wait = ini.GetFlag(section, ConfigKeys::IniKeyWait, L"");
    run.ShowWindow = ini.GetFlag(section, ConfigKeys::IniKeyShowWindow, L"");
}

} // namespace

// Inside the initialiser's parentheses "folder" is the parameter, outside them the member. In the
// body the name would mean the moved-from parameter.
ZylInstallIniConfigReader::ZylInstallIniConfigReader(std::wstring folder) : folder(std::move(folder))
{
}

bool ZylInstallIniConfigReader::ReadInstallConfig(InstallConfig& config)
{
    using namespace ConfigKeys;
    IniFile ini;
    // Loading comes before the first assignment, so a malformed file leaves the record untouched.
    // The path is plain concatenation and relies on the folder's trailing backslash.
    if (!ini.Load(folder + InstallIniFile))
        return false;
    const char* install = IniSectionInstall;

    config.ConfigFolder = folder;
    config.ProjectGUID = ini.Get(install, IniKeyProjectGUID, L"");
    config.ProjectGroup = ini.Get(install, IniKeyProjectGroup, L"");
    config.ProjectName = ini.Get(install, IniKeyProjectName, L"");
    config.MainAppName = ini.Get(install, IniKeyMainAppName, L"");
    config.UninsCaption = ini.Get(install, IniKeyUninsCaption, L"");
    config.License = ini.Get(install, IniKeyLicense, kDefaultLicense);
    config.Update = ini.Get(install, IniKeyUpdate, L"");
    config.DefaultApply = ini.GetFlag(install, IniKeyDefaultApply, kOff);
    config.DefaultPath = ini.Get(install, IniKeyDefaultPath, L"");
    config.DefaultAllCheck = ini.GetFlag(install, IniKeyDefaultAllCheck, kOff);
    // This flag and Debug are on when the key is absent. A key that is present with any text but
    // "1" still turns them off.
    config.SecondInstallAllChecked =
        ini.GetFlag(install, IniKeySecondInstallAllChecked, kOn);
    config.Debug = ini.GetFlag(install, IniKeyDebug, kOn);
    config.CheckXP = ini.GetNumber(install, IniKeyCheckXP, kOff);
    config.CheckOSBit = ini.GetNumber(install, IniKeyCheckOSBit, kOff);
    config.Language = ini.Get(install, IniKeyLanguage, L"");
    const std::wstring extCheckType = ini.Get(install, IniKeyExtCheckType, L"");
    config.IsInter = ini.GetFlag(install, IniKeyIsInter, kOff);
    config.Res = ini.Get(install, IniKeyRes, SharedConstants::DefaultSkinArchive);
    config.CheckPortableDevice = ini.GetFlag(install, IniKeyCheckPortableDevice, kOff);
    config.IsX64 = ini.GetFlag(install, IniKeyIsX64, kOff);
    config.CheckMemory = ini.GetFlag(install, IniKeyCheckMemory, kOff);
    config.DisplayVersion = ini.Get(install, IniKeyDisplayVersion, L"");
    config.CheckFileIni = ini.GetFlag(install, IniKeyCheckFileIni, kOff);
    config.ADPicTimeInterval = ini.GetNumber(install, IniKeyADPicTimeInterval, kDefaultADPicTimeInterval);

    // The check type itself is not stored. The caption is assigned just in this branch; otherwise
    // the record keeps the caption it came with.
    if (extCheckType == ExtCheckTypeExtRegedit) {
        config.ExtRegeditEnabled = 1;
        config.ExtRegeditCaption = ini.Get(kSectionExtRegedit, IniKeyExtRegeditCaption, L"");
    } else {
        config.ExtRegeditEnabled = 0;
    }

    // Stored for the users of the record; it has no influence on how this file is decoded, which
    // its byte-order mark has already settled.
    config.IniUTF8 = ini.GetFlag(install, IniKeyIniUTF8, kOff);
    // Prefixed whatever the value is, an absolute path included.
    config.DriverPath = config.ConfigFolder + ini.Get(install, IniKeyDriverPath, kDefaultDriverPath);

    ini.AppendValues(IniSectionPicture, config.Pictures);
    // The default is added only if the list is still empty, so pictures already in the record
    // count, and so does an entry with an empty value.
    if (config.Pictures.empty())
        config.Pictures.push_back(kDefaultPicture);

    ReadRunProgram(ini, IniSectionRunAfterInstall, config.RunAfterInstall);
    ReadRunProgram(ini, IniSectionRunBeforeInstall, config.RunBeforeInstall);
    return true;
}

bool ZylInstallIniConfigReader::ReadFileList(std::vector<std::wstring>& files)
{
    IniFile ini;
    if (!ini.Load(folder + ConfigKeys::FilesIniFile))
        return false;
    // The values are the file names. The keys are ignored but must differ from each other, since a
    // repeated key already fails the load.
    ini.AppendValues(ConfigKeys::IniSectionFiles, files);
    return true;
}

ZylInstallXMLConfigReader::ZylInstallXMLConfigReader(std::wstring folder) : folder(std::move(folder))
{
}

bool ZylInstallXMLConfigReader::ReadInstallConfig(InstallConfig&)
{
    return true;
}

bool ZylInstallXMLConfigReader::ReadFileList(std::vector<std::wstring>&)
{
    return true;
}

std::shared_ptr<ZylInstallConfigReader> CreateConfigReader(const std::wstring& folder)
{
    // The canonical form is used for the probes and passed to the reader, so both refer to the
    // same folder.
    const std::wstring canonical = CanonicalizePath(folder);
    // A folder that cannot be canonicalised names nothing; never fall back
    // to the current folder.
    if (canonical.empty())
        return nullptr;
    if (FileExists(canonical + ConfigKeys::InstallXmlFile))
        return std::make_shared<ZylInstallXMLConfigReader>(canonical);
    if (FileExists(canonical + ConfigKeys::InstallIniFile))
        return std::make_shared<ZylInstallIniConfigReader>(canonical);
    return nullptr;
}
