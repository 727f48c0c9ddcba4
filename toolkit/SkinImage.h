#pragma once
// Pictures of the skin: PNG files decoded once into 32-bit bitmaps with
// premultiplied alpha, and the image descriptions of the layouts, either a
// bare file name or "file='a.png' source='l,t,r,b' dest='l,t,r,b'
// corner='l,t,r,b'" (source: the part of the picture; dest: where it goes,
// relative to the control; corner: edges kept unstretched).
#include "toolkit/SkinLayout.h"

#include <windows.h>

#include <memory>
#include <string>

// The largest width or height of a skin picture or of a bitmap made for
// one, in pixels: a skin declaring more is refused, not allocated.
constexpr int kMaxSkinImageSide = 4096;

class SkinBitmap {
public:
    // Null when the bytes are no picture GDI+ can read, or one wider or
    // higher than kMaxSkinImageSide.
    static std::shared_ptr<SkinBitmap> Decode(const std::string& bytes);
    ~SkinBitmap();
    SkinBitmap(const SkinBitmap&) = delete;
    SkinBitmap& operator=(const SkinBitmap&) = delete;

    HBITMAP Handle() const { return bitmap_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    SkinBitmap() = default;

    HBITMAP bitmap_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

struct ImageDescription {
    std::wstring file;
    bool hasSource = false;
    RECT source = {};
    bool hasDest = false;
    RECT dest = {};
    RECT corner = {};

    static ImageDescription Parse(const std::wstring& text);
};

// Draws the picture as described into the control's rectangle.
void DrawSkinImage(HDC dc, const RECT& control, const SkinBitmap& bitmap, const ImageDescription& image);

// A new 32-bit bitmap of the size with the picture stretched into it, for
// image lists.
HBITMAP RenderSkinImage(const SkinBitmap& bitmap, const ImageDescription& image, int width, int height);

// A new 32-bit bitmap of the size, wholly transparent. Both return null for
// a size outside 1 to kMaxSkinImageSide.
HBITMAP CreateTransparentBitmap(int width, int height);

// Ends GDI+ once every picture is freed.
void ShutdownSkinImages();
