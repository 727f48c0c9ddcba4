#include "common/ZylInstallProgress.h"

#include <cwchar>
#include <mutex>

namespace {

// The bar's share of package extraction in tenths; copying fills the rest.
constexpr int kExtractionTenths = 3;
constexpr int kCopyTenths = 7;
// A component's text stops at 99%, even when its bytes are all copied.
constexpr int kMaxComponentPercent = 99;

} // namespace

std::shared_ptr<ZylInstallProgress> ZylInstallProgress::Instance()
{
    static const std::shared_ptr<ZylInstallProgress> instance = std::make_shared<ZylInstallProgress>();
    return instance;
}

std::shared_ptr<IInstallProgress> GetInstallProgress()
{
    return ZylInstallProgress::Instance();
}

int ZylInstallProgress::GetRange()
{
    std::shared_lock<std::shared_mutex> guard(lock);
    return range;
}

int ZylInstallProgress::GetPos()
{
    // fraction x range with the shares as tenths, so that whole results
    // (0.3 of 300, 0.65 of 300) are not lost to rounding before truncation.
    std::shared_lock<std::shared_mutex> guard(lock);
    const long double bar = static_cast<unsigned>(range);
    // Skipped components count as copied, so the bar can still reach its end without them.
    const std::uint64_t copied = CopiedSumLocked() + skipped;
    long double position = 0;
    if (copied != 0) {
        // Without a byte total nothing of the copy share can be shown.
        const long double total = static_cast<long double>(totalBytes);
        // Once anything is copied, extraction counts as complete. With range 300, total 1000 and
        // 500 copied: 300 * (3 * 1000 + 7 * 500) / 10000 = 195.
        position = totalBytes == 0
                       ? bar * kExtractionTenths / 10
                       : bar * (kExtractionTenths * total + kCopyTenths * static_cast<long double>(copied)) /
                             (10 * total);
    } else {
        // A weighted mean of the packages' fractions. With range 300, weights 1 and 3, the first
        // package done and the second half done: 300 * 3 * 2.5 / 40 = 56.25, shown as 56.
        long double weighted = 0;
        long double weights = 0;
        for (const auto& entry : packages) {
            const PackageProgress& package = entry.second;
            // A package whose total is not yet known adds its weight but no progress, so it holds
            // the bar back instead of being left out.
            if (package.total != 0) {
                weighted += static_cast<long double>(package.weight) * package.done / package.total;
            }
            weights += package.weight;
        }
        if (weights != 0) {
            position = bar * kExtractionTenths * weighted / (10 * weights);
        }
    }
    return static_cast<int>(position);
}

int ZylInstallProgress::GetTextId()
{
    std::shared_lock<std::shared_mutex> guard(lock);
    return textId;
}

int ZylInstallProgress::GetPercentTextId()
{
    std::shared_lock<std::shared_mutex> guard(lock);
    return percentTextId;
}

std::wstring ZylInstallProgress::GetText()
{
    std::shared_lock<std::shared_mutex> guard(lock);
    return text;
}

std::wstring ZylInstallProgress::GetPercentText()
{
    std::shared_lock<std::shared_mutex> guard(lock);
    return percentText;
}

void ZylInstallProgress::SetHwnd(HWND window)
{
    std::unique_lock<std::shared_mutex> guard(lock);
    hwnd = window;
}

void ZylInstallProgress::SetRange(int value)
{
    std::unique_lock<std::shared_mutex> guard(lock);
    range = value;
}

void ZylInstallProgress::SetTextIds(int textValue, int percentTextValue)
{
    std::unique_lock<std::shared_mutex> guard(lock);
    textId = textValue;
    percentTextId = percentTextValue;
}

void ZylInstallProgress::SetTotalBytes(std::uint64_t value)
{
    std::unique_lock<std::shared_mutex> guard(lock);
    totalBytes = value;
}

void ZylInstallProgress::SetComponentCount(int value)
{
    std::unique_lock<std::shared_mutex> guard(lock);
    componentCount = value;
}

// The text shows this number when it is next formatted, so set it before StartComponent.
void ZylInstallProgress::SetCurrentIndex(int value)
{
    std::unique_lock<std::shared_mutex> guard(lock);
    currentIndex = value;
}

// When off, StartComponent does nothing and SetComponentAmount leaves the percent text alone; the
// bar still moves.
void ZylInstallProgress::SetDetailMode(bool value)
{
    std::unique_lock<std::shared_mutex> guard(lock);
    detailMode = value;
}

void ZylInstallProgress::SetPackageWeight(const std::wstring& package, std::uint64_t weight)
{
    std::unique_lock<std::shared_mutex> guard(lock);
    // This creates the package's entry. SetPackageTotal and SetPackageDone ignore a package
    // without one, so the weight has to be set first.
    packages[package].weight = weight;
}

void ZylInstallProgress::SetPackageTotal(const std::wstring& package, std::uint64_t total)
{
    std::unique_lock<std::shared_mutex> guard(lock);
    auto found = packages.find(package);
    if (found != packages.end()) {
        found->second.total = total;
    }
}

void ZylInstallProgress::SetPackageDone(const std::wstring& package, std::uint64_t done)
{
    {
        std::unique_lock<std::shared_mutex> guard(lock);
        auto found = packages.find(package);
        if (found == packages.end()) {
            return;
        }
        PackageProgress& progress = found->second;
        progress.done = done;
        const int percent = static_cast<int>(progress.total == 0 ? 0 : done * 100 / progress.total);
        percentText = std::to_wstring(percent) + L"%";
        if (percent == progress.noticedPercent) {
            return;
        }
        progress.noticedPercent = percent;
    }
    Notify();
}

void ZylInstallProgress::SetComponentSize(const std::wstring& component, std::uint32_t size)
{
    std::unique_lock<std::shared_mutex> guard(lock);
    componentSize[component] = size;
}

// Sends no message, so the window learns of the new text with the next notification.
void ZylInstallProgress::SetText(const std::wstring& value)
{
    std::unique_lock<std::shared_mutex> guard(lock);
    text = value;
}

void ZylInstallProgress::StartComponent(const std::wstring& component)
{
    {
        std::unique_lock<std::shared_mutex> guard(lock);
        if (!detailMode) {
            return;
        }
        currentComponent = component;
        // Bytes copied before this component; SetComponentAmount subtracts them to get the
        // component's own share.
        base = CopiedSumLocked();
        FormatComponentPercentLocked(0);
    }
    Notify();
}

// `amount` is the component's running total, not an increment. A value below the stored one is
// dropped, so the bar never moves back through this call.
void ZylInstallProgress::SetComponentAmount(const std::wstring& component, std::uint32_t amount)
{
    {
        std::unique_lock<std::shared_mutex> guard(lock);
        auto found = componentDone.find(component);
        if (found == componentDone.end()) {
            componentDone.emplace(component, amount);
        } else if (amount < found->second) {
            return;
        } else {
            found->second = amount;
        }
        if (detailMode) {
            const std::uint64_t sum = CopiedSumLocked();
            const std::uint32_t size = componentSize[currentComponent];
            // Without a size there is no percentage to compute, and dividing would fail. The
            // amount is already stored, so GetPos counts it all the same.
            if (size == 0) {
                return;
            }
            // With base 400, sum 650 and size 1000 the result is 250 bytes, or 25%. The sum covers
            // all components, so bytes reported for another one count here too.
            const std::uint64_t copied = sum > base ? sum - base : 0;
            const std::uint64_t percent = copied * 100 / size;
            FormatComponentPercentLocked(percent > kMaxComponentPercent ? kMaxComponentPercent
                                                                         : static_cast<int>(percent));
        }
    }
    Notify();
}

void ZylInstallProgress::SkipComponent(const std::wstring& component)
{
    {
        std::unique_lock<std::shared_mutex> guard(lock);
        auto found = componentSize.find(component);
        if (found == componentSize.end()) {
            return;
        }
        // Each call adds the size again, so a component is to be skipped once. The size must have
        // been set by SetComponentSize, or the call has no effect.
        skipped += found->second;
    }
    Notify();
}

void ZylInstallProgress::FormatComponentPercent(int percent)
{
    std::unique_lock<std::shared_mutex> guard(lock);
    FormatComponentPercentLocked(percent);
}

// The caller holds the lock exclusively, since this writes the text. Index 2 of 5 at 40 gives "2/5
// 40%".
void ZylInstallProgress::FormatComponentPercentLocked(int percent)
{
    wchar_t buffer[64];
    std::swprintf(buffer, sizeof buffer / sizeof buffer[0], L"%d/%d %d%%", currentIndex, componentCount,
                  percent > kMaxComponentPercent ? kMaxComponentPercent : percent);
    percentText = buffer;
}

// Adds up in 64 bits, as many 32-bit amounts together can pass 4 GB. Either kind of lock will do
// for the caller.
std::uint64_t ZylInstallProgress::CopiedSumLocked() const
{
    std::uint64_t sum = 0;
    for (const auto& entry : componentDone) {
        sum += entry.second;
    }
    return sum;
}

void ZylInstallProgress::NotifyFinished()
{
    Notify(ProgressFinished);
}

void ZylInstallProgress::Notify(LPARAM what)
{
    HWND window;
    {
        // The handle is copied under the lock and used after it is released. Posting does not wait
        // for the window, so a busy UI thread does not hold up the caller.
        std::shared_lock<std::shared_mutex> guard(lock);
        window = hwnd;
    }
    if (window) {
        PostMessageW(window, WM_PROGRESS_NOTIFY, 0, what);
    }
}
