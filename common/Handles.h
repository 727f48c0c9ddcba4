#pragma once
// Owners of Win32 handles, COM interfaces and system-allocated memory: each
// releases what it holds when it goes, so early returns never leak.
#include <windows.h>
#include <objbase.h>
#include <utility>

// Move-only owner of one resource. Traits gives the empty value, tells which
// values count as empty and closes a held value.
template <typename T, typename Traits>
class UniqueResource {
public:
    UniqueResource() noexcept = default;
    explicit UniqueResource(T value) noexcept : value_(value) {}
    ~UniqueResource() { Reset(); }

    UniqueResource(const UniqueResource&) = delete;
    UniqueResource& operator=(const UniqueResource&) = delete;
    UniqueResource(UniqueResource&& other) noexcept : value_(other.Release()) {}
    UniqueResource& operator=(UniqueResource&& other) noexcept
    {
        if (this != &other) {
            Reset(other.Release());
        }
        return *this;
    }

    T Get() const noexcept { return value_; }
    bool Valid() const noexcept { return !Traits::IsEmpty(value_); }
    explicit operator bool() const noexcept { return Valid(); }

    // Closes the held value and takes ownership of another.
    void Reset(T value = Traits::Empty()) noexcept
    {
        if (Valid()) {
            Traits::Close(value_);
        }
        value_ = value;
    }

    // Gives up ownership without closing.
    T Release() noexcept { return std::exchange(value_, Traits::Empty()); }

    // Closes the held value and returns the slot, for calls that hand back a
    // new value through an out-parameter.
    T* Put() noexcept
    {
        Reset();
        return &value_;
    }

private:
    T value_ = Traits::Empty();
};

struct KernelHandleTraits {
    static HANDLE Empty() noexcept { return nullptr; }
    // Some calls fail with NULL, others with INVALID_HANDLE_VALUE.
    static bool IsEmpty(HANDLE h) noexcept { return h == nullptr || h == INVALID_HANDLE_VALUE; }
    static void Close(HANDLE h) noexcept { ::CloseHandle(h); }
};

struct FindHandleTraits {
    static HANDLE Empty() noexcept { return INVALID_HANDLE_VALUE; }
    static bool IsEmpty(HANDLE h) noexcept { return h == nullptr || h == INVALID_HANDLE_VALUE; }
    static void Close(HANDLE h) noexcept { ::FindClose(h); }
};

struct ModuleTraits {
    static HMODULE Empty() noexcept { return nullptr; }
    static bool IsEmpty(HMODULE h) noexcept { return h == nullptr; }
    static void Close(HMODULE h) noexcept { ::FreeLibrary(h); }
};

template <typename T>
struct LocalMemoryTraits {
    static T* Empty() noexcept { return nullptr; }
    static bool IsEmpty(T* p) noexcept { return p == nullptr; }
    static void Close(T* p) noexcept { ::LocalFree(p); }
};

template <typename T>
struct CoTaskMemoryTraits {
    static T* Empty() noexcept { return nullptr; }
    static bool IsEmpty(T* p) noexcept { return p == nullptr; }
    static void Close(T* p) noexcept { ::CoTaskMemFree(p); }
};

// A kernel object handle (file, process, thread, event, mutex), closed with CloseHandle.
using UniqueHandle = UniqueResource<HANDLE, KernelHandleTraits>;
// A FindFirstFileW search, closed with FindClose.
using FindHandle = UniqueResource<HANDLE, FindHandleTraits>;
// A library loaded with LoadLibraryW, released with FreeLibrary.
using UniqueModule = UniqueResource<HMODULE, ModuleTraits>;
// Memory that a call hands back for LocalFree (CommandLineToArgvW, FormatMessageW).
template <typename T>
using LocalPtr = UniqueResource<T*, LocalMemoryTraits<T>>;
// Memory that a call hands back for CoTaskMemFree (SHGetKnownFolderPath).
template <typename T>
using CoTaskMemPtr = UniqueResource<T*, CoTaskMemoryTraits<T>>;

// Counted owner of a COM interface pointer.
template <typename T>
class ComPtr {
public:
    ComPtr() noexcept = default;
    // Takes over a reference that the caller already owns.
    explicit ComPtr(T* p) noexcept : p_(p) {}
    ~ComPtr() { Reset(); }

    ComPtr(const ComPtr& other) noexcept : p_(other.p_)
    {
        if (p_) {
            p_->AddRef();
        }
    }
    ComPtr& operator=(const ComPtr& other) noexcept
    {
        if (this != &other) {
            ComPtr copy(other);
            Swap(copy);
        }
        return *this;
    }
    ComPtr(ComPtr&& other) noexcept : p_(other.Release()) {}
    ComPtr& operator=(ComPtr&& other) noexcept
    {
        if (this != &other) {
            Reset(other.Release());
        }
        return *this;
    }

    T* Get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }

    // Releases the held reference and takes over another.
    void Reset(T* p = nullptr) noexcept
    {
        if (p_) {
            p_->Release();
        }
        p_ = p;
    }

    // Gives up the reference without releasing it.
    T* Release() noexcept { return std::exchange(p_, nullptr); }

    // Releases the held reference and returns the slot for an out-parameter.
    T** Put() noexcept
    {
        Reset();
        return &p_;
    }
    // The same slot for calls that take void** (CoCreateInstance, QueryInterface).
    void** PutVoid() noexcept { return reinterpret_cast<void**>(Put()); }

    void Swap(ComPtr& other) noexcept { std::swap(p_, other.p_); }

private:
    T* p_ = nullptr;
};
