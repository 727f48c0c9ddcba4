#include "common/ZylUniqueAppInstance.h"

namespace {

std::shared_ptr<ZylUniqueAppInstance>& Holder()
{
    static std::shared_ptr<ZylUniqueAppInstance> instance;
    return instance;
}

} // namespace

ZylUniqueAppInstance::~ZylUniqueAppInstance()
{
    Release();
}

bool ZylUniqueAppInstance::Create(const std::wstring& name)
{
    try {
        // A null access list lets processes of every user open the mutex,
        // so that an instance started by another user is seen too.
        SECURITY_DESCRIPTOR descriptor;
        if (!InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
            !SetSecurityDescriptorDacl(&descriptor, TRUE, nullptr, FALSE)) {
            return false;
        }
        SECURITY_ATTRIBUTES attributes = {sizeof(attributes), &descriptor, FALSE};
        // Kernel object names are case-sensitive: one product key written
        // in two cases must still name one mutex.
        std::wstring key = name;
        if (!key.empty())
            CharUpperBuffW(&key[0], static_cast<DWORD>(key.size()));
        const std::wstring fullName = L"Global\\" + key;
        Release();
        mutex = CreateMutexW(&attributes, TRUE, fullName.c_str());
        return mutex != nullptr && GetLastError() != ERROR_ALREADY_EXISTS;
    } catch (...) {
        return false;
    }
}

void ZylUniqueAppInstance::Release()
{
    if (mutex) {
        ReleaseMutex(mutex);
        CloseHandle(mutex);
        mutex = nullptr;
    }
}

std::shared_ptr<ZylUniqueAppInstance> GetUniqueAppInstance()
{
    if (!Holder()) {
        SetUniqueAppInstance(std::make_shared<ZylUniqueAppInstance>());
    }
    return Holder();
}

void SetUniqueAppInstance(std::shared_ptr<ZylUniqueAppInstance> instance)
{
    Holder() = std::move(instance);
}
