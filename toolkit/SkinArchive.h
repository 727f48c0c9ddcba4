#pragma once
// A skin archive (layouts, pictures, string tables) read whole into memory.
// The file is closed again before Load returns, so the folder it lies in
// can be deleted while the windows still use the skin.
#include <map>
#include <string>

class SkinArchive {
public:
    // Reads every file entry of the zip archive. False, with the reason in
    // the log, when the archive cannot be opened or an entry cannot be read.
    bool Load(const std::wstring& zipPath);

    // The bytes of the entry of that name (compared without regard to case,
    // "/" and "\" alike); null when the archive has none.
    const std::string* Find(const std::wstring& name) const;
    const std::wstring& Path() const { return path_; }

private:
    static std::wstring Key(const std::wstring& name);

    std::wstring path_;
    std::map<std::wstring, std::string> entries_;
};
