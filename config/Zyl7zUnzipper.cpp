#include "config/Zyl7zUnzipper.h"

#include "common/FileHelpers.h"
#include "common/PathHelpers.h"
#include "common/SharedConstants.h"
#include "common/ZylInstallLog.h"
#include "config/ArchiveItemPath.h"
#include "config/BackgroundFileWriter.h"
#include "config/FileBytes.h"
#include "config/Zyl7zInStream.h"
#include "config/ZylInstallException.h"

#include <functional>
#include <memory>
#include <new>
#include <utility>
#include <vector>

// The file of one extracted item, made and written by the jobs of the
// background writer in turn.
struct Zyl7zItemFile {
    UniqueHandle handle;
};

// The output stream of one extracted file: the library's data is gathered
// into blocks that the background writer writes in order.
class Zyl7zOutStream final : public sevenzip::ISequentialOutStream {
public:
    using WriteBlock = std::function<bool(std::shared_ptr<std::vector<unsigned char>>)>;

    explicit Zyl7zOutStream(WriteBlock writeBlock) : writeBlock_(std::move(writeBlock)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == sevenzip::IID_ISequentialOutStream) {
            *object = static_cast<sevenzip::ISequentialOutStream*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0)
            delete this;
        return static_cast<ULONG>(left);
    }

    HRESULT STDMETHODCALLTYPE Write(const void* data, sevenzip::UInt32 size, sevenzip::UInt32* processedSize) override
    {
        if (processedSize)
            *processedSize = 0;
        try {
            if (!block_)
                block_ = std::make_shared<std::vector<unsigned char>>();
            const auto* bytes = static_cast<const unsigned char*>(data);
            block_->insert(block_->end(), bytes, bytes + size);
            if (block_->size() >= kBlockSize && !Flush())
                return E_ABORT;
        } catch (const std::exception&) {
            return E_OUTOFMEMORY;
        }
        if (processedSize)
            *processedSize = size;
        return S_OK;
    }

    // Hands the data gathered so far to the writer; false once it failed.
    bool Flush()
    {
        if (!block_ || block_->empty())
            return true;
        return writeBlock_(std::exchange(block_, nullptr));
    }

private:
    // Large enough that the writer's calls are few, small enough that many
    // blocks fit the writer's queue.
    static constexpr std::size_t kBlockSize = 1u << 20;

    ~Zyl7zOutStream() = default;

    volatile LONG references_ = 1;
    WriteBlock writeBlock_;
    std::shared_ptr<std::vector<unsigned char>> block_;
};

namespace {

constexpr wchar_t kContentName[] = L"[Content]";
constexpr wchar_t kCreateFileErrorPrefix[] = L"CreateFileError";
// The attributes that SetFileAttributesW takes; archives made on Linux carry
// Unix mode bits in the high 16 bits.
constexpr DWORD kSettableAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                      FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_TEMPORARY |
                                      FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// A property value, cleared when it goes.
struct PropertyValue {
    PropertyValue() { PropVariantInit(&value); }
    ~PropertyValue() { PropVariantClear(&value); }
    PropertyValue(const PropertyValue&) = delete;
    PropertyValue& operator=(const PropertyValue&) = delete;
    PROPVARIANT value;
};

HRESULT ReadItemPath(sevenzip::IInArchive* handler, sevenzip::UInt32 index, std::wstring& path)
{
    PropertyValue property;
    const HRESULT result = handler->GetProperty(index, sevenzip::kpidPath, &property.value);
    if (FAILED(result))
        return result;
    if (property.value.vt == VT_EMPTY) {
        path = kContentName;
        return S_OK;
    }
    if (property.value.vt != VT_BSTR)
        return E_FAIL;
    path.assign(property.value.bstrVal ? property.value.bstrVal : L"", SysStringLen(property.value.bstrVal));
    if (path.empty())
        path = kContentName;
    return S_OK;
}

HRESULT ReadItemIsDir(sevenzip::IInArchive* handler, sevenzip::UInt32 index, bool& isDir)
{
    PropertyValue property;
    const HRESULT result = handler->GetProperty(index, sevenzip::kpidIsDir, &property.value);
    if (FAILED(result))
        return result;
    if (property.value.vt == VT_EMPTY) {
        isDir = false;
        return S_OK;
    }
    if (property.value.vt != VT_BOOL)
        return E_FAIL;
    isDir = property.value.boolVal != VARIANT_FALSE;
    return S_OK;
}

// With more than one decoding thread the library decodes each block of a
// solid stream into memory before it hands out the first item in it, so no
// file is written while that block decodes; with one thread each item comes
// as soon as it is decoded. The blocks are 64 to 256 MB at the usual
// compression levels (four times the dictionary): an archive that unpacks
// to no more than this holds one or two of them, which threads decode little
// faster, and is read on one thread; a larger one on the library's threads.
constexpr std::uint64_t kOneThreadUnpackedSize = 256u << 20;

// A handler without the setting is left as it is.
void DecodeOnOneThread(sevenzip::IInArchive* handler)
{
    ComPtr<sevenzip::ISetProperties> settings;
    if (handler->QueryInterface(sevenzip::IID_ISetProperties, settings.PutVoid()) != S_OK || !settings)
        return;
    const wchar_t* const names[] = {L"mt"};
    PROPVARIANT values[1];
    PropVariantInit(&values[0]);
    values[0].vt = VT_UI4;
    values[0].ulVal = 1;
    settings->SetProperties(names, values, 1);
}

void LogError(const std::wstring& prefix, const std::wstring& path)
{
    GetInstallLog()->WriteError(prefix + path);
}

} // namespace

Zyl7zUnzipper::Zyl7zUnzipper(const std::wstring& libraryFolder) : Zyl7zArchive(libraryFolder) {}

Zyl7zUnzipper::~Zyl7zUnzipper()
{
    if (handler_)
        handler_->Close();
}

GUID Zyl7zUnzipper::GetArchiveFormat(sevenzip::IInStream* stream)
{
    unsigned char signature[2] = {};
    sevenzip::UInt32 read = 0;
    stream->Seek(0, FILE_BEGIN, nullptr);
    stream->Read(signature, sizeof signature, &read);
    stream->Seek(0, FILE_BEGIN, nullptr);
    if (read == 2 && signature[0] == 'P' && signature[1] == 'K')
        return sevenzip::CLSID_FormatZip;
    if (read == 2 && signature[0] == 'R' && signature[1] == 'a')
        return sevenzip::CLSID_FormatRar;
    return sevenzip::CLSID_Format7z;
}

void Zyl7zUnzipper::Open(const std::wstring& archivePath)
{
    if (handler_) {
        handler_->Close();
        handler_.Reset();
    }
    ComPtr<sevenzip::IInStream> stream(Zyl7zInStream::OpenFile(archivePath));
    if (!stream)
        ThrowInstallException(19, archivePath);
    const GUID format = GetArchiveFormat(stream.Get());
    ComPtr<sevenzip::IInArchive> handler;
    if (CreateObject(format, sevenzip::IID_IInArchive, handler.PutVoid()) != S_OK || !handler)
        ThrowInstallException(18);
    archivePath_ = archivePath;
    // S_FALSE means "not an archive of this format".
    if (handler->Open(stream.Get(), nullptr, nullptr) != S_OK)
        ThrowInstallException(19, archivePath);
    handler_ = std::move(handler);
    if (GetTotalSize() <= kOneThreadUnpackedSize)
        DecodeOnOneThread(handler_.Get());
}

unsigned Zyl7zUnzipper::GetItemCount()
{
    sevenzip::UInt32 count = 0;
    if (!handler_ || FAILED(handler_->GetNumberOfItems(&count)))
        return 0;
    return count;
}

std::wstring Zyl7zUnzipper::GetItemPath(unsigned index)
{
    if (!handler_)
        throw ZylComError(E_UNEXPECTED);
    std::wstring path;
    const HRESULT result = ReadItemPath(handler_.Get(), index, path);
    if (FAILED(result))
        throw ZylComError(result);
    return path;
}

bool Zyl7zUnzipper::IsItemDir(unsigned index)
{
    if (!handler_)
        throw ZylComError(E_UNEXPECTED);
    bool isDir = false;
    const HRESULT result = ReadItemIsDir(handler_.Get(), index, isDir);
    if (FAILED(result))
        throw ZylComError(result);
    return isDir;
}

std::uint64_t Zyl7zUnzipper::GetTotalSize()
{
    std::uint64_t total = 0;
    const unsigned count = GetItemCount();
    for (unsigned i = 0; i < count; ++i) {
        PropertyValue property;
        if (FAILED(handler_->GetProperty(i, sevenzip::kpidSize, &property.value)))
            continue;
        if (property.value.vt == VT_UI8)
            total += property.value.uhVal.QuadPart;
        else if (property.value.vt == VT_UI4)
            total += property.value.ulVal;
    }
    return total;
}

bool Zyl7zUnzipper::ExtractItem(unsigned index, const std::wstring& folder)
{
    const sevenzip::UInt32 indices[] = {index};
    return Extract(indices, 1, folder);
}

bool Zyl7zUnzipper::ExtractAll(const std::wstring& folder, I7zUnZipperProgressCallBack* sink)
{
    if (!IsDirectory(folder) && !CreateDirectoryTree(folder)) {
        SetError(k7zCannotCreateFolder, folder);
        return false;
    }
    sink_ = sink;
    return Extract(nullptr, sevenzip::kAllItems, folder);
}

bool Zyl7zUnzipper::Extract(const sevenzip::UInt32* indices, sevenzip::UInt32 count, const std::wstring& folder)
{
    if (!handler_) {
        SetError(k7zExtractFailed, archivePath_);
        return false;
    }
    try {
        writer_ = std::make_unique<BackgroundFileWriter>(k7zExtractFailed);
    } catch (const std::exception&) {
        // No memory or no thread for the writer.
        LogError(SharedConstants::ExtractFileErrorPrefix, archivePath_);
        SetError(k7zExtractFailed, archivePath_);
        return false;
    }
    targetFolder_ = AddBackslash(folder);
    lastFolderMade_.clear();
    // The object lives on its owner's stack: this reference keeps the
    // library's releases from ever bringing the count to zero.
    AddRef();
    const HRESULT result = handler_->Extract(indices, count, 0, this);
    Release();
    const bool closed = CloseItemStream(nullptr);
    writer_->Finish();
    writer_.reset();
    targetFolder_.clear();
    if ((result != S_OK || !closed) && errorCode_ == k7zNoError) {
        LogError(SharedConstants::ExtractFileErrorPrefix, archivePath_);
        SetError(k7zExtractFailed, archivePath_);
    }
    return errorCode_ == k7zNoError;
}

void Zyl7zUnzipper::SetError(int code, const std::wstring& path)
{
    std::lock_guard<std::mutex> lock(errorLock_);
    if (errorCode_ != k7zNoError)
        return;
    errorCode_ = code;
    errorPath_ = path;
}

int Zyl7zUnzipper::FailWrite()
{
    LogError(SharedConstants::ExtractFileErrorPrefix, archivePath_);
    SetError(k7zExtractFailed, archivePath_);
    return k7zExtractFailed;
}

HRESULT STDMETHODCALLTYPE Zyl7zUnzipper::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == sevenzip::IID_IProgress || iid == sevenzip::IID_IArchiveExtractCallback) {
        *object = static_cast<sevenzip::IArchiveExtractCallback*>(this);
        AddRef();
        return S_OK;
    }
    // The password interface included: encrypted archives are not extracted.
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE Zyl7zUnzipper::AddRef()
{
    return static_cast<ULONG>(InterlockedIncrement(&references_));
}

ULONG STDMETHODCALLTYPE Zyl7zUnzipper::Release()
{
    return static_cast<ULONG>(InterlockedDecrement(&references_));
}

// Nothing thrown by a sink may cross the library's frames.
HRESULT STDMETHODCALLTYPE Zyl7zUnzipper::SetTotal(sevenzip::UInt64 total)
{
    try {
        if (sink_)
            sink_->OnProgress(archivePath_, true, total);
        return S_OK;
    } catch (...) {
        return E_ABORT;
    }
}

HRESULT STDMETHODCALLTYPE Zyl7zUnzipper::SetCompleted(const sevenzip::UInt64* completeValue)
{
    try {
        if (sink_ && completeValue)
            sink_->OnProgress(archivePath_, false, *completeValue);
        return S_OK;
    } catch (...) {
        return E_ABORT;
    }
}

HRESULT STDMETHODCALLTYPE Zyl7zUnzipper::GetStream(sevenzip::UInt32 index, sevenzip::ISequentialOutStream** outStream,
                                                   sevenzip::Int32 askExtractMode)
{
    if (!outStream)
        return E_POINTER;
    *outStream = nullptr;
    try {
        // A file call that failed for an item before ends the extraction here.
        if (!CloseItemStream(nullptr) || writer_->Failed())
            return E_ABORT;
        itemDiskPath_.clear();
        itemIsDir_ = false;
        itemAttributesDefined_ = false;
        itemWriteTimeDefined_ = false;
        if (askExtractMode != sevenzip::kAskExtract)
            return S_OK;
        return OpenItemStream(index, outStream);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT Zyl7zUnzipper::OpenItemStream(sevenzip::UInt32 index, sevenzip::ISequentialOutStream** outStream)
{
    std::wstring path;
    HRESULT result = ReadItemPath(handler_.Get(), index, path);
    if (FAILED(result))
        return result;
    {
        PropertyValue property;
        result = handler_->GetProperty(index, sevenzip::kpidAttrib, &property.value);
        if (FAILED(result))
            return result;
        if (property.value.vt == VT_UI4) {
            itemAttributesDefined_ = true;
            itemAttributes_ = property.value.ulVal;
        } else if (property.value.vt != VT_EMPTY) {
            return E_FAIL;
        }
    }
    result = ReadItemIsDir(handler_.Get(), index, itemIsDir_);
    if (FAILED(result))
        return result;
    {
        PropertyValue property;
        result = handler_->GetProperty(index, sevenzip::kpidMTime, &property.value);
        if (FAILED(result))
            return result;
        if (property.value.vt == VT_FILETIME) {
            itemWriteTimeDefined_ = true;
            itemWriteTime_ = property.value.filetime;
        } else if (property.value.vt != VT_EMPTY) {
            return E_FAIL;
        }
    }

    if (!IsSafeArchiveItemPath(path)) {
        // The items before it are made first, as their failures come first.
        writer_->Finish();
        LogError(SharedConstants::ExtractFileErrorPrefix, path);
        SetError(k7zExtractFailed, path);
        return E_ABORT;
    }
    const size_t lastSeparator = path.find_last_of(L"\\/");
    const std::wstring folder =
        lastSeparator == std::wstring::npos ? std::wstring() : targetFolder_ + path.substr(0, lastSeparator);
    itemDiskPath_ = targetFolder_ + path;
    const std::wstring diskPath = itemDiskPath_;
    if (!itemIsDir_ && keepExistingFiles_ && FileExists(diskPath)) {
        // No stream: the library skips the item's data.
        itemDiskPath_.clear();
        return S_OK;
    }

    // The file calls of the item run on the writer, in the items' order.
    if (itemIsDir_) {
        return writer_->Queue([this, folder, diskPath] {
            if (!MakeItemFolder(folder))
                return static_cast<int>(k7zCannotCreateFolder);
            if (!IsDirectory(diskPath) && !CreateDirectoryTree(diskPath)) {
                LogError(SharedConstants::CreateDirErrorPrefix, diskPath);
                SetError(k7zCannotCreateFolder, diskPath);
                return static_cast<int>(k7zCannotCreateFolder);
            }
            return 0;
        }) ? S_OK : E_ABORT;
    }

    auto file = std::make_shared<Zyl7zItemFile>();
    const bool queued = writer_->Queue([this, folder, diskPath, file] {
        if (!MakeItemFolder(folder))
            return static_cast<int>(k7zCannotCreateFolder);
        // A new file is the common case, and costs one call.
        file->handle.Reset(CreateFileW(diskPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file->handle)
            return 0;
        // An existing file is not written over but replaced.
        if (FileExists(diskPath)) {
            const DWORD attributes = GetFileAttributesW(diskPath.c_str());
            SetFileAttributesW(diskPath.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
            if (!DeleteFileW(diskPath.c_str()) && !MoveFileAside(diskPath))
                LogError(SharedConstants::DeleteFileErrorPrefix, diskPath);
        }
        file->handle.Reset(CreateFileW(diskPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file->handle) {
            LogError(kCreateFileErrorPrefix, diskPath);
            SetError(k7zCannotCreateFile, diskPath);
            return static_cast<int>(k7zCannotCreateFile);
        }
        return 0;
    });
    if (!queued)
        return E_ABORT;
    auto* stream = new (std::nothrow) Zyl7zOutStream([this, file](std::shared_ptr<std::vector<unsigned char>> block) {
        const std::size_t bytes = block->size();
        return writer_->Queue(
            [this, file, block = std::move(block)] {
                return WriteAllBytes(file->handle.Get(), block->data(), block->size()) ? 0 : FailWrite();
            },
            bytes);
    });
    if (!stream)
        return E_OUTOFMEMORY;
    outStream_.Reset(stream);
    itemFile_ = std::move(file);
    stream->AddRef();
    *outStream = stream;
    return S_OK;
}

bool Zyl7zUnzipper::MakeItemFolder(const std::wstring& folder)
{
    // The items of one folder mostly follow each other: it is made once.
    if (folder.empty() || folder == lastFolderMade_ || IsDirectory(folder) || CreateDirectoryTree(folder)) {
        lastFolderMade_ = folder;
        return true;
    }
    SetError(k7zCannotCreateFolder, folder);
    return false;
}

bool Zyl7zUnzipper::CloseItemStream(const DWORD* attributes)
{
    if (!outStream_)
        return true;
    const ComPtr<Zyl7zOutStream> stream = std::move(outStream_);
    const std::shared_ptr<Zyl7zItemFile> file = std::move(itemFile_);
    FILE_BASIC_INFO stamp = {};
    if (itemWriteTimeDefined_) {
        stamp.LastWriteTime.LowPart = itemWriteTime_.dwLowDateTime;
        stamp.LastWriteTime.HighPart = static_cast<LONG>(itemWriteTime_.dwHighDateTime);
    }
    if (attributes)
        stamp.FileAttributes = *attributes;
    try {
        const bool flushed = stream->Flush();
        return writer_->Queue([this, file, stamp] {
            // One call for the write time and the attributes; zeros leave a value as it is.
            if (stamp.LastWriteTime.QuadPart || stamp.FileAttributes) {
                FILE_BASIC_INFO info = stamp;
                SetFileInformationByHandle(file->handle.Get(), FileBasicInfo, &info, sizeof info);
            }
            return CloseHandle(file->handle.Release()) ? 0 : FailWrite();
        }) && flushed;
    } catch (const std::exception&) {
        return false;
    }
}

HRESULT STDMETHODCALLTYPE Zyl7zUnzipper::PrepareOperation(sevenzip::Int32 askExtractMode)
{
    extractMode_ = askExtractMode == sevenzip::kAskExtract;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Zyl7zUnzipper::SetOperationResult(sevenzip::Int32 opRes)
{
    try {
        const bool wroteFile = static_cast<bool>(outStream_);
        if (!extractMode_ || itemDiskPath_.empty())
            return CloseItemStream(nullptr) ? S_OK : E_ABORT;
        const std::wstring diskPath = itemDiskPath_;
        if (opRes != sevenzip::kOperationOk) {
            CloseItemStream(nullptr);
            // A file that failed its check must not pass for the item.
            if (wroteFile) {
                writer_->Queue([diskPath] {
                    DeleteFileW(diskPath.c_str());
                    return 0;
                });
            }
            writer_->Finish();
            LogError(SharedConstants::ExtractFileErrorPrefix, diskPath);
            SetError(k7zExtractFailed, diskPath);
            return E_ABORT;
        }
        const DWORD settable = itemAttributes_ & kSettableAttributes;
        const DWORD attributes = settable ? settable : FILE_ATTRIBUTE_NORMAL;
        bool closed = true;
        if (wroteFile) {
            // A file takes its attributes with its write time, before it is closed.
            closed = CloseItemStream(itemAttributesDefined_ ? &attributes : nullptr);
        } else if (itemAttributesDefined_) {
            writer_->Queue([diskPath, attributes] {
                SetFileAttributesW(diskPath.c_str(), attributes);
                return 0;
            });
        }
        return closed && !writer_->Failed() ? S_OK : E_ABORT;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}
