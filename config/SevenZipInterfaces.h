#pragma once
// Our declarations of the 7-Zip library's COM-style interfaces, as far as
// reading and extracting archives needs them. The slot order, identifiers and
// numbers are the library's binary interface and must not change.
#include <windows.h>
#include <objbase.h>
#include <propidl.h>

#include <cstdint>

namespace sevenzip {

using UInt32 = std::uint32_t;
using Int32 = std::int32_t;
using UInt64 = std::uint64_t;
using Int64 = std::int64_t;

// Every interface identifier is {23170F69-40C1-278A-0000-00gg00ss0000} with
// its group and sub number.
constexpr GUID InterfaceId(unsigned char group, unsigned char sub)
{
    return GUID{0x23170F69, 0x40C1, 0x278A, {0, 0, 0, group, 0, sub, 0, 0}};
}

// Format handlers: {23170F69-40C1-278A-1000-000110xx0000}.
constexpr GUID FormatClassId(unsigned char format)
{
    return GUID{0x23170F69, 0x40C1, 0x278A, {0x10, 0x00, 0x00, 0x01, 0x10, format, 0x00, 0x00}};
}

constexpr GUID IID_ISequentialInStream = InterfaceId(3, 0x01);
constexpr GUID IID_ISequentialOutStream = InterfaceId(3, 0x02);
constexpr GUID IID_IInStream = InterfaceId(3, 0x03);
constexpr GUID IID_IProgress = InterfaceId(0, 0x05);
constexpr GUID IID_IArchiveExtractCallback = InterfaceId(6, 0x20);
constexpr GUID IID_IInArchive = InterfaceId(6, 0x60);
constexpr GUID IID_ISetProperties = InterfaceId(6, 0x03);

constexpr GUID CLSID_FormatZip = FormatClassId(0x01);
constexpr GUID CLSID_FormatRar = FormatClassId(0x03);
constexpr GUID CLSID_Format7z = FormatClassId(0x07);

// Item properties.
enum : PROPID {
    kpidPath = 3,
    kpidIsDir = 6,
    kpidSize = 7,
    kpidAttrib = 9,
    kpidMTime = 12,
};

// The ask mode of an item that the library wants written out (the others
// test or skip it).
constexpr Int32 kAskExtract = 0;

// The only operation result of an item that was read without fault.
constexpr Int32 kOperationOk = 0;

// "Extract every item" as the item count of IInArchive::Extract.
constexpr UInt32 kAllItems = 0xFFFFFFFF;

struct ISequentialInStream : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Read(void* data, UInt32 size, UInt32* processedSize) = 0;
};

struct ISequentialOutStream : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Write(const void* data, UInt32 size, UInt32* processedSize) = 0;
};

struct IInStream : public ISequentialInStream {
    virtual HRESULT STDMETHODCALLTYPE Seek(Int64 offset, UInt32 seekOrigin, UInt64* newPosition) = 0;
};

struct IProgress : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetTotal(UInt64 total) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetCompleted(const UInt64* completeValue) = 0;
};

struct IArchiveExtractCallback : public IProgress {
    virtual HRESULT STDMETHODCALLTYPE GetStream(UInt32 index, ISequentialOutStream** outStream,
                                                Int32 askExtractMode) = 0;
    virtual HRESULT STDMETHODCALLTYPE PrepareOperation(Int32 askExtractMode) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetOperationResult(Int32 opRes) = 0;
};

// Never implemented here; Open is given no callback.
struct IArchiveOpenCallback;

struct IInArchive : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Open(IInStream* stream, const UInt64* maxCheckStartPosition,
                                           IArchiveOpenCallback* openCallback) = 0;
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetNumberOfItems(UInt32* numItems) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetProperty(UInt32 index, PROPID propID, PROPVARIANT* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE Extract(const UInt32* indices, UInt32 numItems, Int32 testMode,
                                              IArchiveExtractCallback* extractCallback) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetArchiveProperty(PROPID propID, PROPVARIANT* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetNumberOfProperties(UInt32* numProps) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPropertyInfo(UInt32 index, BSTR* name, PROPID* propID,
                                                      VARTYPE* varType) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetNumberOfArchiveProperties(UInt32* numProps) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetArchivePropertyInfo(UInt32 index, BSTR* name, PROPID* propID,
                                                             VARTYPE* varType) = 0;
};

// Settings of a handler, by name ("mt": the number of decoding threads).
struct ISetProperties : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetProperties(const wchar_t* const* names, const PROPVARIANT* values,
                                                    UInt32 numProps) = 0;
};

// The library's one entry point for handlers: "CreateObject".
using CreateObjectFunc = HRESULT(WINAPI*)(const GUID* classId, const GUID* interfaceId, void** object);

} // namespace sevenzip
