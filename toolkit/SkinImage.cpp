#include "toolkit/SkinImage.h"

#include "common/Handles.h"
#include "common/SystemHelpers.h"

#include <gdiplus.h>
#include <shlwapi.h>

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <cwctype>

namespace {

// Nonzero while GDI+ runs; starting and ending both go by it.
ULONG_PTR gdiplusToken = 0;

// GDI+ is not one of the libraries Windows always takes from the system
// folder: it is loaded from there by full path, never imported, so that a
// gdiplus.dll beside the program is never run.
struct GdiplusCalls {
    using Startup = Gdiplus::Status(WINAPI*)(ULONG_PTR*, const Gdiplus::GdiplusStartupInput*, void*);
    using Shutdown = void(WINAPI*)(ULONG_PTR);
    using FromStream = Gdiplus::Status(WINAPI*)(IStream*, void**);
    using Size = Gdiplus::Status(WINAPI*)(void*, UINT*);
    using LockBits = Gdiplus::Status(WINAPI*)(void*, const Gdiplus::Rect*, UINT, Gdiplus::PixelFormat,
                                              Gdiplus::BitmapData*);
    using UnlockBits = Gdiplus::Status(WINAPI*)(void*, Gdiplus::BitmapData*);
    using Dispose = Gdiplus::Status(WINAPI*)(void*);

    Startup startup = nullptr;
    Shutdown shutdown = nullptr;
    FromStream fromStream = nullptr;
    Size width = nullptr;
    Size height = nullptr;
    LockBits lockBits = nullptr;
    UnlockBits unlockBits = nullptr;
    Dispose dispose = nullptr;
};


// Loaded once; the library stays for the process. Null when it is missing
// or lacks a call.
const GdiplusCalls* GdiplusLibrary()
{
    static const GdiplusCalls* const calls = []() -> const GdiplusCalls* {
        HMODULE library = LoadSystemLibrary(L"gdiplus.dll");
        static GdiplusCalls found;
        if (!library || !FindProcedure(library, "GdiplusStartup", found.startup) ||
            !FindProcedure(library, "GdiplusShutdown", found.shutdown) ||
            !FindProcedure(library, "GdipCreateBitmapFromStream", found.fromStream) ||
            !FindProcedure(library, "GdipGetImageWidth", found.width) || !FindProcedure(library, "GdipGetImageHeight", found.height) ||
            !FindProcedure(library, "GdipBitmapLockBits", found.lockBits) ||
            !FindProcedure(library, "GdipBitmapUnlockBits", found.unlockBits) ||
            !FindProcedure(library, "GdipDisposeImage", found.dispose))
            return nullptr;
        return &found;
    }();
    return calls;
}

bool StartGdiplus()
{
    if (gdiplusToken)
        return true;
    const GdiplusCalls* gdiplus = GdiplusLibrary();
    Gdiplus::GdiplusStartupInput input;
    return gdiplus && gdiplus->startup(&gdiplusToken, &input, nullptr) == Gdiplus::Ok;
}

// A decoded GDI+ bitmap, disposed of with its owner.
class GdiplusBitmap {
public:
    explicit GdiplusBitmap(void* bitmap) : bitmap_(bitmap) {}
    ~GdiplusBitmap()
    {
        if (bitmap_)
            GdiplusLibrary()->dispose(bitmap_);
    }
    GdiplusBitmap(const GdiplusBitmap&) = delete;
    GdiplusBitmap& operator=(const GdiplusBitmap&) = delete;
    void* Get() const { return bitmap_; }

private:
    void* bitmap_;
};

// A DIB section of the size, top-down, 32 bits per pixel.
HBITMAP CreateDib(int width, int height, void** bits)
{
    if (width <= 0 || height <= 0 || width > kMaxSkinImageSide || height > kMaxSkinImageSide)
        return nullptr;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

// The value of key='value' in a description, or empty.
std::wstring DescriptionValue(const std::wstring& text, const wchar_t* key)
{
    const std::wstring pattern = std::wstring(key) + L"='";
    std::size_t at = 0;
    while ((at = text.find(pattern, at)) != std::wstring::npos) {
        // A whole key only: "source" must not match inside another name.
        if (at == 0 || !std::iswalpha(text[at - 1])) {
            const std::size_t begin = at + pattern.size();
            const std::size_t end = text.find(L'\'', begin);
            return end == std::wstring::npos ? std::wstring() : text.substr(begin, end - begin);
        }
        // Goes on behind a match that was only the tail of a longer name: in "profile='a'
        // file='b'" the key "file" passes over the first and yields "b".
        at += pattern.size();
    }
    return std::wstring();
}

std::wstring Trim(const std::wstring& text)
{
    const std::size_t begin = text.find_first_not_of(L" \t\r\n");
    if (begin == std::wstring::npos)
        return std::wstring();
    const std::size_t end = text.find_last_not_of(L" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

void Blend(HDC dc, int x, int y, int w, int h, HDC source, int sx, int sy, int sw, int sh)
{
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0)
        return;
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    // gdi32's own entry: msimg32, which exports AlphaBlend, would be taken
    // from the program's folder when imported.
    GdiAlphaBlend(dc, x, y, w, h, source, sx, sy, sw, sh, blend);
}

// A PNG whose header declares a side beyond the limit: refused before the
// decoder allocates for it.
bool IsOversizedPng(const std::string& bytes)
{
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0)
        return false;
    const auto side = [&bytes](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i)
            value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
        return value;
    };
    return side(16) > static_cast<std::uint32_t>(kMaxSkinImageSide) ||
           side(20) > static_cast<std::uint32_t>(kMaxSkinImageSide);
}

} // namespace

std::shared_ptr<SkinBitmap> SkinBitmap::Decode(const std::string& bytes)
{
    if (bytes.empty() || IsOversizedPng(bytes) || !StartGdiplus())
        return nullptr;
    ComPtr<IStream> stream(
        SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size())));
    if (!stream)
        return nullptr;
    const GdiplusCalls* gdiplus = GdiplusLibrary();
    void* raw = nullptr;
    if (gdiplus->fromStream(stream.Get(), &raw) != Gdiplus::Ok || !raw)
        return nullptr;
    GdiplusBitmap decoded(raw);
    UINT imageWidth = 0;
    UINT imageHeight = 0;
    if (gdiplus->width(raw, &imageWidth) != Gdiplus::Ok || gdiplus->height(raw, &imageHeight) != Gdiplus::Ok)
        return nullptr;
    const int width = static_cast<int>(imageWidth);
    const int height = static_cast<int>(imageHeight);
    if (width <= 0 || height <= 0 || width > kMaxSkinImageSide || height > kMaxSkinImageSide)
        return nullptr;
    Gdiplus::Rect all(0, 0, width, height);
    Gdiplus::BitmapData data = {};
    if (gdiplus->lockBits(raw, &all, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &data) != Gdiplus::Ok)
        return nullptr;
    std::shared_ptr<SkinBitmap> bitmap(new SkinBitmap());
    void* bits = nullptr;
    bitmap->bitmap_ = CreateDib(width, height, &bits);
    if (bitmap->bitmap_) {
        for (int row = 0; row < height; ++row) {
            std::memcpy(static_cast<BYTE*>(bits) + row * width * 4,
                        static_cast<const BYTE*>(data.Scan0) + row * data.Stride, width * 4);
        }
        bitmap->width_ = width;
        bitmap->height_ = height;
    }
    gdiplus->unlockBits(raw, &data);
    return bitmap->bitmap_ ? bitmap : nullptr;
}

SkinBitmap::~SkinBitmap()
{
    if (bitmap_)
        DeleteObject(bitmap_);
}

ImageDescription ImageDescription::Parse(const std::wstring& text)
{
    ImageDescription image;
    const std::wstring trimmed = Trim(text);
    // Text without "file='" is taken whole as the file name, with no source, dest or corner.
    if (trimmed.find(L"file='") == std::wstring::npos) {
        image.file = trimmed;
        return image;
    }
    image.file = Trim(DescriptionValue(trimmed, L"file"));
    // A rectangle that is missing or has fewer than four numbers leaves its flag false, and
    // DrawSkinImage then takes the whole picture or the whole control.
    image.hasSource = ParseRect(DescriptionValue(trimmed, L"source"), image.source);
    image.hasDest = ParseRect(DescriptionValue(trimmed, L"dest"), image.dest);
    // Needs no flag: ParseRect writes only on success, so a missing corner stays all zero, which
    // means plain stretching.
    ParseRect(DescriptionValue(trimmed, L"corner"), image.corner);
    return image;
}

void DrawSkinImage(HDC dc, const RECT& control, const SkinBitmap& bitmap, const ImageDescription& image)
{
    RECT source = image.hasSource ? image.source : RECT{0, 0, bitmap.Width(), bitmap.Height()};
    // Keeps the source inside the picture: a right edge of 120 in a picture 100 wide becomes 100.
    source.right = source.right > bitmap.Width() ? bitmap.Width() : source.right;
    source.bottom = source.bottom > bitmap.Height() ? bitmap.Height() : source.bottom;
    RECT dest = control;
    if (image.hasDest) {
        // With the control at 50,20 the dest "10,5,30,25" becomes 60,25,80,45.
        dest = {control.left + image.dest.left, control.top + image.dest.top, control.left + image.dest.right,
                control.top + image.dest.bottom};
    }
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap.Handle());
    const RECT& c = image.corner;
    const int sw = source.right - source.left;
    const int sh = source.bottom - source.top;
    const int dw = dest.right - dest.left;
    const int dh = dest.bottom - dest.top;
    // Nine parts need a middle to stretch. A source 20 wide with corners of 10 and 10 has none, so
    // the picture is stretched as a whole, as it is without corners.
    if (c.left + c.right >= sw || c.top + c.bottom >= sh || (c.left | c.top | c.right | c.bottom) == 0) {
        Blend(dc, dest.left, dest.top, dw, dh, memory, source.left, source.top, sw, sh);
    } else {
        // Nine parts: the corners keep their size, the edges and the middle stretch.
        const int dx[4] = {dest.left, dest.left + c.left, dest.right - c.right, dest.right};
        const int dy[4] = {dest.top, dest.top + c.top, dest.bottom - c.bottom, dest.bottom};
        // For a dest from 0 to 100, a source from 0 to 50 and corners 10 and 20, dx is 0,10,80,100
        // and sx is 0,10,30,50: the outer columns stay 10 and 20 wide while the middle grows from
        // 20 to 70.
        const int sx[4] = {source.left, source.left + c.left, source.right - c.right, source.right};
        const int sy[4] = {source.top, source.top + c.top, source.bottom - c.bottom, source.bottom};
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                Blend(dc, dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row], memory, sx[col],
                      sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]);
            }
        }
    }
    // The picture must leave the device context before that is deleted; a bitmap can be selected
    // into only one at a time.
    SelectObject(memory, old);
    DeleteDC(memory);
}

// Zero in all four bytes is a transparent pixel in premultiplied form. The caller owns the bitmap;
// null means it could not be created.
HBITMAP CreateTransparentBitmap(int width, int height)
{
    void* bits = nullptr;
    HBITMAP bitmap = CreateDib(width, height, &bits);
    if (bitmap)
        std::memset(bits, 0, static_cast<std::size_t>(width) * height * 4);
    return bitmap;
}

HBITMAP RenderSkinImage(const SkinBitmap& bitmap, const ImageDescription& image, int width, int height)
{
    HBITMAP target = CreateTransparentBitmap(width, height);
    if (!target)
        return nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, target);
    ImageDescription whole = image;
    // dest is relative to a control and there is none here, so the picture fills the whole size.
    whole.hasDest = false;
    DrawSkinImage(dc, RECT{0, 0, width, height}, bitmap, whole);
    SelectObject(dc, old);
    DeleteDC(dc);
    return target;
}

void ShutdownSkinImages()
{
    if (gdiplusToken) {
        GdiplusLibrary()->shutdown(gdiplusToken);
        gdiplusToken = 0;
    }
}
