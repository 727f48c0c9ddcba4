#pragma once
// The 7-Zip library's input stream over an archive file. Reads go straight
// to ReadFile and are filled up to the size asked for, short only at the end
// of the file (the shell's file stream answers short reads with S_FALSE,
// which the library takes for a failure).
#include "common/Handles.h"
#include "config/SevenZipInterfaces.h"

#include <string>

class Zyl7zInStream final : public sevenzip::IInStream {
public:
    // Opens the file for reading; null when it cannot be opened. The caller
    // owns the one reference.
    static Zyl7zInStream* OpenFile(const std::wstring& path);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE Read(void* data, sevenzip::UInt32 size, sevenzip::UInt32* processedSize) override;
    HRESULT STDMETHODCALLTYPE Seek(sevenzip::Int64 offset, sevenzip::UInt32 seekOrigin,
                                   sevenzip::UInt64* newPosition) override;

private:
    explicit Zyl7zInStream(HANDLE file) : file_(file) {}
    ~Zyl7zInStream() = default;

    volatile LONG references_ = 1;
    UniqueHandle file_;
};
