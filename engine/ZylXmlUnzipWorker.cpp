/*
 * Makes one pass over the packages and hands its single result to WorkFinished. Extract stores
 * each description in the cache under its package's path and turns a failure inside its loop into
 * a code with arguments, so DoWork needs no handler of its own. Descriptions cached before a
 * failing package stay in the cache.
 */
#include "engine/ZylXmlUnzipWorker.h"

#include "common/ZylInstallLog.h"
#include "common/ZylXmlUnzipProgress.h"
#include "config/PackageXmlExtraction.h"
#include "config/ZylInstallException.h"
#include "config/ZylPackageXmlCache.h"

namespace {

const int kNoPackageXml = 20;

} // namespace

void ZylXmlUnzipWorker::DoWork()
{
    std::vector<std::wstring> args;
    const int code = Extract(args);
    WorkFinished(code, args);
}

int ZylXmlUnzipWorker::Extract(std::vector<std::wstring>& args)
{
    ZylXmlUnzipProgress::Instance()->SetTotal(static_cast<std::uint32_t>(packages.size()));
    // Declared outside the try so that the last handler can still name the package that was being
    // read.
    std::wstring package;
    try {
        for (const std::wstring& path : packages) {
            package = path;
            const std::wstring xml = ExtractPackageXml(path, libraryFolder);
            if (xml.empty()) {
                GetInstallLog()->Warning(L"get zylip xml empty: %ls", path.c_str());
                args = {path};
                return kNoPackageXml;
            }
            ZylInstallXmlCenter::Instance()->AddXml(path, xml);
            if (step) {
                ZylXmlUnzipProgress::Instance()->Step();
            }
        }
        return WorkerSucceeded;
    } catch (const ZylInstallException& error) {
        // Has to stand before the catch-all, which would report this error as 20 and lose its own
        // number.
        args = ErrorArgsOf(error);
        return ErrorNumberOf(error);
    } catch (...) {
        // A package whose archive the library cannot list yields no XML.
        GetInstallLog()->Warning(L"get zylip xml empty: %ls", package.c_str());
        args = {package};
        return kNoPackageXml;
    }
}
