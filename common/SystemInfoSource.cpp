/*
 * Supplies the machine-dependent answers through one replaceable object. GetSystemInfoSource
 * follows a pointer that starts at the real source, whose methods call Windows directly, and
 * SetSystemInfoSource swaps that pointer. Code that keeps the returned reference goes on using the
 * old source after a swap, so the source should be fetched anew for each question. The pointer is
 * shared by the whole process and owns nothing.
 */
#include "common/SystemInfoSource.h"

#include <winioctl.h>

#include <algorithm>
#include <vector>

#include "common/Handles.h"

namespace {

class RealSystemInfoSource : public ISystemInfoSource {
public:
    UINT DriveType(const std::wstring& root) override { return GetDriveTypeW(root.c_str()); }

    bool VolumeReadable(const std::wstring& root) override
    {
        return GetVolumeInformationW(root.c_str(), nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0) != FALSE;
    }

    bool StorageBusType(const std::wstring& root, int& busType) override
    {
        std::wstring device = L"\\\\.\\" + root;
        if (!device.empty() && device.back() == L'\\') {
            device.pop_back();
        }
        // Other programs have files open on the volume, so both sharing modes are needed for the
        // open to succeed.
        UniqueHandle handle(CreateFileW(device.c_str(), GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
        if (!handle) {
            return false;
        }
        STORAGE_PROPERTY_QUERY query = {};
        query.PropertyId = StorageDeviceProperty;
        query.QueryType = PropertyStandardQuery;
        STORAGE_DESCRIPTOR_HEADER header = {};
        DWORD bytes = 0;
        // The descriptor varies in length, so this first query fetches only the header, whose Size
        // tells how much the second one needs.
        if (!DeviceIoControl(handle.Get(), IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof(query), &header,
                             sizeof(header), &bytes, nullptr)) {
            return false;
        }
        // The buffer is never smaller than the fixed structure and starts zeroed, so reading
        // BusType stays inside it even when the reported size is short.
        std::vector<BYTE> buffer(std::max<size_t>(header.Size, sizeof(STORAGE_DEVICE_DESCRIPTOR)), 0);
        if (!DeviceIoControl(handle.Get(), IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof(query), buffer.data(),
                             static_cast<DWORD>(buffer.size()), &bytes, nullptr)) {
            return false;
        }
        busType = reinterpret_cast<const STORAGE_DEVICE_DESCRIPTOR*>(buffer.data())->BusType;
        return true;
    }

    bool VersionEx(OSVERSIONINFOEXW& info) override
    {
        // The function is declared for the shorter structure; the size field set by the caller
        // tells it that the extended one is behind the pointer.
        return GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info)) != FALSE;
    }

    bool NtVersionNumbers(DWORD& major, DWORD& minor, DWORD& build) override
    {
        using Fn = void(WINAPI*)(DWORD*, DWORD*, DWORD*);
        // ntdll is mapped into each Windows process for its whole life, so this only takes another
        // reference to it.
        UniqueModule ntdll(LoadLibraryW(L"ntdll.dll"));
        if (!ntdll) {
            return false;
        }
        auto fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(ntdll.Get(), "RtlGetNtVersionNumbers")));
        if (!fn) {
            return false;
        }
        // The function returns no status, so finding it is what counts as success.
        fn(&major, &minor, &build);
        return true;
    }

    bool MemoryStatus(MEMORYSTATUSEX& status) override { return GlobalMemoryStatusEx(&status) != FALSE; }

    WORD NativeProcessorArchitecture() override
    {
        SYSTEM_INFO info = {};
        GetNativeSystemInfo(&info);
        return info.wProcessorArchitecture;
    }

    bool DiskFreeBytes(const std::wstring& root, std::uint64_t& freeToCaller) override
    {
        ULARGE_INTEGER bytes = {};
        // The first result respects the user's disk quota and can be lower than the drive's total
        // free space.
        if (!GetDiskFreeSpaceExW(root.c_str(), &bytes, nullptr, nullptr)) {
            return false;
        }
        freeToCaller = bytes.QuadPart;
        return true;
    }
};

RealSystemInfoSource& RealSource()
{
    static RealSystemInfoSource source;
    return source;
}

ISystemInfoSource*& CurrentSource()
{
    // Both statics are created on first use, so the source already works while other files' global
    // objects are being constructed.
    static ISystemInfoSource* source = &RealSource();
    return source;
}

} // namespace

ISystemInfoSource& GetSystemInfoSource()
{
    return *CurrentSource();
}

ISystemInfoSource* SetSystemInfoSource(ISystemInfoSource* source)
{
    ISystemInfoSource* previous = CurrentSource();
    // The given object must outlive its use here. Handing the returned pointer back in a later
    // call restores the earlier source.
    CurrentSource() = source ? source : &RealSource();
    return previous;
}
