#include "config/PackageXmlExtraction.h"

#include "common/FileHelpers.h"
#include "common/GuidHelpers.h"
#include "common/Handles.h"
#include "common/PathHelpers.h"
#include "common/SystemHelpers.h"
#include "config/ArchiveItemPath.h"
#include "config/FileBytes.h"
#include "config/Zyl7zUnzipper.h"
#include "config/ZylZipUnzipper.h"

namespace {

std::wstring ExtractFrom7z(const std::wstring& packagePath, const std::wstring& libraryFolder,
                           const std::wstring& folder)
{
    Zyl7zUnzipper unzipper(libraryFolder);
    unzipper.Open(packagePath);
    const unsigned count = unzipper.GetItemCount();
    for (unsigned i = 0; i < count; ++i) {
        if (unzipper.IsItemDir(i))
            continue;
        const std::wstring path = unzipper.GetItemPath(i);
        if (path.empty() || !IsRootXmlName(path))
            continue;
        // A failed extraction ends the search; a later matching entry is not tried instead.
        if (!unzipper.ExtractItem(i, folder))
            return std::wstring();
        return AddBackslash(folder) + path;
    }
    return std::wstring();
}

std::wstring ExtractFromZip(const std::wstring& packagePath, const std::wstring& folder)
{
    ZylZipUnzipper unzipper;
    if (unzipper.Open(packagePath) != kZipOk)
        return std::wstring();
    std::wstring result;
    ZipEntry count;
    unzipper.GetItem(-1, count);
    for (int i = 0; i < count.index; ++i) {
        ZipEntry entry;
        if (unzipper.GetItem(i, entry) != kZipOk || (entry.attributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        const std::wstring name = ZipEntryName(entry);
        if (name.empty() || !IsRootXmlName(name))
            continue;
        const std::wstring target = AddBackslash(folder) + name;
        // A description is read whole: one beyond that limit is not unpacked.
        if (IsSafeArchiveItemPath(name) && entry.uncompressedSize <= kMaxWholeFileSize &&
            unzipper.UnzipItem(i, target) == kZipOk)
            result = target;
        break;
    }
    unzipper.Close();
    return result;
}

} // namespace

bool Is7zFile(const std::wstring& path)
{
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return false;
    char signature[2] = {};
    DWORD read = 0;
    // ReadFile also succeeds on a shorter file, so the count must be 2 before the bytes mean
    // anything.
    return ReadFile(file.Get(), signature, sizeof signature, &read, nullptr) && read == 2 && signature[0] == '7' &&
           signature[1] == 'z';
}

bool IsRootXmlName(const std::wstring& name)
{
    static const std::wstring extension = L".xml";
    // The length test must precede the subtraction, which would wrap for names under four
    // characters. "a.xml" compares from index 1; "A.XML" fails.
    return name.find_first_of(L"\\/") == std::wstring::npos && name.size() >= extension.size() &&
           name.compare(name.size() - extension.size(), extension.size(), extension) == 0;
}

std::wstring ExtractPackageXml(const std::wstring& packagePath, const std::wstring& libraryFolder)
{
    const std::wstring guid = NewGuidString();
    if (guid.empty())
        return std::wstring();
    const std::wstring folder = GetTempPath() + guid;
    if (!IsDirectory(folder) && !CreateDirectoryTree(folder))
        return std::wstring();
    const std::wstring xml =
        Is7zFile(packagePath) ? ExtractFrom7z(packagePath, libraryFolder, folder) : ExtractFromZip(packagePath, folder);
    return FileExists(xml) ? xml : std::wstring();
}
