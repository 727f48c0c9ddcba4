#pragma once
// The single-instance guard: one process-wide object that holds at most one
// named mutex in the Global namespace, so that installers and uninstallers
// on this machine keep each other out, whichever user started them.
#include <windows.h>

#include <memory>
#include <string>

class ZylUniqueAppInstance {
public:
    ZylUniqueAppInstance() = default;
    ~ZylUniqueAppInstance();
    ZylUniqueAppInstance(const ZylUniqueAppInstance&) = delete;
    ZylUniqueAppInstance& operator=(const ZylUniqueAppInstance&) = delete;

    // Creates and takes the mutex "Global\" + name in upper case, open to
    // every user.
    // False when it exists already (another instance runs) or cannot be
    // made; a handle to an existing mutex is kept until Release. A mutex
    // still held is released first.
    bool Create(const std::wstring& name);
    // Releases and closes the held mutex; nothing when none is held.
    void Release();

    HANDLE mutex = nullptr;
};

// The process's guard, created without a mutex on the first call.
std::shared_ptr<ZylUniqueAppInstance> GetUniqueAppInstance();
// Replaces the process's guard; only GetUniqueAppInstance calls it.
void SetUniqueAppInstance(std::shared_ptr<ZylUniqueAppInstance> instance);
