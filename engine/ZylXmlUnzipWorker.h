#pragma once
// Takes the XML description out of each package, in order, into the
// package XML cache, stepping the loading page's progress.
//
// Results: -1; 20 with [package path] when a package yields no XML (the
// packages after it are not read); the 7z library's error number with
// [message] when it has one.
#include "common/ZylCommonWorker.h"

#include <string>
#include <utility>
#include <vector>

class ZylXmlUnzipWorker : public ZylCommonWorker {
public:
    ZylXmlUnzipWorker(std::vector<std::wstring> packages, std::wstring libraryFolder, bool step)
        : packages(std::move(packages)), libraryFolder(std::move(libraryFolder)), step(step)
    {
    }
    void DoWork() override;

private:
    int Extract(std::vector<std::wstring>& args);

    std::vector<std::wstring> packages;
    std::wstring libraryFolder;
    bool step;
};
