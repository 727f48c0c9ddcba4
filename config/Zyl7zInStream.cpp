/*
 * Presents a Win32 file handle to the 7-Zip library as a reference-counted COM stream. OpenFile
 * hands out the object with a count of one, and the Release that brings it to zero deletes it.
 * Read and Seek work on the handle's own file position, without a lock, so each call starts where
 * the last one left off.
 */
#include "config/Zyl7zInStream.h"

#include <new>

Zyl7zInStream* Zyl7zInStream::OpenFile(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return nullptr;
    auto* stream = new (std::nothrow) Zyl7zInStream(file);
    // Without a stream object nothing else owns the handle, so it is closed here.
    if (!stream)
        CloseHandle(file);
    return stream;
}

HRESULT STDMETHODCALLTYPE Zyl7zInStream::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == sevenzip::IID_ISequentialInStream || iid == sevenzip::IID_IInStream) {
        *object = static_cast<sevenzip::IInStream*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE Zyl7zInStream::AddRef()
{
    return static_cast<ULONG>(InterlockedIncrement(&references_));
}

ULONG STDMETHODCALLTYPE Zyl7zInStream::Release()
{
    // The count is kept in a local because the member is gone after the delete.
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0)
        delete this;
    return static_cast<ULONG>(left);
}

HRESULT STDMETHODCALLTYPE Zyl7zInStream::Read(void* data, sevenzip::UInt32 size, sevenzip::UInt32* processedSize)
{
    auto* out = static_cast<unsigned char*>(data);
    sevenzip::UInt32 done = 0;
    HRESULT result = S_OK;
    // With 60 bytes left and a size of 100, the first pass gets 60, the second gets 0 and ends the
    // loop: 60 is reported with S_OK.
    while (done < size) {
        DWORD got = 0;
        if (!ReadFile(file_.Get(), out + done, size - done, &got, nullptr)) {
            const DWORD error = GetLastError();
            // HRESULT_FROM_WIN32(0) is S_OK, which would turn a failed read into a success.
            result = error ? HRESULT_FROM_WIN32(error) : E_FAIL;
            break;
        }
        if (got == 0)
            break;
        done += got;
    }
    // Set after a failure too, counting the bytes read before it.
    if (processedSize)
        *processedSize = done;
    return result;
}

HRESULT STDMETHODCALLTYPE Zyl7zInStream::Seek(sevenzip::Int64 offset, sevenzip::UInt32 seekOrigin,
                                              sevenzip::UInt64* newPosition)
{
    // The library's origins are those of SetFilePointerEx.
    if (seekOrigin > FILE_END)
        return STG_E_INVALIDFUNCTION;
    LARGE_INTEGER distance;
    distance.QuadPart = offset;
    LARGE_INTEGER position;
    if (!SetFilePointerEx(file_.Get(), distance, &position, seekOrigin))
        return HRESULT_FROM_WIN32(GetLastError());
    // Optional: GetArchiveFormat passes null when it rewinds.
    if (newPosition)
        *newPosition = static_cast<sevenzip::UInt64>(position.QuadPart);
    return S_OK;
}
