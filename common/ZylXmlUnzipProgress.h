#pragma once
// Counts the package descriptions extracted while the loading page waits.
#include "common/WindowMessages.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>

class IXmlUnzipProgress {
public:
    // current x 100 / total; 0 while the total is 0.
    virtual std::uint32_t GetPercent() = 0;
    virtual void SetHwnd(HWND window) = 0;
    virtual void SetTotal(std::uint32_t count) = 0;
    // One more description extracted (never beyond the total), then a
    // notice of changed progress.
    virtual void Step() = 0;

protected:
    // Destroyed through its concrete type only.
    ~IXmlUnzipProgress() = default;
};

class ZylXmlUnzipProgress : public IXmlUnzipProgress {
public:
    // The process's object, created on the first call.
    static std::shared_ptr<ZylXmlUnzipProgress> Instance();

    std::uint32_t GetPercent() override;
    void SetHwnd(HWND window) override;
    void SetTotal(std::uint32_t count) override;
    void Step() override;

    // Posts WM_PROGRESS_NOTIFY to the registered window: finished (lParam
    // 1) in every run, progress (lParam 0) only when the run is not silent.
    void Notify(bool finished);

private:
    // Written by the extraction worker, read by the loading page.
    std::atomic<HWND> hwnd{nullptr};
    std::atomic<std::uint32_t> total{0};
    std::atomic<std::uint32_t> current{0};
};

// The same object as ZylXmlUnzipProgress::Instance.
std::shared_ptr<IXmlUnzipProgress> GetXmlUnzipProgress();
