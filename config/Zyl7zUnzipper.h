#pragma once
// Opens a 7z (or zip) archive with the 7-Zip library, lists it and extracts
// it through the library's extraction callback.
//
// The constructor and Open throw ZylInstallException; the item queries throw
// ZylComError. Extraction failures do not throw: ExtractAll and ExtractItem
// return false and GetErrorCode / GetErrorMessage tell the first one. An
// object is used by one thread at a time; during Extract the library may
// call the progress sink from its own threads, and the files are made on a
// thread of their own while the library decompresses (BackgroundFileWriter).
#include "common/Handles.h"
#include "config/SevenZipInterfaces.h"
#include "config/Zyl7zArchive.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

// Receives the extraction's progress: (archive path, true, total bytes to
// unpack) and (archive path, false, bytes done).
class I7zUnZipperProgressCallBack {
public:
    virtual void OnProgress(const std::wstring& archiveName, bool isTotal, std::uint64_t value) = 0;

protected:
    ~I7zUnZipperProgressCallBack() = default;
};

// Error codes of an extraction; the message is the path that failed.
enum Zyl7zError : int {
    k7zNoError = -1,
    // A folder cannot be created.
    k7zCannotCreateFolder = 14,
    // An item could not be extracted whole (CRC, data or password error, an
    // item path that leaves the target folder, a failed Extract call).
    k7zExtractFailed = 43,
    // An output file cannot be created.
    k7zCannotCreateFile = 54,
};

class BackgroundFileWriter;
class Zyl7zOutStream;
struct Zyl7zItemFile;

class Zyl7zUnzipper : public Zyl7zArchive, public sevenzip::IArchiveExtractCallback {
public:
    // Loads the library from the folder (ZylInstallException 16 or 17).
    explicit Zyl7zUnzipper(const std::wstring& libraryFolder);
    ~Zyl7zUnzipper() override;

    // Opens the archive: 18 when the library has no handler for its format,
    // 19 (with the path) when the file or the handler cannot open it.
    void Open(const std::wstring& archivePath);

    unsigned GetItemCount();
    // The item's path; "[Content]" for an item without one.
    std::wstring GetItemPath(unsigned index);
    bool IsItemDir(unsigned index);
    // The sum of the items' sizes.
    std::uint64_t GetTotalSize();

    // Leaves a file that exists already as it is instead of replacing it.
    void KeepExistingFiles(bool keep) { keepExistingFiles_ = keep; }

    // Extracts one item below the folder, which must exist. False when it failed.
    bool ExtractItem(unsigned index, const std::wstring& folder);
    // Extracts every item below the folder, creating it. False when this or
    // any earlier extraction of this object failed.
    bool ExtractAll(const std::wstring& folder, I7zUnZipperProgressCallBack* sink);

    int GetErrorCode() const { return errorCode_; }
    std::wstring GetErrorMessage() const { return errorPath_; }

    // The format class that the stream's first two bytes select: "PK" zip,
    // "Ra" rar, anything else 7z. The stream is left at its start.
    static GUID GetArchiveFormat(sevenzip::IInStream* stream);

    // The extraction callback, called by the library only.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE SetTotal(sevenzip::UInt64 total) override;
    HRESULT STDMETHODCALLTYPE SetCompleted(const sevenzip::UInt64* completeValue) override;
    HRESULT STDMETHODCALLTYPE GetStream(sevenzip::UInt32 index, sevenzip::ISequentialOutStream** outStream,
                                        sevenzip::Int32 askExtractMode) override;
    HRESULT STDMETHODCALLTYPE PrepareOperation(sevenzip::Int32 askExtractMode) override;
    HRESULT STDMETHODCALLTYPE SetOperationResult(sevenzip::Int32 opRes) override;

private:
    bool Extract(const sevenzip::UInt32* indices, sevenzip::UInt32 count, const std::wstring& folder);
    HRESULT OpenItemStream(sevenzip::UInt32 index, sevenzip::ISequentialOutStream** outStream);
    // Hands the current item's last data and its closing, with its write
    // time and the attributes when given, to the writer; false once the
    // writer has failed.
    bool CloseItemStream(const DWORD* attributes);
    // Creates the folder an item lies in (none for an empty one); sets
    // error 14 when it cannot be created. Called by the writer's jobs.
    bool MakeItemFolder(const std::wstring& folder);
    // Keeps the first failure of the object's life; the writer's jobs call
    // it too.
    void SetError(int code, const std::wstring& path);
    // The failure of a write or close of an extracted file, as the library
    // reports a failing stream: error 43 with the archive path.
    int FailWrite();

    std::wstring archivePath_;
    ComPtr<sevenzip::IInArchive> handler_;
    volatile LONG references_ = 0;
    I7zUnZipperProgressCallBack* sink_ = nullptr;
    std::wstring targetFolder_;
    bool extractMode_ = false;
    bool keepExistingFiles_ = false;

    // The item being extracted.
    std::wstring itemDiskPath_;
    bool itemIsDir_ = false;
    bool itemAttributesDefined_ = false;
    DWORD itemAttributes_ = 0;
    bool itemWriteTimeDefined_ = false;
    FILETIME itemWriteTime_ = {};
    ComPtr<Zyl7zOutStream> outStream_;
    std::shared_ptr<Zyl7zItemFile> itemFile_;
    // Makes the files during an extraction (see BackgroundFileWriter).
    std::unique_ptr<BackgroundFileWriter> writer_;
    // The folder that the writer made or found last.
    std::wstring lastFolderMade_;

    std::mutex errorLock_;
    int errorCode_ = k7zNoError;
    std::wstring errorPath_;
};
