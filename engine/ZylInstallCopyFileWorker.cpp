#include "engine/ZylInstallCopyFileWorker.h"

#include "common/FileHelpers.h"
#include "common/PathHelpers.h"
#include "common/SharedConstants.h"
#include "common/ZylInstallLog.h"
#include "common/ZylInstallProgress.h"

#include <windows.h>

namespace {

const int kCopyFailed = 27;

std::vector<std::wstring> FailureArgs(const std::wstring& target, DWORD error)
{
    return {target, std::to_wstring(error)};
}

} // namespace

void ZylInstallCopyFileWorker::DoWork()
{
    std::vector<std::wstring> args;
    const int code = Copy(args);
    WorkFinished(code, args);
}

int ZylInstallCopyFileWorker::Copy(std::vector<std::wstring>& args)
{
    std::wstring target;
    try {
        const std::wstring root = AddBackslash(job.targetFolder);
        const std::size_t rootLength = job.sourceRoot.size();
        int copied = job.filesCopied;
        int step = 0;
        for (const std::wstring& source : job.sourceFiles) {
            target = root + (source.size() > rootLength ? source.substr(rootLength) : std::wstring());
            if (FileExists(target) && !job.overwrite) {
                continue;
            }
            DeleteFileW(target.c_str());
            // Only a target still there is in use and is moved aside; after
            // any other failure (a full drive) the part written is ours.
            const bool inUse = FileExists(target);
            if (!CopyFileWithRetry(source, target, inUse) && !CopyFileWithRetry(source, target, inUse)) {
                const DWORD error = GetLastError();
                if (!inUse) {
                    DeleteFileW(target.c_str());
                    SetLastError(error);
                }
                GetInstallLog()->WriteError(SharedConstants::CopyFileErrorPrefix + target);
                args = FailureArgs(target, error);
                return kCopyFailed;
            }
            if (job.skipProgress) {
                continue;
            }
            ++copied;
            if (++step == job.reportInterval) {
                ZylInstallProgress::Instance()->SetComponentAmount(job.progressKey, static_cast<std::uint32_t>(copied));
                step = 0;
            }
        }
        return WorkerSucceeded;
    } catch (...) {
        // A failure that never reached the file system still stops the
        // group: its files are not all in place.
        const DWORD error = GetLastError();
        GetInstallLog()->WriteWarning(SharedConstants::CopyFileErrorPrefix);
        args = FailureArgs(target, error);
        return kCopyFailed;
    }
}
