/*
 * Puts itself in place as the source through SetSystemInfoSource and keeps the pointer that call
 * returns, which the destructor hands back. Nested fakes must therefore go in the reverse order of
 * their creation. A test sets the public fields before running the code under test, and the
 * overrides answer from them. Some overrides also record the root or structure size they were
 * given, for the test to check afterwards.
 */
#pragma once
// A system-information source for tests: the answers a test chooses in place
// of the machine's, in use for as long as the object lives.
#include "common/SystemInfoSource.h"

#include <windows.h>

#include <cstdint>
#include <cwctype>
#include <map>
#include <string>
#include <vector>

class FakeSystemInfo : public ISystemInfoSource {
public:
    FakeSystemInfo() : previous_(SetSystemInfoSource(this)) {}
    ~FakeSystemInfo() override { SetSystemInfoSource(previous_); }

    UINT DriveType(const std::wstring& root) override
    {
        askedRoots.push_back(root);
        return driveType;
    }
    bool VolumeReadable(const std::wstring& root) override { return volumeReadable; }
    bool StorageBusType(const std::wstring& root, int& busType) override
    {
        askedBusRoots.push_back(root);
        busType = bus;
        return busKnown;
    }
    bool VersionEx(OSVERSIONINFOEXW& info) override
    {
        if (!versionEx) {
            return false;
        }
        // Keeps the size the caller filled in before the call; it stays 0 when versionEx is false,
        // because that return comes first.
        versionSize = info.dwOSVersionInfoSize;
        info.dwMajorVersion = 6;
        info.dwMinorVersion = 2;
        info.dwBuildNumber = 9200;
        info.wServicePackMajor = 1;
        return true;
    }
    bool NtVersionNumbers(DWORD& major, DWORD& minor, DWORD& build) override
    {
        // The numbers are filled in even when ntKnown is false, so only the return value tells the
        // caller of the failure.
        major = ntMajor;
        minor = ntMinor;
        build = ntBuild;
        return ntKnown;
    }
    bool MemoryStatus(MEMORYSTATUSEX& status) override
    {
        memoryLength = status.dwLength;
        status.ullTotalPhys = totalPhys;
        return memoryKnown;
    }
    WORD NativeProcessorArchitecture() override { return architecture; }
    bool DiskFreeBytes(const std::wstring& root, std::uint64_t& freeToCaller) override
    {
        askedFreeRoots.push_back(root);
        // The map is searched by the root's first letter in upper case: "c:\" finds the entry for
        // L'C', while an entry stored under L'c' is never found. On a miss freeToCaller keeps its
        // old value.
        auto found = freeBytes.find(towupper(root[0]));
        if (found == freeBytes.end())
            return false;
        freeToCaller = found->second;
        return true;
    }

    UINT driveType = DRIVE_FIXED;
    bool volumeReadable = true;
    int bus = 0;
    bool busKnown = true;
    bool versionEx = true;
    DWORD versionSize = 0;
    bool ntKnown = true;
    DWORD ntMajor = 10;
    DWORD ntMinor = 0;
    // The high four bits are set on top of 0x4A61 (19041), so a caller sees the plain build number
    // only after masking them off.
    DWORD ntBuild = 0xF0004A61;
    bool memoryKnown = true;
    DWORD memoryLength = 0;
    DWORDLONG totalPhys = 0;
    WORD architecture = PROCESSOR_ARCHITECTURE_AMD64;
    std::vector<std::wstring> askedRoots;
    std::vector<std::wstring> askedBusRoots;
    // Free bytes by upper-case drive letter; a drive not listed fails.
    std::map<wchar_t, std::uint64_t> freeBytes;
    std::vector<std::wstring> askedFreeRoots;

private:
    ISystemInfoSource* previous_;
};
