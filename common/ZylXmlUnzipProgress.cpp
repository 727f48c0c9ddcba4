/*
 * Counts steps towards a total and posts a notice to the registered window after each one. The
 * total has to be set before the first Step, because the count never rises above it.
 */
#include "common/ZylXmlUnzipProgress.h"

#include "common/ZylInstallCmdParse.h"

std::shared_ptr<ZylXmlUnzipProgress> ZylXmlUnzipProgress::Instance()
{
    static const std::shared_ptr<ZylXmlUnzipProgress> instance = std::make_shared<ZylXmlUnzipProgress>();
    return instance;
}

std::shared_ptr<IXmlUnzipProgress> GetXmlUnzipProgress()
{
    return ZylXmlUnzipProgress::Instance();
}

std::uint32_t ZylXmlUnzipProgress::GetPercent()
{
    // Read once, so the zero check and the division use the same number. With 3 of 8 steps done
    // the result is 300 / 8 = 37.
    const std::uint32_t count = total;
    return count == 0 ? 0 : current * 100 / count;
}

void ZylXmlUnzipProgress::SetHwnd(HWND window)
{
    hwnd = window;
}

void ZylXmlUnzipProgress::SetTotal(std::uint32_t count)
{
    total = count;
}

void ZylXmlUnzipProgress::Step()
{
    if (current < total) {
        ++current;
    }
    Notify(false);
}

void ZylXmlUnzipProgress::Notify(bool finished)
{
    // A silent run drops the change notices, but the finished notice is still posted.
    if (!finished && ZylInstallCmdParse::Instance()->IsSilent()) {
        return;
    }
    if (HWND window = hwnd) {
        PostMessageW(window, WM_PROGRESS_NOTIFY, 0, finished ? ProgressFinished : ProgressChanged);
    }
}
