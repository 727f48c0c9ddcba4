#include "config/ZylUninstallIniLog.h"

#include "common/ConfigKeys.h"
#include "common/PathHelpers.h"
#include "common/TextConversion.h"
#include "common/ZylInstallLog.h"
#include "config/FileBytes.h"

#include <boost/property_tree/detail/ptree_utils.hpp>
#include <boost/property_tree/ini_parser.hpp>

#include <windows.h>

#include <sstream>
#include <utility>

namespace {

using boost::property_tree::ini_parser_error;

class AnsiCodec : public ILocaleTextCodec {
public:
    std::wstring Decode(const std::string& bytes) const override { return AnsiToWide(bytes); }
    std::string Encode(const std::wstring& text) const override { return WideToAnsi(text); }
};

template <class Str>
Str Trim(const Str& text)
{
    // The same trimming that Boost's reader applies, so Hide recognises a section line exactly
    // when the reader would.
    return boost::property_tree::detail::trim(text, std::locale());
}

// Boost's INI reader cuts a section name at its first "]", which would
// break captions such as "Tools [x64]". Lines whose name holds a "]" reach
// the reader under a stand-in name (a NUL and an index, which no file
// holds), and the real names are put back after reading.
template <class Char>
class BracketedSections {
public:
    using Str = std::basic_string<Char>;

    Str Hide(const Str& text)
    {
        Str out;
        out.reserve(text.size());
        std::size_t start = 0;
        for (;;) {
            const std::size_t stop = text.find(Char('\n'), start);
            Str line = text.substr(start, stop == Str::npos ? Str::npos : stop - start);
            const Str trimmed = Trim(line);
            // For "[Tools [x64]]" the first "]" is at 11 and the last at 12, so the name is "Tools
            // [x64]" and the line becomes "[", NUL, "0", "]". A line with a single "]" passes
            // unchanged.
            if (!trimmed.empty() && trimmed[0] == Char('[')) {
                const std::size_t first = trimmed.find(Char(']'));
                const std::size_t last = trimmed.rfind(Char(']'));
                if (first != Str::npos && last != first) {
                    line = Str(1, Char('[')) + StandIn(Trim(trimmed.substr(1, last - 1))) + Char(']');
                }
            }
            out += line;
            if (stop == Str::npos) {
                return out;
            }
            out += Char('\n');
            start = stop + 1;
        }
    }

    Str Restore(const Str& name) const
    {
        if (name.empty() || name[0] != Char(0)) {
            return name;
        }
        std::size_t index = 0;
        for (std::size_t k = 1; k < name.size(); ++k) {
            // The bound on the index stops a long run of digits before the multiplication can
            // overflow.
            if (name[k] < Char('0') || name[k] > Char('9') || index > names_.size()) {
                return name;
            }
            index = index * 10 + static_cast<std::size_t>(name[k] - Char('0'));
        }
        // A NUL in a name of the file itself is no stand-in of ours.
        return index < names_.size() ? names_[index] : name;
    }

private:
    // One stand-in per distinct name, so that the reader still sees a
    // repeated section as a repeat.
    Str StandIn(const Str& name)
    {
        std::size_t index = 0;
        while (index < names_.size() && names_[index] != name) {
            ++index;
        }
        if (index == names_.size()) {
            names_.push_back(name);
        }
        Str standIn(1, Char(0));
        for (char digit : std::to_string(index)) {
            standIn += Char(digit);
        }
        return standIn;
    }

    std::vector<Str> names_;
};

// Parses INI text with Boost's reader; throws its ini_parser_error. Keys
// before the first section belong to no entry and are dropped.
template <class Tree>
void ParseIni(const typename Tree::key_type& text, Tree& result)
{
    using Char = typename Tree::key_type::value_type;
    BracketedSections<Char> sections;
    std::basic_istringstream<Char> stream(sections.Hide(text));
    // The text is read into a tree of its own, so the result stays as it was if the reader throws.
    Tree parsed;
    boost::property_tree::read_ini(stream, parsed);
    result.clear();
    for (auto& section : parsed) {
        // A key outside any section has text but no children, which is how it is told from a
        // section here.
        if (!section.second.empty()) {
            result.push_back(std::make_pair(sections.Restore(section.first), std::move(section.second)));
        }
    }
}

// The entries of a tree read from bytes, converted to UTF-16.
boost::property_tree::wptree Widen(const boost::property_tree::ptree& narrow,
                                   std::wstring (*convert)(const std::string&))
{
    // Entries and lines are added with push_back, which keeps the file's order and takes a name
    // containing "." as one name, not as a path.
    boost::property_tree::wptree wide;
    for (const auto& section : narrow) {
        boost::property_tree::wptree& entry =
            wide.push_back(std::make_pair(convert(section.first), boost::property_tree::wptree()))->second;
        for (const auto& line : section.second) {
            entry.push_back(std::make_pair(convert(line.first), boost::property_tree::wptree(convert(line.second.data()))));
        }
    }
    return wide;
}

// "Suite>Tool>" cut at ">" gives "Suite>Tool"; a text without the character comes back whole.
std::wstring CutBeforeLast(const std::wstring& text, wchar_t c)
{
    const std::size_t at = text.rfind(c);
    return at == std::wstring::npos ? text : text.substr(0, at);
}

// "Suite>Tool>" cut at ">" gives "Suite".
std::wstring CutBeforeFirst(const std::wstring& text, wchar_t c)
{
    const std::size_t at = text.find(c);
    return at == std::wstring::npos ? text : text.substr(0, at);
}

// The time a file was last written; zero when it cannot be read.
FILETIME LastWritten(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
        return FILETIME{};
    }
    return data.ftLastWriteTime;
}

void ReportWriteFailure(const std::wstring& text)
{
    ::OutputDebugStringW((L"ZylInstall Write ini Error" + text).c_str());
    GetInstallLog()->Warning(L"write ini Error");
}

} // namespace

// One shared object without state that lives until the process exits.
const ILocaleTextCodec& AnsiCodePageCodec()
{
    static const AnsiCodec codec;
    return codec;
}

ZylUninstallIniLog::ZylUninstallIniLog(const std::wstring& path, bool utf8, const ILocaleTextCodec& codec)
    : path_(path), utf8_(utf8), codec_(codec)
{
    if (EqualsIgnoringCase(GetExtension(path), ConfigKeys::IsuExtension + 1)) {
        backupPath_ = ReplaceExtension(path, ConfigKeys::BakExtension);
    }
    // Saves alternate: a run that ended between two may have its newest
    // records in the twin only, so the one saved last is read first.
    const FILETIME fileTime = LastWritten(path_);
    const FILETIME twinTime = backupPath_.empty() ? FILETIME{} : LastWritten(backupPath_);
    const bool twinFirst = CompareFileTime(&twinTime, &fileTime) > 0;
    const std::wstring* order[] = {&path_, &backupPath_};
    if (twinFirst) {
        std::swap(order[0], order[1]);
    }
    for (const std::wstring* file : order) {
        if (!file->empty() && FileExists(*file) && Read(*file)) {
            return;
        }
    }
}

bool ZylUninstallIniLog::Read(const std::wstring& file)
{
    std::string bytes;
    const bool opened = ReadFileBytes(file, bytes);
    // In this mode an unopened file is passed on as well, since ReadLocale logs that failure
    // itself.
    if (!utf8_) {
        return ReadLocale(bytes, opened);
    }
    if (!opened) {
        content_.clear();
        GetInstallLog()->Warning(L"read utf8 isu Error: %ls", L"cannot open file");
        return false;
    }
    return ReadConverted(bytes, &Utf8ToWide);
}

// Parses the bytes first and converts names and values afterwards. True only when at least one
// entry was found; on a parse error the content is emptied.
bool ZylUninstallIniLog::ReadConverted(const std::string& bytes, std::wstring (*convert)(const std::string&))
{
    boost::property_tree::ptree narrow;
    try {
        ParseIni(bytes, narrow);
    } catch (const ini_parser_error& e) {
        content_.clear();
        GetInstallLog()->Warning(L"read utf8 isu Error: %ls", AnsiToWide(e.what()).c_str());
        return false;
    }
    content_ = Widen(narrow, convert);
    return !content_.empty();
}

bool ZylUninstallIniLog::ReadLocale(const std::string& bytes, bool opened)
{
    // Reset on each read because the constructor may read two files, and the flag must describe
    // the one whose content is kept. WriteLocale chooses its encoding by it.
    readAs936_ = false;
    try {
        if (!opened) {
            // Thrown so that a file that cannot be opened takes the same path as a malformed one:
            // content emptied, error logged.
            throw ini_parser_error("cannot open file", "", 0);
        }
        ParseIni(codec_.Decode(bytes), content_);
    } catch (const ini_parser_error& e) {
        content_.clear();
        GetInstallLog()->Warning(L"read isu log Error: %ls", AnsiToWide(e.what()).c_str());
    } catch (const std::exception&) {
        content_.clear();
        GetInstallLog()->Warning(L"parseLogFile throw exception");
    }
    // An empty result counts as a failure even without an error, so a file that parsed to no
    // entries is tried again below.
    if (!content_.empty()) {
        return true;
    }
    if (!opened) {
        GetInstallLog()->Warning(L"read utf8 isu Error: %ls", L"cannot open file");
        return false;
    }
    // The ANSI code page could not read it: files written on a Chinese
    // system are read through code page 936.
    readAs936_ = ReadConverted(bytes, &Cp936ToWide);
    return readAs936_;
}

// Null when there is no such entry. The pointer leads into content_ and is dead once the entry is
// erased.
const ZylUninstallIniLog::Tree* ZylUninstallIniLog::Entry(const std::wstring& name) const
{
    const auto found = content_.find(name);
    return found == content_.not_found() ? nullptr : &found->second;
}

void ZylUninstallIniLog::BeginEntry(const std::wstring& name, bool moveToEnd)
{
    // The entry need not exist yet; the first SetValue creates it. It has to be set before the
    // move below, which writes the lines back through SetValue.
    currentEntry_ = name;
    if (!moveToEnd) {
        return;
    }
    const Tree* entry = Entry(name);
    if (!entry) {
        return;
    }
    // A copy, because the erase destroys the lines that the pointer refers to. With the old entry
    // gone, the first SetValue appends a new one at the end and the lines follow in their old
    // order.
    const Tree lines = *entry;
    content_.erase(name);
    for (const auto& line : lines) {
        SetValue(line.first, line.second.data());
    }
    Save();
}

std::wstring ZylUninstallIniLog::GetValue(const std::wstring& entry, const std::wstring& key,
                                          const std::wstring& defaultValue)
{
    const Tree* lines = Entry(entry);
    if (!lines) {
        return defaultValue;
    }
    const auto found = lines->find(key);
    // A key with an empty value is found, so the result is then empty and not the default.
    return found == lines->not_found() ? defaultValue : found->second.data();
}

// Changes memory only. An existing key keeps its place among the lines and gets the new value; a
// new key goes to the end, and a missing entry is appended to the log.
void ZylUninstallIniLog::SetValue(const std::wstring& key, const std::wstring& value)
{
    auto entry = content_.find(currentEntry_);
    Tree& lines = entry == content_.not_found()
                      ? content_.push_back(std::make_pair(currentEntry_, Tree()))->second
                      : entry->second;
    const auto found = lines.find(key);
    if (found == lines.not_found()) {
        lines.push_back(std::make_pair(key, Tree(value)));
    } else {
        found->second.data() = value;
    }
}

std::vector<std::wstring> ZylUninstallIniLog::GetEntryLines(const std::wstring& entry)
{
    std::vector<std::wstring> result;
    if (const Tree* lines = Entry(entry)) {
        for (const auto& line : *lines) {
            result.push_back(line.first + L"=" + line.second.data());
        }
    }
    return result;
}

std::vector<std::wstring> ZylUninstallIniLog::GetEntryKeys(const std::wstring& entry)
{
    std::vector<std::wstring> result;
    if (const Tree* lines = Entry(entry)) {
        for (const auto& line : *lines) {
            result.push_back(line.first);
        }
    }
    return result;
}

std::vector<std::wstring> ZylUninstallIniLog::GetEntries()
{
    std::vector<std::wstring> result;
    for (const auto& entry : content_) {
        result.push_back(entry.first);
    }
    return result;
}

bool ZylUninstallIniLog::IsEmpty()
{
    return content_.empty();
}

void ZylUninstallIniLog::Save()
{
    const bool toBackup = alternate_ && !backupPath_.empty();
    const std::wstring& target = toBackup ? backupPath_ : path_;
    const bool written = WriteWhole(target);
    if (written && !backupPath_.empty()) {
        alternate_ = !alternate_;
        // A file without entries does not count as read, so an emptied log
        // would come back as its twin's older entries: empty the twin too.
        if (content_.empty()) {
            WriteWhole(toBackup ? path_ : backupPath_);
        }
    }
}

bool ZylUninstallIniLog::WriteWhole(const std::wstring& target)
{
    if (backupPath_.empty()) {
        return utf8_ ? WriteUtf8(target) : WriteLocale(target);
    }
    // A log is written beside its place and moved there whole: a run killed
    // while saving leaves the file as its last save made it, so that the
    // pair always holds one complete copy of every record saved.
    const std::wstring part = target + L".part";
    if (!(utf8_ ? WriteUtf8(part) : WriteLocale(part))) {
        ::DeleteFileW(part.c_str());
        return false;
    }
    if (::MoveFileExW(part.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    ::DeleteFileW(part.c_str());
    GetInstallLog()->Warning(L"write isu log error: %ls", L"cannot replace the file");
    return false;
}

// Builds the text by hand with CR LF line ends and no byte-order mark. A "]" in a name is written
// as it is, and BracketedSections copes with it on reading.
bool ZylUninstallIniLog::WriteUtf8(const std::wstring& target)
{
    std::string text;
    for (const auto& entry : content_) {
        text += "[" + WideToUtf8(entry.first) + "]\r\n";
        for (const auto& line : entry.second) {
            text += WideToUtf8(line.first) + "=" + WideToUtf8(line.second.data()) + "\r\n";
        }
    }
    switch (WriteFileBytes(target, text)) {
    case FileWriteResult::Written: return true;
    case FileWriteResult::CannotOpen: return false;
    case FileWriteResult::Failed: break;
    }
    ReportWriteFailure(L"cannot write the file");
    return false;
}

bool ZylUninstallIniLog::WriteLocale(const std::wstring& target)
{
    // The text is completed in memory first, so an error from write_ini leaves the file on disk
    // untouched.
    std::wostringstream stream;
    try {
        boost::property_tree::write_ini(stream, content_);
    } catch (const ini_parser_error& e) {
        GetInstallLog()->Warning(L"write isu log error: %ls", AnsiToWide(e.what()).c_str());
        return false;
    } catch (const std::exception& e) {
        ReportWriteFailure(AnsiToWide(e.what()));
        return false;
    }
    std::wstring text;
    // write_ini ends lines with LF alone; this makes them CR LF, as WriteUtf8 does.
    for (wchar_t c : stream.str()) {
        if (c == L'\n') {
            text += L'\r';
        }
        text += c;
    }
    // A log that was read through code page 936 is written back in it, since the codec might not
    // be able to represent its characters.
    switch (WriteFileBytes(target, readAs936_ ? WideToCp936(text) : codec_.Encode(text))) {
    case FileWriteResult::Written: return true;
    case FileWriteResult::CannotOpen:
        GetInstallLog()->Warning(L"write isu log error: %ls", L"cannot open file");
        return false;
    case FileWriteResult::Failed: break;
    }
    ReportWriteFailure(L"cannot write the file");
    return false;
}

// Memory only, until the next Save; an unknown name changes nothing.
void ZylUninstallIniLog::RemoveEntry(const std::wstring& name)
{
    content_.erase(name);
}

// Searches in two passes, exact matches first, so that an exact match late in the log wins over a
// loose one early in it. When neither finds an entry the caption itself is returned, so the result
// need not name an existing entry. isX64 is set on every path.
std::wstring ZylUninstallIniLog::FindEntry(const std::wstring& caption, const std::wstring& aliasCaption, bool& isX64)
{
    const std::wstring marker = GetX64Marker();
    // The value of an entry's alias line: under the key, else under the key
    // followed by ">".
    const auto aliasValue = [this](const std::wstring& entry, const std::wstring& key) {
        const std::wstring value = GetValue(entry, key, std::wstring());
        return value.empty() ? GetValue(entry, key + L">", std::wstring()) : value;
    };
    // The caption "Suite>Tool>" is compared as "Suite>Tool", and the entry names lose their last
    // ">" in the same way.
    std::wstring cut = CutBeforeLast(caption, L'>');
    const std::vector<std::wstring> entries = GetEntries();
    for (const std::wstring& entry : entries) {
        const std::wstring base = CutBeforeLast(StripBuildSuffix(entry), L'>');
        if (base == cut) {
            isX64 = false;
            return entry;
        }
        // An entry may hold a line whose key is its own base name; the value is another name under
        // which the component can be found.
        const std::wstring value = aliasValue(entry, base);
        if (value.empty()) {
            continue;
        }
        // The x64 marker goes first: cutting at the last ">" of a nested tree
        // path followed by the marker would leave the parent's path, which
        // hides the component and hands its entry to the parent.
        std::wstring target = value;
        if (target.size() >= marker.size()
            && target.compare(target.size() - marker.size(), marker.size(), marker) == 0) {
            target.erase(target.size() - marker.size());
        }
        // Only a value containing the character 0x7F is shortened, at its last ">" if it has one,
        // else at its last 0x7F: "Suite>Tool>" followed by 0x7F becomes "Suite>Tool".
        if (target.find(L'\x7f') != std::wstring::npos) {
            target = CutBeforeLast(target, target.find(L'>') != std::wstring::npos ? L'>' : L'\x7f');
        }
        // An empty alias is ruled out, since it would match a target that was cut down to nothing.
        if (target == cut || (!aliasCaption.empty() && target == aliasCaption)) {
            // Tested on the whole value, because the marker may have been removed from target
            // above.
            isX64 = value.find(marker) != std::wstring::npos;
            return entry;
        }
    }
    // The second pass goes one level up: "Suite>Tool" becomes "Suite", while a name without ">"
    // stays. The alias key is now the first part of the entry's name. With the alias value "Tool",
    // a cut caption "ToolPlus" matches, case ignored; the containment test uses the full caption,
    // not the cut one.
    cut = CutBeforeLast(cut, L'>');
    for (const std::wstring& entry : entries) {
        const std::wstring value = aliasValue(entry, CutBeforeFirst(StripBuildSuffix(entry), L'>'));
        if (!value.empty() && (EqualsIgnoringCase(cut, value + L"plus") || ContainsIgnoringCase(value, caption))) {
            isX64 = value.find(marker) != std::wstring::npos;
            return entry;
        }
    }
    isX64 = false;
    return caption;
}

int ZylUninstallIniLog::GetValueCount(const std::wstring& entry)
{
    const Tree* lines = Entry(entry);
    return lines ? static_cast<int>(lines->size()) : 0;
}

// Looks in the entry chosen by BeginEntry; a key with an empty value counts as missing.
bool ZylUninstallIniLog::HasValue(const std::wstring& key)
{
    return !GetValue(currentEntry_, key, std::wstring()).empty();
}

void ZylUninstallIniLog::SyncBackup()
{
    if (backupPath_.empty()) {
        return;
    }
    // The flag names the next target, so after a save the other file is the newest. When the last
    // save went to the log, the flag is true and the log is copied over the backup; otherwise the
    // backup is copied over the log. FALSE lets CopyFileW replace an existing file.
    if (alternate_) {
        ::CopyFileW(path_.c_str(), backupPath_.c_str(), FALSE);
    } else {
        ::CopyFileW(backupPath_.c_str(), path_.c_str(), FALSE);
    }
}
