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

class SkinBitmap {
public:
    // Null when the bytes are no picture GDI+ can read.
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

// A new 32-bit bitmap of the size, wholly transparent.
HBITMAP CreateTransparentBitmap(int width, int height);

// Ends GDI+ once every picture is freed.
void ShutdownSkinImages();
