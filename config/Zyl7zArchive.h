#pragma once
// The 7-Zip library, loaded at run time from a folder that the caller names.
#include "common/Handles.h"
#include "config/SevenZipInterfaces.h"

#include <string>

class Zyl7zArchive {
public:
    // Loads "7za.dll" from the folder, else "7z.dll". Throws ZylInstallException
    // 16 when neither loads, 17 when the library has no "CreateObject".
    explicit Zyl7zArchive(const std::wstring& libraryFolder);
    virtual ~Zyl7zArchive();
    Zyl7zArchive(const Zyl7zArchive&) = delete;
    Zyl7zArchive& operator=(const Zyl7zArchive&) = delete;

protected:
    // The library's CreateObject: a handler object for a format class.
    HRESULT CreateObject(const GUID& classId, const GUID& interfaceId, void** object) const;

private:
    UniqueModule module_;
    sevenzip::CreateObjectFunc createObject_ = nullptr;
};
