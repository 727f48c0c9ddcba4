#include "config/Zyl7zArchive.h"

#include "common/PathHelpers.h"
#include "config/ZylInstallException.h"

Zyl7zArchive::Zyl7zArchive(const std::wstring& libraryFolder)
{
    const std::wstring folder = AddBackslash(libraryFolder);
    std::wstring name = folder + L"7za.dll";
    if (!FileExists(name))
        name = folder + L"7z.dll";
    // The library's own folder comes first when its dependencies are looked up.
    module_.Reset(LoadLibraryExW(name.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (!module_)
        ThrowInstallException(16);
    createObject_ = reinterpret_cast<sevenzip::CreateObjectFunc>(
        reinterpret_cast<void*>(GetProcAddress(module_.Get(), "CreateObject")));
    if (!createObject_) {
        module_.Reset();
        ThrowInstallException(17);
    }
}

Zyl7zArchive::~Zyl7zArchive() = default;

HRESULT Zyl7zArchive::CreateObject(const GUID& classId, const GUID& interfaceId, void** object) const
{
    return createObject_(&classId, &interfaceId, object);
}
