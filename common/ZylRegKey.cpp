#include "common/ZylRegKey.h"

#include <cwchar>
#include <utility>

namespace {

// Ordered from the widest to the narrowest rights, as OpenForRead stops at the first mask that
// works. The second lacks only KEY_NOTIFY compared with KEY_READ; the last can read values but not
// list subkeys.
constexpr REGSAM kReadMasks[] = {KEY_READ, KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | READ_CONTROL,
                                 KEY_QUERY_VALUE};
// Enough to list subkeys during a delete. No DELETE right is needed, because keys are deleted by
// name through their parent.
constexpr REGSAM kExistsMask = KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | READ_CONTROL;
// Registry key names are at most 255 characters, value names 16383.
constexpr DWORD kKeyNameChars = 256;
// Both sizes include room for the terminating zero.
constexpr DWORD kValueNameChars = 16384;

using RegDeleteKeyExFn = LONG(WINAPI*)(HKEY, LPCWSTR, REGSAM, DWORD);

// RegDeleteKeyExW names the view to delete in; systems without it have a
// single view, where RegDeleteKeyW does the same.
LONG DeleteOneKey(HKEY parent, const std::wstring& name, REGSAM viewBits)
{
    if (HMODULE advapi = GetModuleHandleW(L"advapi32.dll")) {
        // Looked up at run time, so the program also loads on systems whose advapi32.dll does not
        // export the function.
        auto deleteEx = reinterpret_cast<RegDeleteKeyExFn>(
            reinterpret_cast<void*>(GetProcAddress(advapi, "RegDeleteKeyExW")));
        if (deleteEx) {
            return deleteEx(parent, name.c_str(), viewBits, 0);
        }
    }
    return RegDeleteKeyW(parent, name.c_str());
}

// Lists names with one of the RegEnum calls, growing the buffer when an
// entry turns out longer than the key's reported maximum.
template <typename EnumFn>
std::vector<std::wstring> EnumerateNames(HKEY key, bool subKeys, DWORD initialChars, EnumFn enumerate)
{
    std::vector<std::wstring> names;
    if (!key) {
        return names;
    }
    DWORD subKeyCount = 0;
    DWORD valueCount = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeyCount, nullptr, nullptr, &valueCount,
                         nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
        return names;
    }
    // The count is taken once, so entries added during the loop cannot prolong it; if entries
    // vanish, ERROR_NO_MORE_ITEMS ends it early.
    const DWORD count = subKeys ? subKeyCount : valueCount;
    std::vector<wchar_t> buffer(initialChars);
    for (DWORD index = 0; index < count;) {
        DWORD chars = static_cast<DWORD>(buffer.size());
        const LONG status = enumerate(key, index, buffer.data(), &chars);
        // The index stays put, so the same entry is tried again with twice the room: 256
        // characters become 512, then 1024, up to 32768. An entry that does not fit even then is
        // left out like any other failing one.
        if (status == ERROR_MORE_DATA && buffer.size() < 32768) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (status == ERROR_NO_MORE_ITEMS) {
            break;
        }
        if (status == ERROR_SUCCESS) {
            // On success chars holds the length without the terminating zero, so the name is taken
            // by length and not by searching for its end.
            names.emplace_back(buffer.data(), chars);
        }
        ++index;
    }
    return names;
}

std::vector<std::wstring> SubKeyNamesOf(HKEY key)
{
    return EnumerateNames(key, true, kKeyNameChars, [](HKEY k, DWORD i, wchar_t* name, DWORD* chars) {
        return RegEnumKeyExW(k, i, name, chars, nullptr, nullptr, nullptr, nullptr);
    });
}

// Deletes every subkey below the open key, deepest first. Each name is
// used exactly as enumerated: a "/" in it is part of the name.
void DeleteSubKeys(HKEY key, REGSAM viewBits)
{
    // The full list is taken before the first delete, because deleting while enumerating would
    // shift the positions of the remaining subkeys.
    const std::vector<std::wstring> names = SubKeyNamesOf(key);
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        HKEY child = nullptr;
        if (RegOpenKeyExW(key, name->c_str(), 0, kExistsMask | viewBits, &child) == ERROR_SUCCESS) {
            // The owner closes the child handle at the end of this block, before the child is
            // deleted below. A key deleted while a handle is open stays around until that handle
            // is closed.
            ZylRegKey owner;
            owner.Attach(child, *name);
            DeleteSubKeys(child, viewBits);
        }
        // Tried even when the child could not be opened. The status is not needed here: a child
        // that remains makes the delete of its parent fail, and DeleteKey reports that.
        DeleteOneKey(key, *name, viewBits);
    }
}

} // namespace

// Types such as REG_MULTI_SZ and REG_QWORD give RegValueNone, the same answer as a missing value.
RegValueKind RegTypeToValueKind(DWORD type)
{
    switch (type) {
    case REG_SZ:
        return RegValueString;
    case REG_EXPAND_SZ:
        return RegValueExpandString;
    case REG_DWORD:
        return RegValueDword;
    case REG_BINARY:
        return RegValueBinary;
    default:
        return RegValueNone;
    }
}

ZylRegKey::ZylRegKey() = default;

ZylRegKey::ZylRegKey(HKEY root, REGSAM access) : root(root), access(access) {}

ZylRegKey::~ZylRegKey()
{
    Close();
}

std::wstring ZylRegKey::NormalizePath(const std::wstring& path, bool* absolute)
{
    std::wstring result = path;
    for (wchar_t& c : result) {
        if (c == L'/') {
            c = L'\\';
        }
    }
    // The trailing separator goes before the leading one is tested, so "/" becomes empty and
    // counts as relative. "/Software/App/" becomes "Software\App" and absolute. Only one separator
    // is removed at each end.
    if (!result.empty() && result.back() == L'\\') {
        result.pop_back();
    }
    const bool isAbsolute = !result.empty() && result.front() == L'\\';
    if (isAbsolute) {
        result.erase(0, 1);
    }
    if (absolute) {
        *absolute = isAbsolute;
    }
    return result;
}

void ZylRegKey::TakeOpened(HKEY opened, const std::wstring& path, bool absolute)
{
    // The new path is built before Attach, which clears subKeyPath. With "Software\App" open, the
    // relative path "Data" gives "Software\App\Data", and an empty one keeps "Software\App".
    std::wstring newPath;
    if (absolute || !key || subKeyPath.empty()) {
        newPath = path;
    } else if (path.empty()) {
        newPath = subKeyPath;
    } else {
        newPath = subKeyPath + L"\\" + path;
    }
    Attach(opened, newPath);
}

bool ZylRegKey::Open(const std::wstring& path, bool create)
{
    bool absolute = false;
    const std::wstring p = NormalizePath(path, &absolute);
    HKEY opened = nullptr;
    LONG status;
    // An empty path asks for another handle to the base key, which exists already, so it is opened
    // and not created.
    if (create && !p.empty()) {
        status = RegCreateKeyExW(BaseFor(absolute), p.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                                 nullptr, &opened, nullptr);
    } else {
        status = RegOpenKeyExW(BaseFor(absolute), p.c_str(), 0, access, &opened);
    }
    if (status != ERROR_SUCCESS) {
        return false;
    }
    // The old key is closed only now, because a relative path was resolved against it and a failed
    // open must leave it usable.
    TakeOpened(opened, p, absolute);
    return true;
}

bool ZylRegKey::OpenForRead(const std::wstring& path)
{
    bool absolute = false;
    const std::wstring p = NormalizePath(path, &absolute);
    const REGSAM view = ViewBits();
    for (REGSAM mask : kReadMasks) {
        HKEY opened = nullptr;
        if (RegOpenKeyExW(BaseFor(absolute), p.c_str(), 0, mask | view, &opened) == ERROR_SUCCESS) {
            if (mask != KEY_READ) {
                // Later calls of Open ask for these reduced rights too. The view bits are kept, so
                // the wrapper stays in the same registry view.
                access = mask | view;
            }
            TakeOpened(opened, p, absolute);
            return true;
        }
    }
    return false;
}

// Root and access mask survive, so the wrapper can open another key afterwards.
void ZylRegKey::Close()
{
    if (key) {
        RegCloseKey(key);
        key = nullptr;
    }
    subKeyPath.clear();
}

void ZylRegKey::Attach(HKEY handle, const std::wstring& path)
{
    // The wrapper owns the handle from here on and closes it. The path must not be a reference to
    // subKeyPath itself, which Close empties before it is copied.
    Close();
    key = handle;
    subKeyPath = path;
}

// Missing parent keys are created as well, and a key that exists already also gives true.
bool ZylRegKey::CreateKey(const std::wstring& path)
{
    bool absolute = false;
    const std::wstring p = NormalizePath(path, &absolute);
    HKEY created = nullptr;
    if (RegCreateKeyExW(BaseFor(absolute), p.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS | ViewBits(), nullptr, &created, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(created);
    return true;
}

// False covers every failed open, so a key that exists but denies these rights is reported as
// absent.
bool ZylRegKey::KeyExists(const std::wstring& path) const
{
    bool absolute = false;
    const std::wstring p = NormalizePath(path, &absolute);
    HKEY opened = nullptr;
    if (RegOpenKeyExW(BaseFor(absolute), p.c_str(), 0, kExistsMask | ViewBits(), &opened) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(opened);
    return true;
}

bool ZylRegKey::DeleteKey(const std::wstring& path)
{
    bool absolute = false;
    const std::wstring p = NormalizePath(path, &absolute);
    // An empty remainder would name the open key or the root itself.
    if (p.empty()) {
        return false;
    }
    const HKEY base = BaseFor(absolute);
    HKEY opened = nullptr;
    // A failed open only skips the subkeys; the delete below is still tried and alone decides the
    // result. The owner closes the handle before that.
    if (RegOpenKeyExW(base, p.c_str(), 0, kExistsMask | ViewBits(), &opened) == ERROR_SUCCESS) {
        ZylRegKey owner;
        owner.Attach(opened, p);
        DeleteSubKeys(opened, ViewBits());
    }
    return DeleteOneKey(base, p, ViewBits()) == ERROR_SUCCESS;
}

bool ZylRegKey::HasNoSubKeys(const std::wstring& path)
{
    if (!OpenForRead(path)) {
        return false;
    }
    DWORD subKeys = 0;
    const LONG status = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr,
                                         nullptr, nullptr, nullptr, nullptr);
    Close();
    return status == ERROR_SUCCESS && subKeys == 0;
}

bool ZylRegKey::HasNoValues(const std::wstring& path)
{
    if (!OpenForRead(path)) {
        return false;
    }
    DWORD values = 0;
    bool empty = false;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                         nullptr, nullptr) == ERROR_SUCCESS) {
        if (values == 0) {
            empty = true;
        } else if (values == 1) {
            // The default value is enumerated with an empty name and is counted once it is set, so
            // a single value needs a closer look. The names must be read before Close.
            const std::vector<std::wstring> names = GetValueNames();
            empty = names.size() == 1 && names.front().empty() && GetString(L"").empty();
        }
    }
    Close();
    return empty;
}

bool ZylRegKey::ValueExists(const std::wstring& name) const
{
    return key && RegQueryValueExW(key, name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

RegValueKind ZylRegKey::GetValueKind(const std::wstring& name) const
{
    DWORD type = REG_NONE;
    if (!key || RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS) {
        return RegValueNone;
    }
    return RegTypeToValueKind(type);
}

LONG ZylRegKey::ReadText(const std::wstring& name, std::wstring& text, DWORD& type) const
{
    text.clear();
    type = REG_NONE;
    if (!key) {
        return ERROR_INVALID_HANDLE;
    }
    DWORD bytes = 0;
    // Without a buffer this call gives only type and size. A missing value fails here, skips the
    // loop and has its status returned.
    LONG status = RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &bytes);
    // The value may grow between the size query and the read: ask again.
    for (int attempt = 0; status == ERROR_SUCCESS || status == ERROR_MORE_DATA; ++attempt) {
        if (type != REG_SZ && type != REG_EXPAND_SZ) {
            return ERROR_UNSUPPORTED_TYPE;
        }
        // Eight reads that all found the value grown are enough; the limit keeps a busy writer
        // from holding the loop forever.
        if (attempt == 8) {
            return ERROR_MORE_DATA;
        }
        // One spare zero character terminates a value stored without one.
        std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 2, L'\0');
        // The last character is not offered to the call and stays zero. A value of 10 bytes gets 5
        // + 2 = 7 characters, of which 6, or 12 bytes, may be filled. The extra room also covers
        // an odd byte count.
        DWORD size = static_cast<DWORD>((buffer.size() - 1) * sizeof(wchar_t));
        status = RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()),
                                  &size);
        if (status == ERROR_SUCCESS) {
            // Checked again, because the value may have been replaced by one of another type since
            // the size query.
            if (type != REG_SZ && type != REG_EXPAND_SZ) {
                return ERROR_UNSUPPORTED_TYPE;
            }
            text = buffer.data();
            return ERROR_SUCCESS;
        }
        // After ERROR_MORE_DATA this is the size now needed, used for the next buffer. Any other
        // error ends the loop.
        bytes = size;
    }
    return status;
}

std::wstring ZylRegKey::GetString(const std::wstring& name) const
{
    std::wstring text;
    DWORD type = REG_NONE;
    if (ReadText(name, text, type) != ERROR_SUCCESS || type != REG_SZ) {
        return std::wstring();
    }
    return text;
}

std::wstring ZylRegKey::GetExpandString(const std::wstring& name) const
{
    std::wstring text;
    DWORD type = REG_NONE;
    if (ReadText(name, text, type) != ERROR_SUCCESS || type != REG_EXPAND_SZ) {
        return std::wstring();
    }
    return text;
}

// A stored 0xFFFFFFFF also comes back as -1, so the result alone cannot tell it from a missing
// value.
int ZylRegKey::GetDword(const std::wstring& name) const
{
    DWORD type = REG_NONE;
    DWORD value = 0;
    DWORD size = sizeof(value);
    // A value longer than 4 bytes does not fit and fails; a shorter one
    // fills the low bytes.
    if (!key ||
        RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD) {
        return -1;
    }
    return static_cast<int>(value);
}

LONG ZylRegKey::SetText(const std::wstring& name, const std::wstring& text, DWORD type)
{
    if (!key) {
        return ERROR_INVALID_HANDLE;
    }
    // The stored size includes the terminating zero: "abc" takes (3 + 1) x 2 = 8 bytes.
    const size_t chars = std::wcslen(text.c_str());
    return RegSetValueExW(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((chars + 1) * sizeof(wchar_t)));
}

LONG ZylRegKey::SetString(const std::wstring& name, const std::wstring& text)
{
    return SetText(name, text, REG_SZ);
}

LONG ZylRegKey::SetExpandString(const std::wstring& name, const std::wstring& text)
{
    return SetText(name, text, REG_EXPAND_SZ);
}

LONG ZylRegKey::SetDword(const std::wstring& name, DWORD value)
{
    if (!key) {
        return ERROR_INVALID_HANDLE;
    }
    return RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

std::vector<std::wstring> ZylRegKey::GetSubKeyNames() const
{
    // A key made or deleted meanwhile by another program shifts the
    // enumeration, which then passes over a key: the list is taken again
    // until two in a row agree (a few times at most).
    std::vector<std::wstring> names = SubKeyNamesOf(key);
    for (int attempt = 0; attempt < 4; ++attempt) {
        std::vector<std::wstring> again = SubKeyNamesOf(key);
        if (again == names) {
            break;
        }
        names = std::move(again);
    }
    return names;
}

std::vector<std::wstring> ZylRegKey::GetValueNames() const
{
    return EnumerateNames(key, false, kValueNameChars, [](HKEY k, DWORD i, wchar_t* name, DWORD* chars) {
        return RegEnumValueW(k, i, name, chars, nullptr, nullptr, nullptr, nullptr);
    });
}
