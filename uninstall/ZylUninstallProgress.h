#pragma once
// The removal run's progress: the model sets the total and the caption, the
// removal steps and their workers take one step per record handled, and the
// progress page reads it when WM_PROGRESS_NOTIFY arrives. A notice is
// posted at every whole multiple of the step size (about a hundred per
// run), except in quiet runs, whose pages are never shown; the finish
// notice is posted always.
#include "common/WindowMessages.h"

#include <windows.h>

#include <memory>
#include <shared_mutex>
#include <string>

class IUninstallProgress {
public:
    virtual int GetTotal() = 0;
    // Never above the total.
    virtual int GetPosition() = 0;
    virtual std::wstring GetCaption() = 0;
    virtual void SetHwnd(HWND window) = 0;
    virtual void SetPosition(int value) = 0;

protected:
    // Destroyed through its concrete type only.
    ~IUninstallProgress() = default;
};

class ZylUninstallProgress : public IUninstallProgress {
public:
    // The process's object, created on the first call.
    static std::shared_ptr<ZylUninstallProgress> Instance();

    int GetTotal() override;
    int GetPosition() override;
    std::wstring GetCaption() override;
    // Stored before the run starts; the workers only read it.
    void SetHwnd(HWND window) override;
    void SetPosition(int value) override;

    // The run's total and the step size at which notices are posted.
    void SetTotal(int total, int stepSize);
    // The component being removed; posts nothing.
    void SetCaption(const std::wstring& caption);
    // One unit done, from the UI thread or a worker thread.
    void Step();
    // Posts the finish notice (lParam 1), or a change notice (lParam 0)
    // unless the run is quiet.
    void Notify(bool finished);

private:
    std::shared_mutex lock;
    int total = 0;
    int position = 0;
    int stepSize = 0;
    std::wstring caption;
    HWND hwnd = nullptr;
};

// The same object as ZylUninstallProgress::Instance.
std::shared_ptr<IUninstallProgress> GetUninstallProgress();

// The share of the run done, in percent, as the page shows it: a run
// without units counts as done, and no run shows more than 100.
unsigned int UninstallPercent(int position, int total);
