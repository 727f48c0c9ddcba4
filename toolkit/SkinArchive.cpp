/*
 * Reads a zip's file entries into a map and answers lookups from it. Load and Find both pass names
 * through Key, so the same spelling rules hold on both sides. A pointer from Find points into the
 * map and ends with the next Load.
 */
#include "toolkit/SkinArchive.h"

#include "common/ZylInstallLog.h"
#include "config/ZylZipUnzipper.h"

#include <windows.h>

bool SkinArchive::Load(const std::wstring& zipPath)
{
    path_ = zipPath;
    entries_.clear();
    ZylZipUnzipper zip;
    const int opened = zip.Open(zipPath);
    if (opened != kZipOk) {
        GetInstallLog()->Error(L"skin archive %ls cannot be opened: %d", zipPath.c_str(), opened);
        return false;
    }
    // The index -1 asks for the archive itself; the entry's index then bounds the loop.
    ZipEntry count;
    zip.GetItem(-1, count);
    for (int i = 0; i < count.index; ++i) {
        ZipEntry entry;
        std::string data;
        int read = zip.GetItem(i, entry);
        if (read == kZipOk && (entry.attributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        if (read == kZipOk)
            read = zip.UnzipItemToMemory(i, data);
        if (read != kZipOk) {
            GetInstallLog()->Error(L"skin archive %ls: entry %d cannot be read: %d", zipPath.c_str(), i, read);
            // A half-read archive leaves nothing behind for Find.
            entries_.clear();
            return false;
        }
        // Of two names with one key, the later entry stays.
        entries_[Key(ZipEntryName(entry))] = std::move(data);
    }
    zip.Close();
    return true;
}

const std::string* SkinArchive::Find(const std::wstring& name) const
{
    const auto found = entries_.find(Key(name));
    return found == entries_.end() ? nullptr : &found->second;
}

// Turns "\Skin\Ok.PNG" into "skin/ok.png".
std::wstring SkinArchive::Key(const std::wstring& name)
{
    std::wstring key = name;
    for (wchar_t& c : key) {
        if (c == L'\\')
            c = L'/';
    }
    while (!key.empty() && key.front() == L'/')
        key.erase(0, 1);
    if (!key.empty())
        CharLowerBuffW(&key[0], static_cast<DWORD>(key.size()));
    return key;
}
