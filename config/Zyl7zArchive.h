#pragma once
// The 7-Zip library, loaded at run time from a folder that the caller names.
//
// Each library file is loaded once per process and kept until the process
// ends: the library as built here leaks a thread-local slot each time it is
// loaded and freed, so a process that made one object per archive operation
// would die after about a thousand of them.
#include "config/SevenZipInterfaces.h"

#include <windows.h>

#include <string>

class Zyl7zArchive {
public:
    // Loads "7za.dll" from the folder, else "7z.dll", unless this process
    // has loaded that file already. Throws ZylInstallException 16 when
    // neither loads, 17 when the library has no "CreateObject" (such a
    // library is freed again).
    explicit Zyl7zArchive(const std::wstring& libraryFolder);
    virtual ~Zyl7zArchive();
    Zyl7zArchive(const Zyl7zArchive&) = delete;
    Zyl7zArchive& operator=(const Zyl7zArchive&) = delete;

protected:
    // The library's CreateObject: a handler object for a format class.
    HRESULT CreateObject(const GUID& classId, const GUID& interfaceId, void** object) const;

private:
    // Of the library that the process keeps.
    sevenzip::CreateObjectFunc createObject_ = nullptr;
};
