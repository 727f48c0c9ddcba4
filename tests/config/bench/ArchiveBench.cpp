// Throughput of the archive readers beside the Linux tools on the same
// archives. Run under the build's Wine:
//
//   build/wine-run.sh build/bin/ArchiveBench.exe [ROUNDS]
//     makes the benchmark payload (2,000 text-like files, 100 MB, made by
//     bench/make-payload.pl), packs it with Linux "zip -r" and "7zz a",
//     then extracts each archive ROUNDS times (5) with our readers and with
//     "unzip" and "7zz x", and prints the median and spread of each.
//   build/wine-run.sh build/bin/ArchiveBench.exe zip|7z ARCHIVE FOLDER
//     extracts the archive once into the folder (which must not exist) and
//     prints the seconds it took; bench/run.sh times the readers so.
#include "common/Handles.h"
#include "config/Zyl7zUnzipper.h"
#include "config/ZylInstallException.h"
#include "config/ZylZipUnzipper.h"

#include "tests/config/UnixTools.h"
#include "tests/support/TestSupport.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Seconds since an arbitrary start, so only the difference of two calls means something.
double Now()
{
    LARGE_INTEGER frequency;
    LARGE_INTEGER now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Adds up the file sizes of the folder and, by recursion, of its subfolders. A folder that is
// missing or cannot be listed counts as 0, so an extraction that wrote nothing fails the
// comparison with the source.
std::uint64_t TreeBytes(const std::wstring& folder)
{
    std::uint64_t total = 0;
    WIN32_FIND_DATAW found;
    FindHandle find(FindFirstFileW((folder + L"\\*").c_str(), &found));
    if (!find)
        return 0;
    do {
        const std::wstring name = found.cFileName;
        // FindFirstFileW also lists the folder itself and its parent; following them would recurse
        // without end.
        if (name == L"." || name == L"..")
            continue;
        // A file's size comes in two 32-bit halves. The high one is widened before the shift, as
        // shifting a 32-bit value by 32 is undefined: high 1 and low 5 give 4294967301.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            total += TreeBytes(folder + L"\\" + name);
        else
            total += (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    } while (FindNextFileW(find.Get(), &found));
    return total;
}

// Extracts the archive with our reader of that kind; the seconds taken, or
// a negative number when the extraction failed.
double Extract(const std::wstring& kind, const std::wstring& archive, const std::wstring& folder)
{
    const double start = Now();
    if (kind == L"zip") {
        ZylZipUnzipper zip;
        // UnzipAll runs only when Open succeeded, but Close runs either way, and before the clock
        // is read, so closing is part of the measured time.
        const bool ok = zip.Open(archive) == kZipOk && zip.UnzipAll(folder + L"\\", nullptr) == kZipOk;
        zip.Close();
        return ok ? Now() - start : -1;
    }
    try {
        // Constructed after the clock was started, so setting up the 7z client counts towards the
        // time. Its destructor runs after the return value is computed and does not count.
        Zyl7zUnzipper unzipper(testsupport::ProgramDir());
        unzipper.Open(archive);
        return unzipper.ExtractAll(folder, nullptr) ? Now() - start : -1;
    } catch (const ZylInstallException& error) {
        std::printf("7z client error %d\n", ErrorNumberOf(error));
        return -1;
    }
}

struct Figures {
    double median;
    double low;
    double high;
};

// Takes a copy because sorting must not reorder the caller's list. The list must not be empty:
// front() and the index n / 2 - 1 need at least one value.
Figures Summary(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    const size_t n = times.size();
    // With 1, 2, 4 and 9 seconds the median is (2 + 4) / 2 = 3; with an odd count it is the middle
    // value itself.
    const double median = n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
    return {median, times.front(), times.back()};
}

void PrintRow(const char* what, const std::vector<double>& times, double megabytes)
{
    const Figures f = Summary(times);
    // The rate follows from the median, not from the best round: 100 MB at a median of 2.5 s
    // prints 40.0.
    std::printf("%-24s %7.2f  %6.2f-%-6.2f %7.1f\n", what, f.median, f.low, f.high, megabytes / f.median);
}

// Prints nothing but the number on success, so that a calling script can read it directly.
int RunOnce(const std::wstring& kind, const std::wstring& archive, const std::wstring& folder)
{
    const double seconds = Extract(kind, archive, folder);
    if (seconds < 0) {
        std::printf("failed\n");
        return 1;
    }
    std::printf("%.3f\n", seconds);
    return 0;
}

int RunRounds(int rounds)
{
    testsupport::ScratchDir dir;
    const std::wstring source = dir / L"source";
    // Both archives are packed from inside the source folder, so their item names are relative and
    // an extracted tree matches the source directly. They are written one level up, which keeps
    // them out of their own input. 104857600 is 100 * 1048576.
    const std::string script = "perl " + unixtools::Quoted(testsupport::Fixture(L"..\\bench\\make-payload.pl")) + " " +
                               unixtools::Quoted(source) + " 2000 104857600 && cd " + unixtools::Quoted(source) +
                               " && /usr/bin/zip -q -r ../bench.zip . && /usr/bin/7zz a -bd -bso0 -t7z ../bench.7z .";
    if (unixtools::RunShell(dir, script, 900000) != 0) {
        std::printf("could not make the payload or its archives (see %ls)\n", (dir / L"sh.log").c_str());
        return 1;
    }
    // The size measured on disk is the base for both the rates and the check of each extracted
    // tree.
    const std::uint64_t sourceBytes = TreeBytes(source);
    const double megabytes = sourceBytes / 1048576.0;
    std::printf("payload: 2000 files, %.1f MB\n", megabytes);

    std::vector<double> ourZip, ourSevenZip, unzipTimes, sevenZipTimes;
    bool ok = true;
    for (int round = 0; round < rounds; ++round) {
        // Each round extracts into folders of its own, so no round meets the files of an earlier
        // one.
        const std::wstring suffix = std::to_wstring(round);
        const std::wstring zipOut = dir / (L"zip-out" + suffix);
        ourZip.push_back(Extract(L"zip", dir / L"bench.zip", zipOut));
        // Once ok is false it stays false through the remaining rounds. The check compares total
        // sizes, not contents.
        ok = ok && ourZip.back() > 0 && TreeBytes(zipOut) == sourceBytes;
        const std::wstring sevenOut = dir / (L"7z-out" + suffix);
        ourSevenZip.push_back(Extract(L"7z", dir / L"bench.7z", sevenOut));
        ok = ok && ourSevenZip.back() > 0 && TreeBytes(sevenOut) == sourceBytes;

        // The Linux tools time themselves; the marker polling is not counted.
        const std::string tools = "t0=$(date +%s.%N); /usr/bin/unzip -q bench.zip -d linux-zip" +
                                  std::string(suffix.begin(), suffix.end()) +
                                  "; t1=$(date +%s.%N); /usr/bin/7zz x -bd -bso0 bench.7z -olinux-7z" +
                                  std::string(suffix.begin(), suffix.end()) +
                                  "; t2=$(date +%s.%N); echo \"$t0 $t1 $t2\" > times.txt";
        if (unixtools::RunShell(dir, tools, 600000) != 0) {
            std::printf("the Linux tools failed (see %ls)\n", (dir / L"sh.log").c_str());
            return 1;
        }
        double t0 = 0, t1 = 0, t2 = 0;
        // Three time stamps give two spans: t0 to t1 is unzip, t1 to t2 is 7zz.
        std::sscanf(testsupport::ReadBytes(dir / L"times.txt").c_str(), "%lf %lf %lf", &t0, &t1, &t2);
        unzipTimes.push_back(t1 - t0);
        sevenZipTimes.push_back(t2 - t1);
    }
    if (!ok) {
        std::printf("an extraction failed or its output differs from the source\n");
        return 1;
    }
    std::printf("%d rounds                 median  low-high     MB/s\n", rounds);
    PrintRow("ZylZipUnzipper (zip)", ourZip, megabytes);
    PrintRow("unzip (Linux)", unzipTimes, megabytes);
    PrintRow("Zyl7zUnzipper (7z)", ourSevenZip, megabytes);
    PrintRow("7zz x (Linux)", sevenZipTimes, megabytes);
    // The Linux median is divided by ours, so a value above 1 means our reader is faster: 3.0 s
    // against 1.5 s prints 2.00.
    std::printf("throughput against the Linux tool: zip %.2f, 7z %.2f\n",
                Summary(unzipTimes).median / Summary(ourZip).median,
                Summary(sevenZipTimes).median / Summary(ourSevenZip).median);
    return 0;
}

} // namespace

int main()
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    // Stays 2 when the arguments fit neither form; the runs themselves return 0 or 1.
    int result = 2;
    // The program name counts as an argument, so the single extraction has four. For ROUNDS, _wtoi
    // gives 0 for text that is no number, and max turns that into one round.
    if (argc == 4 && (std::wstring(argv[1]) == L"zip" || std::wstring(argv[1]) == L"7z"))
        result = RunOnce(argv[1], argv[2], argv[3]);
    else if (argc <= 2)
        result = RunRounds(argc == 2 ? std::max(1, _wtoi(argv[1])) : 5);
    else
        std::printf("usage: ArchiveBench [ROUNDS] | ArchiveBench zip|7z ARCHIVE FOLDER\n");
    LocalFree(argv);
    return result;
}
