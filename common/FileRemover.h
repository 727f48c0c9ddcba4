#pragma once
// Deletes files one after another and removes the folders they leave empty
// within the folders the installation made (RemoveEmptiedFolderWithin),
// looking at them once per run of files in the same folder rather than
// after every file: listing a folder after each of its files would cost
// time in proportion to the folder's size per file.
#include <string>
#include <utility>
#include <vector>

class FileRemover {
public:
    explicit FileRemover(std::vector<std::wstring> madeFolders) : madeFolders(std::move(madeFolders)) {}
    FileRemover(const FileRemover&) = delete;
    FileRemover& operator=(const FileRemover&) = delete;

    // Deletes the file (a folder in its place is left alone). False only
    // when the file exists and cannot be deleted.
    bool Delete(const std::wstring& path);
    // Removes the emptied folders of the last run of files (Delete does it
    // for the runs before): call it after the last file.
    void Finish();

private:
    std::vector<std::wstring> madeFolders;
    // The folder of the last file, with its trailing backslash, and whether
    // a file was deleted in it.
    std::wstring folder;
    bool deletedInFolder = false;
};
