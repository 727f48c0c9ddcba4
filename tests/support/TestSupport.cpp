/*
 * Gives tests their file-system footing: unique names, folders that clean up after themselves, and
 * reads and writes of whole files. ScratchDir creates its folder in the constructor and passes it
 * to RemoveTree in the destructor. UseOwnTemporaryFolder builds on that by registering a
 * googletest environment that holds one ScratchDir for the run and points TMP and TEMP at it.
 * Failures to create, open or write throw std::runtime_error, while removal ignores failures.
 */
#include "tests/support/TestSupport.h"

#include <algorithm>

#include "common/Handles.h"

#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <stdexcept>
#include <vector>

namespace testsupport {

std::wstring Fixture(const std::wstring& relative)
{
    return std::wstring(ZYL_TESTS_DIR) + L"\\" + relative;
}

std::wstring UniqueSuffix()
{
    // The process id keeps programs running at once apart, the tick count guards against a reused
    // id, and the counter separates calls within one tick, as in "4120-98765-1".
    static int counter = 0;
    return std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount()) + L"-" +
           std::to_wstring(++counter);
}

std::wstring ProgramDir()
{
    wchar_t buffer[MAX_PATH * 4];
    DWORD n = GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(std::size(buffer)));
    std::wstring path(buffer, n);
    return path.substr(0, path.find_last_of(L'\\'));
}

ScratchDir::ScratchDir()
{
    wchar_t temp[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    GUID guid;
    CoCreateGuid(&guid);
    wchar_t name[64];
    swprintf(name, 64, L"zyltest-%08lx%04x%04x", guid.Data1, guid.Data2, guid.Data3);
    // GetTempPathW returns a path that ends in a backslash, so the name follows directly.
    path_ = std::wstring(temp, n) + name;
    // Creation fails if the name exists, so the folder is always new. A throw here also means the
    // destructor does not run, and a folder that was there before is not deleted.
    if (!CreateDirectoryW(path_.c_str(), nullptr))
        throw std::runtime_error("cannot create a scratch folder");
}

void RemoveTree(const std::wstring& dir)
{
    WIN32_FIND_DATAW data;
    FindHandle find(FindFirstFileW((dir + L"\\*").c_str(), &data));
    if (find) {
        do {
            std::wstring name = data.cFileName;
            // Following these entries would recurse into the same folder again or climb into its
            // parent.
            if (name == L"." || name == L"..")
                continue;
            std::wstring full = dir + L"\\" + name;
            // DeleteFileW refuses read-only files, so the attributes are reset first. The folder
            // test below uses the attributes from the listing, which this call does not change.
            SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(full);
            else
                DeleteFileW(full.c_str());
        } while (FindNextFileW(find.Get(), &data));
    }
    // Succeeds only on an empty folder, so one file that cannot be deleted leaves its folder and
    // those above it in place.
    RemoveDirectoryW(dir.c_str());
}

ScratchDir::~ScratchDir()
{
    RemoveTree(path_);
}

namespace {

class OwnTemporaryFolder : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The folder must be made before the variables change, because ScratchDir finds its parent
        // through GetTempPathW, which reads TMP first. Scratch folders made later by the tests
        // then land inside this one.
        folder_ = std::make_unique<ScratchDir>();
        SetEnvironmentVariableW(L"TMP", folder_->Path().c_str());
        SetEnvironmentVariableW(L"TEMP", folder_->Path().c_str());
    }
    void TearDown() override { folder_.reset(); }

private:
    std::unique_ptr<ScratchDir> folder_;
};

} // namespace

// Call it before RUN_ALL_TESTS, which runs SetUp ahead of the first test. Googletest owns the
// environment and deletes it.
void UseOwnTemporaryFolder()
{
    ::testing::AddGlobalTestEnvironment(new OwnTemporaryFolder);
}

std::vector<std::wstring> FilesIn(const std::wstring& folder, const std::wstring& pattern)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry;
    FindHandle find(FindFirstFileW((folder + L"\\" + pattern).c_str(), &entry));
    if (find) {
        do {
            const std::wstring name = entry.cFileName;
            if (name != L"." && name != L"..")
                names.push_back(name);
        } while (FindNextFileW(find.Get(), &entry));
    }
    // The order in which Windows lists entries depends on the file system, so sorting gives tests
    // a fixed order to compare. A missing folder and a pattern without matches both give an empty
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadBytes(const std::wstring& path)
{
    // The wide sharing lets a test read a file that is still open elsewhere, as CapturedLog does
    // with its log. MarkedUsageRecords relies on the throw below to skip records that have
    // vanished.
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file)
        throw std::runtime_error("cannot open a file to read");
    std::string bytes;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    return bytes;
}

void WriteBytes(const std::wstring& path, const std::string& bytes)
{
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    if (!file)
        throw std::runtime_error("cannot open a file to write");
    DWORD written = 0;
    // A write that succeeds but stores fewer bytes than asked counts as a failure too.
    if (!WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)
        || written != bytes.size())
        throw std::runtime_error("cannot write a file");
}

bool Exists(const std::wstring& path)
{
    // Folders count as existing as well as files.
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace testsupport
