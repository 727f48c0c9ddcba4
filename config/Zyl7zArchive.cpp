#include "config/Zyl7zArchive.h"

#include "common/Handles.h"
#include "common/PathHelpers.h"
#include "config/ZylInstallException.h"

#include <shlwapi.h>

#include <map>
#include <mutex>
#include <utility>

namespace {

// The entry points of the libraries this process has loaded, by file name in
// lower case. Never destroyed, so that no object made while the process ends
// finds it gone.
class LoadedLibraries {
public:
    static LoadedLibraries& Instance()
    {
        static LoadedLibraries* const instance = new LoadedLibraries;
        return *instance;
    }

    sevenzip::CreateObjectFunc CreateObjectOf(const std::wstring& name)
    {
        std::wstring key = name;
        if (!key.empty())
            CharLowerBuffW(&key[0], static_cast<DWORD>(key.size()));
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = libraries_.find(key);
        if (found != libraries_.end())
            return found->second;
        // Only the library the folder names, never one found through the
        // search path; its dependencies come from its own folder or the
        // system folder.
        UniqueModule module(PathIsRelativeW(name.c_str())
                                ? nullptr
                                : LoadLibraryExW(name.c_str(), nullptr,
                                                 LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32));
        if (!module)
            ThrowInstallException(16);
        const auto createObject = reinterpret_cast<sevenzip::CreateObjectFunc>(
            reinterpret_cast<void*>(GetProcAddress(module.Get(), "CreateObject")));
        if (!createObject)
            ThrowInstallException(17);
        // Kept until the process ends.
        module.Release();
        libraries_.emplace(std::move(key), createObject);
        return createObject;
    }

private:
    std::mutex mutex_;
    std::map<std::wstring, sevenzip::CreateObjectFunc> libraries_;
};

} // namespace

Zyl7zArchive::Zyl7zArchive(const std::wstring& libraryFolder)
{
    const std::wstring folder = AddBackslash(libraryFolder);
    std::wstring name = folder + L"7za.dll";
    if (!FileExists(name))
        name = folder + L"7z.dll";
    createObject_ = LoadedLibraries::Instance().CreateObjectOf(name);
}

Zyl7zArchive::~Zyl7zArchive() = default;

HRESULT Zyl7zArchive::CreateObject(const GUID& classId, const GUID& interfaceId, void** object) const
{
    return createObject_(&classId, &interfaceId, object);
}
