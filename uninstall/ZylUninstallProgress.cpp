/*
 * Holds the removal's counters and caption behind a lock and tells the page when to look at them.
 * Writers take the lock alone and readers share it. Notify posts a message that carries no
 * numbers, so the page fetches the current state through the getters.
 */
#include "uninstall/ZylUninstallProgress.h"

#include "uninstall/ZylUninstallCmdParse.h"

#include <algorithm>
#include <mutex>

std::shared_ptr<ZylUninstallProgress> ZylUninstallProgress::Instance()
{
    static std::shared_ptr<ZylUninstallProgress> instance = std::make_shared<ZylUninstallProgress>();
    return instance;
}

std::shared_ptr<IUninstallProgress> GetUninstallProgress()
{
    return ZylUninstallProgress::Instance();
}

int ZylUninstallProgress::GetTotal()
{
    std::shared_lock<std::shared_mutex> guard(lock);
    return total;
}

int ZylUninstallProgress::GetPosition()
{
    std::shared_lock<std::shared_mutex> guard(lock);
    // The cap holds even if the steps taken outnumber the total.
    return std::min(position, total);
}

std::wstring ZylUninstallProgress::GetCaption()
{
    std::shared_lock<std::shared_mutex> guard(lock);
    return caption;
}

void ZylUninstallProgress::SetHwnd(HWND window)
{
    hwnd = window;
}

void ZylUninstallProgress::SetPosition(int value)
{
    std::unique_lock<std::shared_mutex> guard(lock);
    position = value;
    // The lock is still held here, which works because Notify posts instead of sending and takes
    // no lock itself.
    Notify(false);
}

void ZylUninstallProgress::SetTotal(int value, int step)
{
    std::unique_lock<std::shared_mutex> guard(lock);
    total = value;
    stepSize = step;
}

void ZylUninstallProgress::SetCaption(const std::wstring& value)
{
    std::unique_lock<std::shared_mutex> guard(lock);
    caption = value;
}

void ZylUninstallProgress::Step()
{
    std::unique_lock<std::shared_mutex> guard(lock);
    ++position;
    // A step size of 0 would make the remainder a division by zero.
    if (stepSize > 0 && position % stepSize == 0)
        Notify(false);
}

void ZylUninstallProgress::Notify(bool finished)
{
    // Without a page a post would land in the calling thread's own queue.
    if (!hwnd)
        return;
    // Comes before the quiet test, because a quiet run's page needs this notice to close.
    if (finished) {
        PostMessageW(hwnd, WM_PROGRESS_NOTIFY, 0, ProgressFinished);
        return;
    }
    if (ZylUninstallCmdParse::Instance()->IsQuiet())
        return;
    PostMessageW(hwnd, WM_PROGRESS_NOTIFY, 0, ProgressChanged);
}

unsigned int UninstallPercent(int position, int total)
{
    if (total <= 0)
        return 100;
    if (position <= 0)
        return 0;
    // Widened first, because 30,000,000 times 100 does not fit an int. 1 of 3 gives 33; 250 of 200
    // gives 125, cut to 100.
    long long percent = static_cast<long long>(position) * 100 / total;
    return static_cast<unsigned int>(percent > 100 ? 100 : percent);
}
