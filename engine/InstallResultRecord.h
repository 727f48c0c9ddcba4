#pragma once
// Usage records: every installation and every removal of a component leaves
// one small JSON file for the maker's usage-statistics product in
// "<common application data>\Zylotec\ZylUX\Install\", named by a fresh GUID
// with ".info". Nothing in either program reads them again; both programs
// write them, so this file depends on nothing of the installer's own.
#include <map>
#include <string>
#include <utility>

struct InstallResultRecord {
    // The texts of the three engine fields every record carries.
    static constexpr wchar_t ToolName[] = L"ZylInstall";
    static constexpr wchar_t ResultCode[] = L"0";

    // The product's "AppName".
    std::wstring product;
    // The version installed or removed.
    std::wstring version;
    // "64" for the 64-bit form of the product, else "32".
    std::wstring productBits;
    // "install" or "uninstall".
    std::wstring installFlag;
    // "1" for a silent run, else "0".
    std::wstring silent;
    std::wstring subProduct;
    std::wstring moduleName;
    std::wstring moduleVersion;
    std::wstring installTool;
    std::wstring installToolVersion;
    std::wstring installResultCode;

    // Sets the tool, its version and the result code.
    void SetEngineFields();
    // The eleven fields under their JSON member names.
    std::map<std::wstring, std::wstring> Members() const;
};

inline constexpr wchar_t UsageFlagInstall[] = L"install";
inline constexpr wchar_t UsageFlagUninstall[] = L"uninstall";

// "64" or "32"; "1" or "0".
std::wstring UsageBits(bool x64);
std::wstring UsageSilent(bool silent);

// Adds a "guid" member with a fresh GUID and writes the record into a new
// file of the records' folder. No file (false) when the common
// application-data folder or either GUID is unknown, or WriteJsonFile fails.
bool WriteInstallResultRecord(const InstallResultRecord& record);

// The record file for a GUID text: the folder below the common
// application-data path, the GUID and ".info". Empty when either is empty,
// so a record never lands in the current folder or in a shared ".info".
std::wstring MakeUsageRecordPath(const std::wstring& commonAppDataPath, const std::wstring& guid);

// Writes the members, in map order, as one JSON object in the indented
// layout of Boost's property-tree writer, UTF-8 with CR LF line ends,
// creating the folder first. False when the folder cannot be made or the
// file cannot be opened or written.
bool WriteJsonFile(const std::wstring& path, const std::map<std::wstring, std::wstring>& members);

// The pair ("guid", GUID text).
std::pair<std::wstring, std::wstring> MakeGuidField(const std::wstring& guid);
