#pragma once
// The few operating-system answers that depend on the machine (drive and
// bus types, free space, Windows version, memory, processor architecture), behind one
// interface so that the decisions taken on them can be tried with other
// answers. The real calls are the default.
#include <windows.h>

#include <cstdint>
#include <string>

class ISystemInfoSource {
public:
    virtual ~ISystemInfoSource() = default;
    // GetDriveTypeW of a drive root with its backslash (C:\).
    virtual UINT DriveType(const std::wstring& root) = 0;
    // Whether GetVolumeInformationW reads the volume (a medium is present).
    virtual bool VolumeReadable(const std::wstring& root) = 0;
    // The STORAGE_BUS_TYPE of the device behind a drive root (C:\); false
    // when the device cannot be opened or queried.
    virtual bool StorageBusType(const std::wstring& root, int& busType) = 0;
    // GetVersionExW (the caller sets the size field).
    virtual bool VersionEx(OSVERSIONINFOEXW& info) = 0;
    // ntdll's RtlGetNtVersionNumbers; false when ntdll does not export it.
    virtual bool NtVersionNumbers(DWORD& major, DWORD& minor, DWORD& build) = 0;
    // GlobalMemoryStatusEx (the caller sets the length field).
    virtual bool MemoryStatus(MEMORYSTATUSEX& status) = 0;
    // wProcessorArchitecture of GetNativeSystemInfo.
    virtual WORD NativeProcessorArchitecture() = 0;
    // The bytes free to the caller on a drive root (C:\), from
    // GetDiskFreeSpaceExW.
    virtual bool DiskFreeBytes(const std::wstring& root, std::uint64_t& freeToCaller) = 0;
};

// The source in use: the real calls unless another one was set.
ISystemInfoSource& GetSystemInfoSource();
// Uses the given source from now on (nullptr: the real calls again) and
// returns the previous one. The caller keeps ownership.
ISystemInfoSource* SetSystemInfoSource(ISystemInfoSource* source);
