#pragma once
// The usage records that one test wrote: those of the shared records' folder
// whose text holds the test's marker. Other test programs write and delete
// records in the same folder at the same time, so a record that vanishes
// between listing and reading is not this test's. Deleted when the object
// goes.
#include "common/FileHelpers.h"
#include "common/PathHelpers.h"
#include "common/SystemHelpers.h"
#include "common/TextConversion.h"
#include "tests/support/TestSupport.h"

#include <windows.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace testsupport {

inline std::wstring UsageRecordFolder()
{
    return AddBackslash(GetCommonAppDataPath()) + L"Zylotec\\ZylUX\\Install\\";
}

class MarkedUsageRecords {
public:
    explicit MarkedUsageRecords(std::wstring marker = L"zyltest-" + UniqueSuffix()) : marker_(std::move(marker)) {}
    ~MarkedUsageRecords()
    {
        for (const auto& record : Read()) {
            DeleteFileW((UsageRecordFolder() + record.first).c_str());
        }
    }
    MarkedUsageRecords(const MarkedUsageRecords&) = delete;
    MarkedUsageRecords& operator=(const MarkedUsageRecords&) = delete;

    const std::wstring& Marker() const { return marker_; }

    // File name to the record's bytes.
    std::map<std::wstring, std::string> Read() const
    {
        std::map<std::wstring, std::string> found;
        std::vector<std::wstring> files;
        FindFilesRecursive(UsageRecordFolder(), files, L"*.info");
        for (const std::wstring& path : files) {
            std::string bytes;
            try {
                bytes = ReadBytes(path);
            } catch (const std::runtime_error&) {
                continue;
            }
            if (bytes.find(WideToUtf8(marker_)) != std::string::npos) {
                found[GetFileNamePart(path)] = bytes;
            }
        }
        return found;
    }

private:
    std::wstring marker_;
};

} // namespace testsupport
