#include "common/ZylInstallLog.h"

#include "common/TimeHelpers.h"

#include <windows.h>

#include <cstdarg>
#include <cwchar>
#include <iomanip>
#include <locale>
#include <mutex>

namespace {

const wchar_t kInfoTag[] = L"<i> ";
const wchar_t kWarningTag[] = L"<!> ";
const wchar_t kErrorTag[] = L"<x> ";
const wchar_t kDebugPrefix[] = L"---ZylInstall---:";
const wchar_t kErrorCodeSeparator[] = L"+Code:";

// Room for the longest formatted text and its terminating NUL.
constexpr size_t kFormatBufferLength = 8192;

const UINT kLogCodePage = 936;

// Wide to code page 936 on output. The C++ library here knows only the "C"
// locale, so the Chinese (PRC) conversion comes from the system instead.
class Cp936Codecvt : public std::codecvt<wchar_t, char, std::mbstate_t> {
protected:
    // Converts one character at a time and moves both `fromNext` and `toNext` after each, so at
    // any return they mark exactly what was consumed and produced, and the stream can resume
    // there.
    result do_out(state_type&, const intern_type* from, const intern_type* fromEnd,
                  const intern_type*& fromNext, extern_type* to, extern_type* toEnd,
                  extern_type*& toNext) const override
    {
        fromNext = from;
        toNext = to;
        while (fromNext < fromEnd) {
            // A surrogate pair is converted as one character; a high half at
            // the end of the input waits for the rest.
            int units = 1;
            if (IS_HIGH_SURROGATE(*fromNext)) {
                // `partial` when the lone half is all there is, as nothing was consumed; `ok` when
                // earlier characters were converted and the stream should take those first.
                if (fromEnd - fromNext < 2)
                    return fromNext == from ? partial : ok;
                if (IS_LOW_SURROGATE(fromNext[1]))
                    units = 2;
            }
            char bytes[8];
            int count = WideCharToMultiByte(kLogCodePage, 0, fromNext, units, bytes, sizeof bytes,
                                            nullptr, nullptr);
            // A character the system cannot convert becomes "?", so that it costs one character
            // and does not put the stream into a failed state.
            if (count <= 0) {
                bytes[0] = '?';
                count = 1;
            }
            // Room is checked before any byte is copied, so a two-byte character is never split
            // between two output buffers.
            if (toEnd - toNext < count)
                return partial;
            for (int i = 0; i < count; ++i)
                *toNext++ = bytes[i];
            fromNext += units;
        }
        return ok;
    }

    // The encoding has no shift state, so there is nothing to write at the end of the output.
    result do_unshift(state_type&, extern_type* to, extern_type*, extern_type*& toNext) const override
    {
        toNext = to;
        return noconv;
    }

    result do_in(state_type&, const extern_type* from, const extern_type*, const extern_type*& fromNext,
                 intern_type* to, intern_type*, intern_type*& toNext) const override
    {
        // The log is never read back.
        fromNext = from;
        toNext = to;
        return error;
    }

    // 0 tells the stream that the number of bytes per character varies: one or two here.
    int do_encoding() const noexcept override { return 0; }
    // Must be false, or the stream could skip do_out and copy characters unconverted.
    bool do_always_noconv() const noexcept override { return false; }
    int do_max_length() const noexcept override { return 2; }
};

std::wstring FormatText(const wchar_t* format, va_list args)
{
    // The zeroed buffer and the limit of one less than its size keep a NUL at the end: _vsnwprintf
    // writes none when it cuts the text. A null format gives an empty text.
    wchar_t buffer[kFormatBufferLength] = {};
    if (format)
        _vsnwprintf(buffer, kFormatBufferLength - 1, format, args);
    return buffer;
}

std::shared_ptr<ZylInstallLog> g_installLog;

} // namespace

CLog::~CLog()
{
    close();
    fileName.clear();
}

void CLog::Open(const std::wstring& name)
{
    if (is_open())
        close();
    fileName = name;
    std::wofstream::open(fileName.c_str(), std::ios_base::out | std::ios_base::app);
    // Set before the first write, so the header line is converted too. The locale owns the facet
    // and deletes it.
    imbue(std::locale(std::locale::classic(), new Cp936Codecvt));
    // The fill character lasts for the life of the stream while setw holds for one field, so
    // setw(2) prints 9 as "09" from here on.
    fill(L'0');

    SYSTEMTIME now;
    GetLocalTime(&now);
    *this << L'[' << std::setw(4) << now.wYear << L'-' << std::setw(2) << now.wMonth << L'-'
          << std::setw(2) << now.wDay << L']' << std::endl;
}

void CLog::WriteTime()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    *this << std::setw(2) << now.wHour << L':' << std::setw(2) << now.wMinute << L':'
          << std::setw(2) << now.wSecond << L':' << std::setw(3) << now.wMilliseconds;
}

std::wostream& CLog::BeginInfo()
{
    WriteTime();
    return *this << kInfoTag;
}

std::wostream& CLog::BeginWarning()
{
    WriteTime();
    return *this << kWarningTag;
}

std::wostream& CLog::BeginError()
{
    WriteTime();
    return *this << kErrorTag;
}

void ZylInstallLog::Open()
{
    OpenNamed(L"Install");
}

void ZylInstallLog::OpenUninstallLog()
{
    OpenNamed(L"Uninstall");
}

void ZylInstallLog::OpenNamed(const wchar_t* program)
{
    if (file)
        return;
    // The stream is held before it is opened, so after a failed open the check above still stops a
    // second attempt.
    SetStream(std::make_shared<CLog>());
    wchar_t temp[MAX_PATH + 1] = {};
    // The returned length leaves out the NUL, so MAX_PATH is the longest that fits; a larger value
    // is the size the call would need. With length 0 the name has no folder and is relative to the
    // current directory.
    DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    if (length > MAX_PATH)
        length = 0;
    // The name is fixed here: a run past midnight UTC keeps its file.
    file->Open(std::wstring(temp, length) + program + GetUtcDate() + L".log");
}

void ZylInstallLog::SetStream(std::shared_ptr<CLog> stream)
{
    file = std::move(stream);
}

void ZylInstallLog::WriteLine(const wchar_t* tag, const std::wstring& text)
{
    if (!file)
        return;
    // Calls made in the background may log beside the UI thread.
    static std::mutex lineLock;
    std::lock_guard<std::mutex> held(lineLock);
    file->clear();
    file->WriteTime();
    *file << tag << text << L'\n';
    file->flush();
}

void ZylInstallLog::WriteInfo(const std::wstring& text)
{
    if (enabled)
        WriteLine(kInfoTag, text);
    WriteDebug(text);
}

void ZylInstallLog::WriteWarning(const std::wstring& text)
{
    if (enabled)
        WriteLine(kWarningTag, text);
    WriteDebug(text);
}

void ZylInstallLog::WriteError(const std::wstring& text)
{
    WriteErrorWithCode(text, GetLastError());
}

void ZylInstallLog::WriteErrorWithCode(const std::wstring& text, unsigned long code)
{
    // With last error 5, "cannot open" becomes "cannot open+Code:5".
    const std::wstring line = text + kErrorCodeSeparator + ULongToWString(code);
    if (enabled)
        WriteLine(kErrorTag, line);
    WriteDebug(line);
}

void ZylInstallLog::Info(const wchar_t* format, ...)
{
    if (!enabled)
        return;
    va_list args;
    va_start(args, format);
    const std::wstring text = FormatText(format, args);
    va_end(args);
    WriteInfo(text);
}

void ZylInstallLog::Warning(const wchar_t* format, ...)
{
    if (!enabled)
        return;
    va_list args;
    va_start(args, format);
    const std::wstring text = FormatText(format, args);
    va_end(args);
    WriteWarning(text);
}

void ZylInstallLog::Error(const wchar_t* format, ...)
{
    // Formatting may change the thread's last error; the caller's is wanted.
    const DWORD code = GetLastError();
    if (!enabled)
        return;
    va_list args;
    va_start(args, format);
    const std::wstring text = FormatText(format, args);
    va_end(args);
    WriteErrorWithCode(text, code);
}

// Does not look at `enabled`, so the arguments are formatted on every call.
void ZylInstallLog::Debug(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::wstring text = FormatText(format, args);
    va_end(args);
    WriteDebug(text);
}

void ZylInstallLog::WriteDebug(const std::wstring& text)
{
    OutputDebugStringW((kDebugPrefix + text + L"\n").c_str());
}

std::shared_ptr<ZylInstallLog> GetInstallLog()
{
    if (!g_installLog)
        SetInstallLog(std::make_shared<ZylInstallLog>());
    return g_installLog;
}

void SetInstallLog(std::shared_ptr<ZylInstallLog> log)
{
    g_installLog = std::move(log);
}

std::wstring ULongToWString(unsigned long value)
{
    return std::to_wstring(value);
}
