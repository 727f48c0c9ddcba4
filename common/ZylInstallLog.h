#pragma once
// The daily diagnostic log: one text file per program and UTC day in the
// user's temporary folder, appended to by every run of that day, and a copy
// of every line on the debugger output.
//
// Lines read "09:05:03:007<i> text" (local time with milliseconds, a level
// tag, the text) and are stored in code page 936 without a byte-order mark.
// A line is written whole under a lock, so a background call may log beside
// the UI thread; opening and replacing the file are for one thread at a
// time. No writer throws or reports an error.
#include <fstream>
#include <memory>
#include <ostream>
#include <string>

// The log file. Text is converted to code page 936 on the way out.
class CLog : public std::wofstream {
public:
    CLog() = default;
    ~CLog() override;
    CLog(const CLog&) = delete;
    CLog& operator=(const CLog&) = delete;

    // Closes an open file, then opens the file for appending (created when
    // missing, shared with other processes) and writes the header line with
    // the local date. A file that cannot be opened leaves the stream failed.
    void Open(const std::wstring& fileName);
    const std::wstring& FileName() const { return fileName; }

    // The local time part of a line: hours, minutes, seconds, milliseconds.
    void WriteTime();
    // The time and the level tag; the caller writes the text and the line end.
    std::wostream& BeginInfo();
    std::wostream& BeginWarning();
    std::wostream& BeginError();

private:
    std::wstring fileName;
};

class ZylInstallLog {
public:
    // Opens the installer's daily file "<temp>Install<UTC date>.log" unless
    // a file is held already, so one run opens one file.
    void Open();
    // The same for the uninstaller's daily file "<temp>Uninstall<UTC date>.log".
    void OpenUninstallLog();
    // Replaces the held file (the previous one is released).
    void SetStream(std::shared_ptr<CLog> stream);

    // A ready text: written to the file while enabled, copied to the
    // debugger in every case. WriteError appends "+Code:" and the thread's
    // last error code, read before anything else.
    void WriteInfo(const std::wstring& text);
    void WriteWarning(const std::wstring& text);
    void WriteError(const std::wstring& text);

    // Printf-style writers (the runtime's wide printf: "%s" and "%ls" take a
    // wide string). While disabled they drop the line entirely; otherwise
    // the text is cut after 8191 characters and passed to the text writers.
    // Error takes the last error code as it was on entry.
    void Info(const wchar_t* format, ...);
    void Warning(const wchar_t* format, ...);
    void Error(const wchar_t* format, ...);
    // Formats like the writers above and sends only the debugger copy,
    // whether enabled or not.
    void Debug(const wchar_t* format, ...);

    // Sends "---ZylInstall---:" + text + newline to the debugger output.
    static void WriteDebug(const std::wstring& text);

private:
    void OpenNamed(const wchar_t* program);
    void WriteLine(const wchar_t* tag, const std::wstring& text);
    void WriteErrorWithCode(const std::wstring& text, unsigned long code);

    std::shared_ptr<CLog> file;

public:
    // The log switch. Whoever sets it to true calls Open at once, so it is
    // never true while no file is held.
    bool enabled = false;
};

// The process's log object, created switched off and without a file on the
// first call; never null.
std::shared_ptr<ZylInstallLog> GetInstallLog();
// Replaces the process's log object; only GetInstallLog calls it.
void SetInstallLog(std::shared_ptr<ZylInstallLog> log);

// An unsigned 32-bit number as decimal text.
std::wstring ULongToWString(unsigned long value);
