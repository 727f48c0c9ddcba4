#include "engine/ZylInstallUnZipWorker.h"

#include "common/PathHelpers.h"
#include "common/SharedConstants.h"
#include "common/ZylInstallLog.h"
#include "common/ZylInstallProgress.h"
#include "config/PackageXmlExtraction.h"
#include "config/ZylInstallException.h"

namespace {

const int kExtractFailed = 43;
const int kCannotOpenZip = 19;

} // namespace

// Extract catches every exception, so WorkFinished is reached after a failed extraction as well.
void ZylInstallUnZipWorker::DoWork()
{
    std::vector<std::wstring> args;
    const int code = Extract(args);
    WorkFinished(code, args);
}

int ZylInstallUnZipWorker::Extract(std::vector<std::wstring>& args)
{
    try {
        // Only the library's reader can leave existing files alone.
        return Is7zFile(job.archivePath) || !job.overwrite ? Extract7z(args) : ExtractZip();
    } catch (const ZylInstallException& error) {
        args = ErrorArgsOf(error);
        return ErrorNumberOf(error);
    } catch (...) {
        args.clear();
        GetInstallLog()->WriteWarning(SharedConstants::ExtractFileErrorPrefix + GetFileNamePart(job.archivePath));
        return kExtractFailed;
    }
}

int ZylInstallUnZipWorker::Extract7z(std::vector<std::wstring>& args)
{
    Zyl7zUnzipper unzipper(job.libraryFolder);
    unzipper.Open(job.archivePath);
    unzipper.KeepExistingFiles(!job.overwrite);
    if (unzipper.ExtractAll(job.targetFolder, this)) {
        return WorkerSucceeded;
    }
    const int code = unzipper.GetErrorCode() > 0 ? unzipper.GetErrorCode() : kExtractFailed;
    const std::wstring message = unzipper.GetErrorMessage();
    GetInstallLog()->WriteWarning(SharedConstants::ExtractFileErrorPrefix + std::to_wstring(code) + L"+msg=" +
                                  message);
    args = {message};
    return code;
}

int ZylInstallUnZipWorker::ExtractZip()
{
    ZylZipUnzipper unzipper;
    if (unzipper.Open(job.archivePath) != kZipOk) {
        GetInstallLog()->WriteWarning(L"OpenZipFileError" + job.archivePath);
        return kCannotOpenZip;
    }
    const int result = unzipper.UnzipAll(AddBackslash(job.targetFolder), this);
    // Closed before the result is looked at, so a failed extraction releases the archive too.
    unzipper.Close();
    if (result != kZipOk) {
        GetInstallLog()->WriteWarning(SharedConstants::ExtractFileErrorPrefix + job.archivePath);
        return kExtractFailed;
    }
    return WorkerSucceeded;
}

void ZylInstallUnZipWorker::OnProgress(const std::wstring& archiveName, bool isTotal, std::uint64_t value)
{
    const std::shared_ptr<ZylInstallProgress> progress = ZylInstallProgress::Instance();
    if (job.packageMode) {
        if (isTotal) {
            progress->SetPackageTotal(archiveName, value);
        } else {
            progress->SetPackageDone(archiveName, value);
        }
        return;
    }
    if (isTotal) {
        total = value;
        return;
    }
    // Offset 1000, range 500, total 200 and value 50 give 1000 + 500 * 50 / 200 = 1125.
    // Multiplying first matters: in whole numbers 50 / 200 would be 0. The test for 0 avoids a
    // division by zero.
    std::uint64_t amount = static_cast<std::uint64_t>(static_cast<std::int64_t>(job.offset));
    if (total != 0) {
        amount += static_cast<std::uint64_t>(static_cast<std::int64_t>(job.range)) * value / total;
    }
    progress->SetComponentAmount(job.progressKey, static_cast<std::uint32_t>(static_cast<int>(amount)));
}
