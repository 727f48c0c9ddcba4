// Extracts a 100 MB archive of 2,000 files of each kind (zip with our reader,
// 7z through the 7-Zip library) and prints the times beside the Linux tools'
// ("unzip", "7zz x") for the same archives. Run it under the build's Wine:
//   build/wine-run.sh build/bin/ArchiveBench.exe
#include "config/Zyl7zUnzipper.h"
#include "config/ZylZipUnzipper.h"

#include "tests/config/UnixTools.h"
#include "tests/support/TestSupport.h"

#include <windows.h>

#include <cstdio>
#include <cstdint>
#include <string>

namespace {

constexpr int kFolders = 20;
constexpr int kFilesPerFolder = 100;
constexpr size_t kFileSize = 100u * 1024 * 1024 / (kFolders * kFilesPerFolder);
constexpr int kRuns = 3;

double Now()
{
    LARGE_INTEGER frequency;
    LARGE_INTEGER now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Text-like data from a small vocabulary: it compresses about as well as the
// programs and documents that packages carry.
std::string FileContent(std::uint32_t seed)
{
    static const char* const words[] = {"install", "package", "component", "registry", "shortcut",
                                        "version", "folder",  "library",   "setup",    "product",
                                        "0x7F3A",  "{GUID}",  "value",     "data",     "\r\n"};
    std::string text;
    text.reserve(kFileSize + 16);
    std::uint32_t state = seed * 2654435761u + 1;
    while (text.size() < kFileSize) {
        state = state * 1664525u + 1013904223u;
        text += words[(state >> 16) % (sizeof words / sizeof words[0])];
        text += static_cast<char>('a' + (state >> 8) % 26);
        text += ' ';
    }
    text.resize(kFileSize);
    return text;
}

std::uint64_t TreeBytes(const std::wstring& folder)
{
    std::uint64_t total = 0;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..")
            continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            total += TreeBytes(folder + L"\\" + name);
        else
            total += (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return total;
}

double Best(double a, double b)
{
    return a < b || b <= 0 ? a : b;
}

} // namespace

int main()
{
    testsupport::ScratchDir dir;
    const std::wstring source = dir / L"source";
    CreateDirectoryW(source.c_str(), nullptr);
    for (int f = 0; f < kFolders; ++f) {
        const std::wstring folder = source + L"\\folder" + std::to_wstring(f);
        CreateDirectoryW(folder.c_str(), nullptr);
        for (int i = 0; i < kFilesPerFolder; ++i)
            testsupport::WriteBytes(folder + L"\\file" + std::to_wstring(i) + L".dat",
                                    FileContent(static_cast<std::uint32_t>(f * kFilesPerFolder + i)));
    }
    const std::uint64_t sourceBytes = TreeBytes(source);
    std::printf("source: %d files, %.1f MB\n", kFolders * kFilesPerFolder, sourceBytes / 1048576.0);

    const std::string src = unixtools::Quoted(source);
    if (unixtools::RunShell(dir, "cd " + src + " && /usr/bin/zip -q -r ../bench.zip . && /usr/bin/7zz a -bd -bso0 -t7z ../bench.7z .",
                            600000) != 0) {
        std::printf("could not make the archives (see %ls)\n", (dir / L"sh.log").c_str());
        return 1;
    }

    double ourZip = 0, ourSevenZip = 0, unzipTime = 0, sevenZipTime = 0;
    bool ok = true;
    for (int run = 0; run < kRuns; ++run) {
        const std::wstring zipOut = dir / (L"zip-out" + std::to_wstring(run));
        ZylZipUnzipper zip;
        double start = Now();
        ok = ok && zip.Open(dir / L"bench.zip") == kZipOk && zip.UnzipAll(zipOut + L"\\", nullptr) == kZipOk;
        zip.Close();
        ourZip = Best(Now() - start, ourZip);
        ok = ok && TreeBytes(zipOut) == sourceBytes;

        const std::wstring sevenOut = dir / (L"7z-out" + std::to_wstring(run));
        start = Now();
        {
            Zyl7zUnzipper unzipper(testsupport::ProgramDir());
            unzipper.Open(dir / L"bench.7z");
            ok = ok && unzipper.ExtractAll(sevenOut, nullptr);
        }
        ourSevenZip = Best(Now() - start, ourSevenZip);
        ok = ok && TreeBytes(sevenOut) == sourceBytes;

        // The Linux tools time themselves; the marker polling is not counted.
        const std::string script =
            "t0=$(date +%s.%N); /usr/bin/unzip -q bench.zip -d linux-zip" + std::to_string(run) +
            "; t1=$(date +%s.%N); /usr/bin/7zz x -bd -bso0 bench.7z -olinux-7z" + std::to_string(run) +
            "; t2=$(date +%s.%N); echo \"$t0 $t1 $t2\" > times.txt";
        if (unixtools::RunShell(dir, script, 600000) != 0) {
            std::printf("the Linux tools failed (see %ls)\n", (dir / L"sh.log").c_str());
            return 1;
        }
        double t0 = 0, t1 = 0, t2 = 0;
        std::sscanf(testsupport::ReadBytes(dir / L"times.txt").c_str(), "%lf %lf %lf", &t0, &t1, &t2);
        unzipTime = Best(t1 - t0, unzipTime);
        sevenZipTime = Best(t2 - t1, sevenZipTime);
    }

    const double mb = sourceBytes / 1048576.0;
    std::printf("best of %d runs        seconds   MB/s\n", kRuns);
    std::printf("ZylZipUnzipper (zip)   %7.2f  %6.1f\n", ourZip, mb / ourZip);
    std::printf("unzip (Linux)          %7.2f  %6.1f\n", unzipTime, mb / unzipTime);
    std::printf("Zyl7zUnzipper (7z)     %7.2f  %6.1f\n", ourSevenZip, mb / ourSevenZip);
    std::printf("7zz x (Linux)          %7.2f  %6.1f\n", sevenZipTime, mb / sevenZipTime);
    if (!ok) {
        std::printf("an extraction failed or its output differs from the source\n");
        return 1;
    }
    return 0;
}
