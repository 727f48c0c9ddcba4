#include "common/FileRemover.h"

#include "common/FileHelpers.h"
#include "common/PathHelpers.h"

bool FileRemover::Delete(const std::wstring& path)
{
    const std::wstring parent = GetDirectoryPart(path);
    if (parent != folder) {
        // Runs before folder is overwritten, as it cleans up the stored one.
        Finish();
        folder = parent;
    }
    bool deleted = false;
    const bool gone = DeleteFileOnly(path, deleted);
    deletedInFolder = deletedInFolder || deleted;
    return gone;
}

void FileRemover::Finish()
{
    if (deletedInFolder)
        RemoveEmptiedFolderWithin(folder, madeFolders);
    deletedInFolder = false;
}
