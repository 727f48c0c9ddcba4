#pragma once
// The install run's progress, written by the model and the workers and read
// by the progress page: package extraction fills the first 30 % of the bar,
// copying the remaining 70 %. Every writer that changes what the page shows
// posts WM_PROGRESS_NOTIFY (lParam 0) to the registered window, once one is.
#include "common/WindowMessages.h"

#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <shared_mutex>
#include <string>

class IInstallProgress {
public:
    virtual int GetRange() = 0;
    virtual int GetPos() = 0;
    // Text numbers of the status-line and percent-line formats.
    virtual int GetTextId() = 0;
    virtual int GetPercentTextId() = 0;
    // The arguments of the two lines.
    virtual std::wstring GetText() = 0;
    virtual std::wstring GetPercentText() = 0;
    virtual void SetHwnd(HWND window) = 0;

protected:
    // Destroyed through its concrete type only.
    ~IInstallProgress() = default;
};

class ZylInstallProgress : public IInstallProgress {
public:
    // A package's extraction as its archive reader reports it, and its
    // share of the extraction phase (the package file's size).
    struct PackageProgress {
        std::uint64_t total = 0;
        std::uint64_t done = 0;
        std::uint64_t weight = 0;
        // The percent of the last notice; -1 before the first.
        int noticedPercent = -1;
    };

    // The process's object, created on the first call.
    static std::shared_ptr<ZylInstallProgress> Instance();

    // Readers, on the UI thread.
    int GetRange() override;
    int GetPos() override;
    int GetTextId() override;
    int GetPercentTextId() override;
    std::wstring GetText() override;
    std::wstring GetPercentText() override;
    void SetHwnd(HWND window) override;

    // Set by the model; none of them posts.
    void SetRange(int value);
    void SetTextIds(int text, int percentText);
    void SetTotalBytes(std::uint64_t value);
    void SetComponentCount(int value);
    void SetCurrentIndex(int value);
    // Whether the percent line follows the current component.
    void SetDetailMode(bool value);

    // Creates the package's entry {0, 0, weight} when missing.
    void SetPackageWeight(const std::wstring& package, std::uint64_t weight);
    // Both do nothing for a package without an entry. SetPackageDone sets
    // the percent line to done x 100 / total and "%" ("0%" while the total
    // is 0) and posts when that percent differs from the one it last posted
    // for the package: readers report every entry, thousands of them, and
    // the page shows only the percent.
    void SetPackageTotal(const std::wstring& package, std::uint64_t total);
    void SetPackageDone(const std::wstring& package, std::uint64_t done);

    void SetComponentSize(const std::wstring& component, std::uint32_t size);
    void SetText(const std::wstring& value);
    // Detail mode only: the component becomes the current one, its percent
    // line starts at 0 %, and a notice is posted.
    void StartComponent(const std::wstring& component);
    // Raises the component's copied amount; a lower amount changes nothing
    // and posts nothing.
    void SetComponentAmount(const std::wstring& component, std::uint32_t amount);
    // A skipped component counts as copied; nothing for one without a size.
    void SkipComponent(const std::wstring& component);
    // "<index>/<count> <percent>%", the percent held at 99 at most.
    void FormatComponentPercent(int percent);
    // Tells the registered window that the install run has finished
    // (WM_PROGRESS_NOTIFY with lParam 1).
    void NotifyFinished();

private:
    void FormatComponentPercentLocked(int percent);
    std::uint64_t CopiedSumLocked() const;
    void Notify(LPARAM what = ProgressChanged);

    // Guards every field below: shared for reading, exclusive for writing.
    std::shared_mutex lock;
    int textId = -1;
    int percentTextId = -1;
    std::wstring text;
    std::wstring percentText;
    int range = 0;
    std::map<std::wstring, PackageProgress> packages;
    std::uint64_t totalBytes = 0;
    std::map<std::wstring, std::uint32_t> componentDone;
    std::map<std::wstring, std::uint32_t> componentSize;
    HWND hwnd = nullptr;
    int componentCount = 0;
    int currentIndex = 0;
    std::wstring currentComponent;
    // The copied sum when the current component started.
    std::uint64_t base = 0;
    std::uint32_t skipped = 0;
    bool detailMode = false;
};

// The same object as ZylInstallProgress::Instance.
std::shared_ptr<IInstallProgress> GetInstallProgress();
