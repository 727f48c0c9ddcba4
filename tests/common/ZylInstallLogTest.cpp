#include "common/ZylInstallLog.h"

#include "common/Handles.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Files are compared as bytes, so the line end must be these two characters and not a bare line
// feed.
const char kCrLf[] = "\r\n";
// "中文" in code page 936.
const wchar_t kChineseText[] = L"\u4E2D\u6587";
// Two bytes per character, spelled out so that the expected value does not depend on how the
// compiler encodes this source.
const char kChineseBytes[] = "\xD6\xD0\xCE\xC4";

// Pads with zeros to a fixed width, as in "2024-03-07", which with its end takes 11 of the 16
// bytes.
std::string DateText(const SYSTEMTIME& time)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u", time.wYear, time.wMonth, time.wDay);
    return text;
}

// Uses the local date, unlike DailyFileName, which takes the UTC one.
std::string LocalHeader()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    return "[" + DateText(now) + "]";
}

// Returns the text between line ends, without the ends themselves: "[d]\r\nx\r\n" gives "[d]" and
// "x". Text after the last line end is reported as a failure and is not in the result. Empty input
// gives no lines and passes, so callers must check the count before they index.
std::vector<std::string> SplitLines(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find(kCrLf, start)) != std::string::npos; start = end + 2)
        lines.push_back(bytes.substr(start, end - start));
    EXPECT_EQ(start, bytes.size()) << "text after the last line end";
    return lines;
}

// Milliseconds of the day of a line that begins "hh:mm:ss:mmm"; -1 when the
// line does not begin so.
long TimeOfLine(const std::string& line)
{
    // The stamp is 12 characters long; a shorter line would be indexed past its end in the loop
    // below.
    if (line.size() < 12)
        return -1;
    // Colons belong at 2, 5 and 8, digits everywhere else. A missing zero shifts a colon and so
    // gives -1, as with "9:05:03:007". The size of the numbers is not checked.
    for (int i = 0; i < 12; ++i) {
        bool separator = i == 2 || i == 5 || i == 8;
        if (separator ? line[i] != ':' : (line[i] < '0' || line[i] > '9'))
            return -1;
    }
    auto number = [&](int at, int digits) { return std::stol(line.substr(at, digits)); };
    // "01:02:03:004" gives ((1 * 60 + 2) * 60 + 3) * 1000 + 4 = 3723004.
    return ((number(0, 2) * 60 + number(3, 2)) * 60 + number(6, 2)) * 1000 + number(9, 3);
}

// Same scale as TimeOfLine, so that a stamp can be compared with the clock read before and after
// the write.
long LocalTimeOfDay()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    return ((now.wHour * 60L + now.wMinute) * 60 + now.wSecond) * 1000 + now.wMilliseconds;
}

// A log switched on and writing to a file of the test's own.
struct OpenLog {
    // The stream is opened before the log gets it, and the switch comes last because a log does
    // not write to its file while it is off.
    explicit OpenLog(const std::wstring& path) : file(std::make_shared<CLog>())
    {
        file->Open(path);
        log.SetStream(file);
        log.enabled = true;
    }
    // Kept by the test as well, so that it can ask the stream itself whether opening failed.
    std::shared_ptr<CLog> file;
    ZylInstallLog log;
};

// Points the temporary folder of this process at another folder while it
// lives.
class TempFolderOverride {
public:
    // Windows looks at TMP before TEMP when it is asked for the temporary folder, so both are
    // replaced. The environment belongs to the whole process: another thread that asks for the
    // folder meanwhile gets this one too.
    explicit TempFolderOverride(const std::wstring& folder)
    {
        for (const wchar_t* name : {L"TMP", L"TEMP"}) {
            wchar_t value[MAX_PATH * 2];
            DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH * 2);
            // A length of 0 is taken as "not set". The length leaves out the closing zero, so it
            // is the size of the text.
            saved.push_back({name, length ? std::wstring(value, length) : std::wstring(), length != 0});
            SetEnvironmentVariableW(name, folder.c_str());
        }
    }
    ~TempFolderOverride()
    {
        // A null value removes the variable. Setting an empty text instead would not bring back
        // the state of a variable that was not there.
        for (const auto& entry : saved)
            SetEnvironmentVariableW(entry.name, entry.existed ? entry.value.c_str() : nullptr);
    }

private:
    struct Saved {
        // Points to a string literal, so it stays valid until the destructor uses it.
        const wchar_t* name;
        std::wstring value;
        bool existed;
    };
    std::vector<Saved> saved;
};

// The date is the UTC one, so it can differ from the header inside the file: at 02:00 on the 5th
// in a zone eight hours ahead of UTC, the name carries the 4th. Copying the date character by
// character into wide text works because it holds just digits and hyphens.
std::wstring DailyFileName(const std::wstring& program)
{
    SYSTEMTIME now;
    GetSystemTime(&now);
    std::string date = DateText(now);
    return program + std::wstring(date.begin(), date.end()) + L".log";
}

TEST(ZylInstallLog, FormattedLineHasLocalTimeTagAndCodePage936Text)
{
    testsupport::ScratchDir dir;
    const std::wstring path = dir / L"line.log";
    long before, after;
    {
        OpenLog open(path);
        // Read after the file is open and directly before the write, to keep the range for the
        // stamp narrow.
        before = LocalTimeOfDay();
        // "%s" takes a wide string here, as the callers write it.
        open.log.Info(L"%s=%ls %d%%", kChineseText, L"x", 42);
        after = LocalTimeOfDay();
    }
    const std::string bytes = testsupport::ReadBytes(path);
    // A byte-order mark would put another byte in front of the bracket.
    ASSERT_EQ(bytes.substr(0, 1), "[") << "no byte-order mark before the header";
    const auto lines = SplitLines(bytes);
    // The header and one entry. It has to be an assertion that stops the test, since the lines are
    // indexed below.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], LocalHeader());
    const long time = TimeOfLine(lines[1]);
    // The bounds are inclusive because all three times can fall in the same millisecond.
    EXPECT_GE(time, before);
    EXPECT_LE(time, after);
    // The tag follows the 12-character stamp without a space. The doubled percent sign of the
    // format comes out as one.
    EXPECT_EQ(lines[1].substr(12), std::string("<i> ") + kChineseBytes + "=x 42%");
}

TEST(ZylInstallLog, TimeFieldsAreZeroPadded)
{
    testsupport::ScratchDir dir;
    const std::wstring path = dir / L"padding.log";
    {
        OpenLog open(path);
        // Several lines raise the chance of meeting a field with fewer digits than its width.
        for (int i = 0; i < 30; ++i)
            open.log.WriteInfo(L"t");
    }
    const auto lines = SplitLines(testsupport::ReadBytes(path));
    // The header and 30 entries.
    ASSERT_EQ(lines.size(), 31u);
    // Starts at 1 because the header carries a date and no time.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        EXPECT_NE(TimeOfLine(lines[i]), -1) << lines[i];
        EXPECT_EQ(lines[i].substr(12), "<i> t");
    }
}

struct LevelCase {
    const char* name;
    std::function<void(ZylInstallLog&)> write;
    // What must follow the 12-character time stamp.
    std::string expected;
};

TEST(ZylInstallLog, LevelTagsAndErrorCodeSuffix)
{
    const std::vector<LevelCase> cases = {
        {"WriteInfo", [](ZylInstallLog& l) { l.WriteInfo(L"ready"); }, "<i> ready"},
        {"WriteWarning", [](ZylInstallLog& l) { l.WriteWarning(L"careful"); }, "<!> careful"},
        {"WriteError",
         [](ZylInstallLog& l) {
             // Set directly before the write, as the suffix shows the thread's last error and
             // another call in between could change it.
             SetLastError(5);
             l.WriteError(L"CreateFile failure");
         },
         "<x> CreateFile failure+Code:5"},
        {"Info", [](ZylInstallLog& l) { l.Info(L"copy %ls to %s", L"a", L"b"); }, "<i> copy a to b"},
        {"Warning", [](ZylInstallLog& l) { l.Warning(L"%d files", 3); }, "<!> 3 files"},
        {"Error",
         [](ZylInstallLog& l) {
             SetLastError(2);
             l.Error(L"open %s", L"C:\\x.txt");
         },
         "<x> open C:\\x.txt+Code:2"},
        {"Error code is unsigned",
         [](ZylInstallLog& l) {
             // All bits set tells the two readings apart: unsigned gives 4294967295, signed would
             // give -1.
             SetLastError(0xFFFFFFFFu);
             l.Error(L"odd");
         },
         "<x> odd+Code:4294967295"},
        {"Error without a code",
         [](ZylInstallLog& l) {
             // The suffix is written even when there is no error to report.
             SetLastError(0);
             l.WriteError(L"none");
         },
         "<x> none+Code:0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so that its file holds one header and one entry.
        testsupport::ScratchDir dir;
        const std::wstring path = dir / L"level.log";
        {
            OpenLog open(path);
            c.write(open.log);
        }
        const auto lines = SplitLines(testsupport::ReadBytes(path));
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_NE(TimeOfLine(lines[1]), -1);
        EXPECT_EQ(lines[1].substr(12), c.expected);
    }
}

TEST(ZylInstallLog, FormattedTextIsCutAfter8191Characters)
{
    testsupport::ScratchDir dir;
    const std::wstring path = dir / L"long.log";
    {
        OpenLog open(path);
        // Both sides of the limit: 9000 characters are cut to 8191, while exactly 8191 come
        // through whole.
        open.log.Info(L"%ls", std::wstring(9000, L'a').c_str());
        open.log.Info(L"%ls", std::wstring(8191, L'b').c_str());
    }
    const auto lines = SplitLines(testsupport::ReadBytes(path));
    // The cut line still has its line end; without it the next entry would run on and the count
    // would be 2.
    ASSERT_EQ(lines.size(), 3u);
    // The limit is on the formatted text alone, as the tag comes on top of the 8191 characters.
    EXPECT_EQ(lines[1].substr(12), "<i> " + std::string(8191, 'a'));
    EXPECT_EQ(lines[2].substr(12), "<i> " + std::string(8191, 'b'));
}

TEST(ZylInstallLog, LinesOfTwoThreadsStayWhole)
{
    testsupport::ScratchDir dir;
    const std::wstring path = dir / L"threads.log";
    constexpr int kLines = 400;
    {
        OpenLog open(path);
        auto write = [&open](wchar_t letter) {
            for (int i = 0; i < kLines; ++i)
                open.log.Info(L"%ls", std::wstring(300, letter).c_str());
        };
        std::thread background(write, L'b');
        write(L'u');
        background.join();
    }
    const auto lines = SplitLines(testsupport::ReadBytes(path));
    ASSERT_EQ(lines.size(), 1u + 2 * kLines);
    int background = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        ASSERT_EQ(lines[i].size(), 12u + 4 + 300) << i;
        const std::string text = lines[i].substr(16);
        ASSERT_TRUE(text == std::string(300, 'b') || text == std::string(300, 'u')) << i;
        background += text[0] == 'b';
    }
    EXPECT_EQ(kLines, background);
}

TEST(ZylInstallLog, SwitchedOffWritesNothingToTheFile)
{
    testsupport::ScratchDir dir;
    const std::wstring path = dir / L"off.log";
    {
        OpenLog open(path);
        // Shows that the stream works, so that the lines missing later are due to the switch.
        open.log.Info(L"before");
        open.log.enabled = false;
        open.log.Info(L"info %d", 1);
        open.log.Warning(L"warning");
        open.log.Error(L"error");
        open.log.WriteInfo(L"text");
        open.log.WriteWarning(L"text");
        open.log.WriteError(L"text");
        open.log.Debug(L"debug");
        open.log.Open();
    }
    const auto lines = SplitLines(testsupport::ReadBytes(path));
    // The header and "before": none of the calls made while off, Open() included, added to this
    // file.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], LocalHeader());
    EXPECT_EQ(lines[1].substr(12), "<i> before");
}

TEST(ZylInstallLog, DailyFileInTheTemporaryFolderGetsOneHeaderPerRun)
{
    testsupport::ScratchDir dir;
    TempFolderOverride temp(dir.Path() + L"\\");
    {
        ZylInstallLog firstRun;
        firstRun.enabled = true;
        firstRun.Open();
        // A second Open() in the same run must not add another header.
        firstRun.Open();
        firstRun.Info(L"first run");
    }
    {
        ZylInstallLog secondRun;
        secondRun.enabled = true;
        secondRun.Open();
        secondRun.Info(L"second run");
    }
    const std::wstring path = dir / DailyFileName(L"Install");
    ASSERT_TRUE(testsupport::Exists(path));
    const auto lines = SplitLines(testsupport::ReadBytes(path));
    // Two headers and two entries: the second run appends below the first instead of replacing its
    // text.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], LocalHeader());
    EXPECT_EQ(lines[1].substr(12), "<i> first run");
    EXPECT_EQ(lines[2], LocalHeader());
    EXPECT_EQ(lines[3].substr(12), "<i> second run");
}

TEST(ZylInstallLog, UninstallerHasItsOwnDailyFile)
{
    testsupport::ScratchDir dir;
    TempFolderOverride temp(dir.Path() + L"\\");
    {
        ZylInstallLog log;
        // Called while the log is still off, yet the later entry must land in the uninstaller's
        // file below a header.
        log.OpenUninstallLog();
        log.enabled = true;
        log.Info(L"removing");
    }
    // The installer's file must not appear as a side effect.
    EXPECT_FALSE(testsupport::Exists(dir / DailyFileName(L"Install")));
    const auto lines = SplitLines(testsupport::ReadBytes(dir / DailyFileName(L"Uninstall")));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].substr(12), "<i> removing");
}

TEST(ZylInstallLog, TwoOpenLogsAppendToOneFileAtOnce)
{
    testsupport::ScratchDir dir;
    const std::wstring path = dir / L"shared.log";
    {
        // Opening the stream writes the header, so both headers come before both entries and the
        // entries are at 2 and 3. The second stream must append, or it would write over the header
        // of the first.
        OpenLog first(path);
        OpenLog second(path);
        first.log.Info(L"one");
        second.log.Info(L"two");
        // Readable while both hold it open.
        EXPECT_NE(testsupport::ReadBytes(path).find("<i> two"), std::string::npos);
    }
    const auto lines = SplitLines(testsupport::ReadBytes(path));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2].substr(12), "<i> one");
    EXPECT_EQ(lines[3].substr(12), "<i> two");
}

TEST(ZylInstallLog, FileThatCannotBeOpenedLosesLinesQuietly)
{
    testsupport::ScratchDir dir;
    // The folder "missing" does not exist, and opening a file does not create it.
    const std::wstring path = dir / L"missing\\folder.log";
    OpenLog open(path);
    EXPECT_TRUE(open.file->fail());
    // Writing to the failed stream must neither crash nor create the file later.
    open.log.Info(L"lost %d", 1);
    open.log.WriteError(L"lost");
    EXPECT_FALSE(testsupport::Exists(path));
}

TEST(ZylInstallLog, ProcessLogStartsOffAndStaysTheSameObject)
{
    const auto log = GetInstallLog();
    ASSERT_NE(log, nullptr);
    EXPECT_FALSE(log->enabled);
    EXPECT_EQ(GetInstallLog(), log);

    // The log is shared by the whole process, so the first one is put back at the end; later tests
    // would otherwise get this replacement.
    auto replacement = std::make_shared<ZylInstallLog>();
    SetInstallLog(replacement);
    EXPECT_EQ(GetInstallLog(), replacement);
    SetInstallLog(log);
}

// Runs the log writer program under a debugger and returns the texts that it
// sent to the debugger output.
std::vector<std::wstring> RunUnderDebugger(const std::wstring& logPath)
{
    const std::wstring program = testsupport::ProgramDir() + L"\\zyl_log_writer.exe";
    // Both paths are quoted, since either may contain spaces.
    std::wstring commandLine = L"\"" + program + L"\" \"" + logPath + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
    // constant one.
    if (!CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, DEBUG_ONLY_THIS_PROCESS,
                        nullptr, nullptr, &startup, &started)) {
        ADD_FAILURE() << "cannot start the log writer: " << GetLastError();
        return {};
    }
    UniqueHandle process(started.hProcess);
    UniqueHandle thread(started.hThread);

    std::vector<std::wstring> texts;
    DWORD exitCode = 1;
    // The program stands still at each event until ContinueDebugEvent lets it go on. The loop ends
    // with its exit event, or when no event comes in time.
    for (bool running = true; running;) {
        DEBUG_EVENT event = {};
        // The limit of 60000 ms counts from the last event, not from the start. The program is
        // ended then, so that it does not outlive the test.
        if (!WaitForDebugEvent(&event, 60000)) {
            ADD_FAILURE() << "the log writer does not finish";
            TerminateProcess(process.Get(), 1);
            return texts;
        }
        DWORD status = DBG_CONTINUE;
        switch (event.dwDebugEventCode) {
        case CREATE_PROCESS_DEBUG_EVENT: {
            // The event hands over an open file handle that the debugger has to close; the wrapper
            // closes it at the end of the block. The same goes for a loaded DLL.
            UniqueHandle image(event.u.CreateProcessInfo.hFile);
            break;
        }
        case LOAD_DLL_DEBUG_EVENT: {
            UniqueHandle image(event.u.LoadDll.hFile);
            break;
        }
        case OUTPUT_DEBUG_STRING_EVENT: {
            const auto& info = event.u.DebugString;
            // The length counts characters, so wide text needs two bytes for each: 8 characters
            // make 16 bytes.
            const std::size_t unit = info.fUnicode ? sizeof(wchar_t) : 1;
            std::string raw(info.nDebugStringLength * unit, '\0');
            SIZE_T got = 0;
            // The text lies in the other process, which is why it is copied while that process is
            // still stopped.
            ReadProcessMemory(process.Get(), info.lpDebugStringData, &raw[0], raw.size(), &got);
            // Keeps just the bytes that arrived, so a failed read gives an empty text.
            raw.resize(got);
            std::wstring text;
            if (info.fUnicode)
                text.assign(reinterpret_cast<const wchar_t*>(raw.data()), raw.size() / sizeof(wchar_t));
            else
                text.assign(raw.begin(), raw.end());
            // The reported length includes the closing zero, which would spoil the comparison.
            texts.push_back(text.substr(0, text.find(L'\0')));
            break;
        }
        case EXCEPTION_DEBUG_EVENT:
            // Windows raises a breakpoint when a debugged program starts, and it must count as
            // handled or the program would end there. Other exceptions go back to the program, as
            // they would without a debugger.
            if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT)
                status = DBG_EXCEPTION_NOT_HANDLED;
            break;
        case EXIT_PROCESS_DEBUG_EVENT:
            exitCode = event.u.ExitProcess.dwExitCode;
            running = false;
            break;
        default:
            break;
        }
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
    }
    EXPECT_EQ(exitCode, 0u);
    return texts;
}

TEST(ZylInstallLog, DebuggerCopiesFollowTheSwitch)
{
    testsupport::ScratchDir dir;
    const std::wstring path = dir / L"debugger.log";
    std::vector<std::wstring> ours;
    for (const auto& text : RunUnderDebugger(path)) {
        // Matches at position 0 only. System libraries may send texts of their own to the
        // debugger, and these are left out.
        if (text.rfind(L"---ZylInstall---:", 0) == 0)
            ours.push_back(text);
    }
    // The debugger copies carry a fixed prefix and a line feed, but no time and no tag. The order
    // counts too.
    const std::vector<std::wstring> expected = {
        L"---ZylInstall---:off text\n",
        L"---ZylInstall---:debug off\n",
        L"---ZylInstall---:info 7\n",
        L"---ZylInstall---:warning w\n",
        L"---ZylInstall---:CreateFile failure+Code:5\n",
        L"---ZylInstall---:debug on\n",
    };
    EXPECT_EQ(ours, expected);

    const auto lines = SplitLines(testsupport::ReadBytes(path));
    // The header and three entries: of the six texts above, the "off" and "debug" ones do not
    // reach the file.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1].substr(12), "<i> info 7");
    EXPECT_EQ(lines[2].substr(12), "<!> warning w");
    EXPECT_EQ(lines[3].substr(12), "<x> CreateFile failure+Code:5");
}

} // namespace
