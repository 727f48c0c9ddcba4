#pragma once
// Pieces of a product's folder and of the machine that the model's tests
// make and remove: configuration files, payload folders, the registration
// of an installed engine and the named mutexes.
#include "common/GuidHelpers.h"
#include "common/Handles.h"
#include "common/RunFolders.h"
#include "common/SharedConstants.h"
#include "common/SystemHelpers.h"
#include "common/ZylRegKey.h"
#include "tests/support/TestSupport.h"

#include <windows.h>

#include <string>
#include <vector>

namespace modeltest {

// "Install.ini" naming the product, with further lines of [Install].
inline void WriteInstallIni(const std::wstring& folder, const std::wstring& guid, const char* extra = "")
{
    std::string text = "[Install]\r\nProjectName=Probe\r\n";
    if (!guid.empty()) {
        text += "ProjectGUID=";
        text += std::string(guid.begin(), guid.end());
        text += "\r\n";
    }
    text += extra;
    testsupport::WriteBytes(folder + L"\\Install.ini", text);
}

// The guard's mutex for a name: in the Global namespace, in upper case.
inline std::wstring GuardMutexName(const std::wstring& name)
{
    std::wstring upper = name;
    if (!upper.empty())
        CharUpperBuffW(&upper[0], static_cast<DWORD>(upper.size()));
    return L"Global\\" + upper;
}

inline bool MutexExists(const std::wstring& name)
{
    UniqueHandle mutex(OpenMutexW(SYNCHRONIZE, FALSE, name.c_str()));
    return mutex.Valid();
}

// The folders named by a GUID directly below the common application-data
// folder, as self-extraction makes them.
inline std::vector<std::wstring> PayloadFolders()
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry;
    FindHandle find(FindFirstFileW((GetCommonAppDataPath() + L"\\{*}").c_str(), &entry));
    if (find) {
        do {
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                names.push_back(entry.cFileName);
        } while (FindNextFileW(find.Get(), &entry));
    }
    return names;
}

// A folder below the common application-data folder, as self-extraction
// makes it (with the mark of an extraction), or, unmarked, as another
// program may have made it; removed with what it holds when the object goes.
class PayloadFolder {
public:
    explicit PayloadFolder(bool marked = true) : path(GetCommonAppDataPath() + L"\\" + NewGuidString())
    {
        CreateDirectoryW(path.c_str(), nullptr);
        if (marked)
            MarkPayloadFolder(path);
    }
    ~PayloadFolder() { testsupport::RemoveTree(path); }
    std::wstring operator/(const std::wstring& name) const { return path + L"\\" + name; }
    const std::wstring path;
};

// An installed engine as another installation registers it (32-bit view);
// removed again when the object goes.
class EngineRegistration {
public:
    EngineRegistration(const std::wstring& filePath, const std::wstring& version)
    {
        ZylRegKey key(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS | KEY_WOW64_32KEY);
        if (key.Open(SharedConstants::EngineKeyPath, true)) {
            if (!filePath.empty())
                key.SetString(L"FilePath", filePath);
            if (!version.empty())
                key.SetString(L"Version", version);
        }
    }
    ~EngineRegistration()
    {
        ZylRegKey key(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS | KEY_WOW64_32KEY);
        key.DeleteKey(SharedConstants::EngineKeyPath);
    }
    EngineRegistration(const EngineRegistration&) = delete;
    EngineRegistration& operator=(const EngineRegistration&) = delete;
};

} // namespace modeltest
