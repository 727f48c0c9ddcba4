#include "common/RunFolders.h"

#include "common/FileHelpers.h"
#include "common/PathHelpers.h"
#include "common/SystemHelpers.h"
#include "common/ZylInstallLog.h"

#include <windows.h>

#include <vector>

const wchar_t RunMarkName[] = L"ZylInstallRun.mark";

namespace {

bool WriteText(HANDLE file, const std::wstring& text)
{
    const DWORD bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    DWORD written = 0;
    return WriteFile(file, text.data(), bytes, &written, nullptr) && written == bytes;
}

// Takes an ended run's mark: reads its text and deletes it. False when a
// run still holds it (or it is missing).
bool TakeEndedMark(const std::wstring& mark, std::wstring& text)
{
    UniqueHandle file(CreateFileW(mark.c_str(), GENERIC_READ | DELETE, 0, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (!file)
        return false;
    LARGE_INTEGER size = {};
    if (GetFileSizeEx(file.Get(), &size) && size.QuadPart > 0 && size.QuadPart < 65536) {
        std::wstring buffer(static_cast<std::size_t>(size.QuadPart) / sizeof(wchar_t), L'\0');
        DWORD read = 0;
        if (!buffer.empty() &&
            ReadFile(file.Get(), &buffer[0], static_cast<DWORD>(buffer.size() * sizeof(wchar_t)), &read, nullptr))
            text = buffer.substr(0, read / sizeof(wchar_t));
    }
    return true;
}

// The information folder an ended run made, removed while empty up to the
// outermost folder made for it; both lines must be full paths, the first
// inside the second.
void RemoveEmptyInfoFolder(const std::wstring& text)
{
    const std::size_t end = text.find(L'\n');
    if (end == std::wstring::npos)
        return;
    const std::wstring info = RemoveBackslash(text.substr(0, end));
    const std::wstring made = RemoveBackslash(text.substr(end + 1));
    if (info.size() < 3 || made.size() < 3 || info[1] != L':' || made[1] != L':' ||
        info.find(L"\\..") != std::wstring::npos || made.find(L"\\..") != std::wstring::npos ||
        _wcsnicmp(info.c_str(), made.c_str(), made.size()) != 0 ||
        (info.size() > made.size() && info[made.size()] != L'\\'))
        return;
    if (IsDirectory(info) && IsDirectoryEmpty(info))
        RemoveEmptyDirectoryChain(info, made);
}

} // namespace

UniqueHandle CreateHeldRunMark(const std::wstring& folder, const std::wstring& infoFolder,
                               const std::wstring& madeInfoFolder)
{
    UniqueHandle mark(CreateFileW((AddBackslash(folder) + RunMarkName).c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (mark && !madeInfoFolder.empty())
        WriteText(mark.Get(), RemoveBackslash(infoFolder) + L"\n" + RemoveBackslash(madeInfoFolder));
    return mark;
}

bool MarkPayloadFolder(const std::wstring& folder)
{
    UniqueHandle mark(CreateFileW((AddBackslash(folder) + RunMarkName).c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    return static_cast<bool>(mark);
}

bool HasRunMark(const std::wstring& folder)
{
    const DWORD attributes = GetFileAttributesW((AddBackslash(folder) + RunMarkName).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void RemoveLeftoversOfEndedRuns()
{
    const std::wstring temp = AddBackslash(GetTempPath());
    if (temp.size() < 3)
        return;
    std::vector<std::wstring> ended;
    std::vector<std::wstring> infoFolders;
    std::vector<std::wstring> batches;
    WIN32_FIND_DATAW entry;
    FindHandle find(FindFirstFileW((temp + L"{*").c_str(), &entry));
    if (find) {
        do {
            const std::wstring path = temp + entry.cFileName;
            std::wstring text;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
                continue;
            if (IsSubDirectory(temp, entry)) {
                if (path.back() == L'}' && TakeEndedMark(path + L"\\" + RunMarkName, text)) {
                    ended.push_back(path);
                    infoFolders.push_back(text);
                }
            } else if (_wcsicmp(GetExtension(path).c_str(), L"bat") == 0 && IsEndedDeferredBatch(path)) {
                batches.push_back(path);
            }
        } while (FindNextFileW(find.Get(), &entry));
    }
    for (const std::wstring& batch : batches)
        DeleteFileW(batch.c_str());
    for (const std::wstring& text : infoFolders)
        RemoveEmptyInfoFolder(text);
    if (!ended.empty() || !batches.empty())
        GetInstallLog()->Info(L"removing %d folders and %d batch files of ended runs", static_cast<int>(ended.size()),
                              static_cast<int>(batches.size()));
    if (!ended.empty())
        DeleteDirectoriesDeferred(ended);
}
