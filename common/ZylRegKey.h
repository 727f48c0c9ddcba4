#pragma once
// The one way both programs touch the registry: a root key, at most one open
// key below it, that key's path, and an access mask whose view bits
// (KEY_WOW64_64KEY 0x100, KEY_WOW64_32KEY 0x200) choose the registry view for
// every open, create and delete.
//
// Paths use "\" or "/"; one trailing separator is ignored. A path that
// begins with "\" is absolute (resolved against the root); any other path is
// relative to the open key, or to the root when none is open.
//
// Nothing here logs or throws: failures come back as false, an empty text,
// -1, kind 0, an empty list or a Windows status code.
#include <windows.h>

#include <string>
#include <vector>

// The value kinds the system tells apart.
enum RegValueKind {
    RegValueNone = 0,         // absent, or a type not listed here
    RegValueString = 1,       // REG_SZ
    RegValueExpandString = 2, // REG_EXPAND_SZ
    RegValueDword = 3,        // REG_DWORD
    RegValueBinary = 4,       // REG_BINARY
};

RegValueKind RegTypeToValueKind(DWORD type);

class ZylRegKey {
public:
    // HKEY_CURRENT_USER, KEY_ALL_ACCESS in the program's own view.
    ZylRegKey();
    ZylRegKey(HKEY root, REGSAM access);
    ~ZylRegKey();
    ZylRegKey(const ZylRegKey&) = delete;
    ZylRegKey& operator=(const ZylRegKey&) = delete;

    // "/" made "\", one trailing "\" dropped, then a leading "\" dropped;
    // absolute tells whether there was one.
    static std::wstring NormalizePath(const std::wstring& path, bool* absolute = nullptr);

    void SetRoot(HKEY newRoot) { root = newRoot; }

    // Opens the key with the access mask; with create and a non-empty path
    // the key is created when missing. On success it replaces the open key;
    // on failure nothing changes.
    bool Open(const std::wstring& path, bool create = false);
    // Opens the key with KEY_READ, else 0x20009, else KEY_QUERY_VALUE (each
    // with the view bits); a weaker mask that worked becomes the access mask.
    bool OpenForRead(const std::wstring& path);
    void Close();
    // Takes over an open handle and its path, closing the open key first.
    void Attach(HKEY handle, const std::wstring& path);

    // Creates the key (KEY_ALL_ACCESS with the view bits) and closes it at
    // once; the open key stays as it is.
    bool CreateKey(const std::wstring& path);
    bool KeyExists(const std::wstring& path) const;
    // Deletes the key with all its subkeys. Refuses a path that names the
    // open key or the root itself ("", "\" or "/").
    bool DeleteKey(const std::wstring& path);
    // Both open the key for reading (on failure the wrapper stays as it was,
    // on success no key is open afterwards); false when the key cannot be
    // opened or queried.
    bool HasNoSubKeys(const std::wstring& path);
    // True also when the only value is the default one without text.
    bool HasNoValues(const std::wstring& path);

    // Value operations on the open key; without one they fail like a
    // missing value.
    bool ValueExists(const std::wstring& name) const;
    RegValueKind GetValueKind(const std::wstring& name) const;
    // The text of a REG_SZ value, read whole; empty for any other type.
    std::wstring GetString(const std::wstring& name) const;
    // The unexpanded text of a REG_EXPAND_SZ value; empty for any other type.
    std::wstring GetExpandString(const std::wstring& name) const;
    // Reads a REG_SZ or REG_EXPAND_SZ value whole, telling a missing value
    // (ERROR_FILE_NOT_FOUND) from one that cannot be read or is no text
    // (ERROR_UNSUPPORTED_TYPE). type receives the registry type.
    LONG ReadText(const std::wstring& name, std::wstring& text, DWORD& type) const;
    // A REG_DWORD value; -1 when missing, of another type or longer than 4 bytes.
    int GetDword(const std::wstring& name) const;
    // The text up to its first zero character; Windows status, 0 on success.
    LONG SetString(const std::wstring& name, const std::wstring& text);
    LONG SetExpandString(const std::wstring& name, const std::wstring& text);
    LONG SetDword(const std::wstring& name, DWORD value);
    // Names exactly as the enumeration gives them, from position 0 upward;
    // taken again while keys come and go meanwhile.
    std::vector<std::wstring> GetSubKeyNames() const;
    std::vector<std::wstring> GetValueNames() const;

    HKEY root = HKEY_CURRENT_USER;
    HKEY key = nullptr;
    std::wstring subKeyPath;
    REGSAM access = KEY_ALL_ACCESS;

private:
    REGSAM ViewBits() const { return access & (KEY_WOW64_64KEY | KEY_WOW64_32KEY); }
    HKEY BaseFor(bool absolute) const { return absolute || !key ? root : key; }
    void TakeOpened(HKEY opened, const std::wstring& path, bool absolute);
    LONG SetText(const std::wstring& name, const std::wstring& text, DWORD type);
};
