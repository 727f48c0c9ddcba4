#pragma once
// Extracts a package or a file group's ".zyl7z" archive (7z or zip) into a
// folder, reporting the extraction's progress.
//
// Results: -1; for 7z the reader's error code (14 a folder, 54 a file
// cannot be created, 43 an item cannot be extracted) with [path], or the
// library's error number (16 to 19) with [message] when it has one; for zip
// 19 (cannot open) and 43 (extraction failed) without arguments; 43 for any
// other failure.
#include "common/ZylCommonWorker.h"
#include "config/Zyl7zUnzipper.h"
#include "config/ZylZipUnzipper.h"
#include "engine/WorkerJobs.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class ZylInstallUnZipWorker : public ZylCommonWorker,
                              public I7zUnZipperProgressCallBack,
                              public ZYLXUNZIP::IUnzipProgressCallBack {
public:
    explicit ZylInstallUnZipWorker(UnzipJob job) : job(std::move(job)) {}
    void DoWork() override;

    // Package mode: the package's total and done amounts. File mode: the
    // total is kept; a done value moves the component to offset + range x
    // done / total (offset while no total is known).
    void OnProgress(const std::wstring& archiveName, bool isTotal, std::uint64_t value) override;

private:
    // The result code; args receives the result's arguments. The archive
    // readers are closed when it returns.
    int Extract(std::vector<std::wstring>& args);
    int Extract7z(std::vector<std::wstring>& args);
    int ExtractZip();

    UnzipJob job;
    std::uint64_t total = 0;
};
