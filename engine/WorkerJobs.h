#pragma once
// What the install workers are given: each worker keeps its own copy of its
// job, so nothing of the step that started it is shared with the thread.
#include <string>
#include <vector>

// A program to run and wait for.
struct ExecuteJob {
    std::wstring program;
    std::wstring parameters;
    bool show = false;
};

// An archive to extract: a package (package mode, progress per package) or
// a file group's ".zyl7z" archive (file mode, progress of the component
// between offset and offset + range).
struct UnzipJob {
    std::wstring archivePath;
    std::wstring targetFolder;
    // Where the 7-Zip library lies (the configuration folder).
    std::wstring libraryFolder;
    bool packageMode = false;
    int range = 0;
    int offset = 0;
    std::wstring progressKey;
    // File mode: false keeps the files that exist already.
    bool overwrite = true;
};

// A file group's files to copy into one target folder.
struct CopyFileJob {
    // Full paths, each below sourceRoot.
    std::vector<std::wstring> sourceFiles;
    std::wstring targetFolder;
    // Only its length is used: it is cut from each source path to give the
    // path relative to the target folder.
    std::wstring sourceRoot;
    bool overwrite = false;
    // Set for every target of a group but the first: only one copy moves
    // the progress.
    bool skipProgress = false;
    // Report the progress after this many copied files; 0 or less never.
    int reportInterval = 0;
    // The component's count the worker starts from.
    int filesCopied = 0;
    std::wstring progressKey;
};
