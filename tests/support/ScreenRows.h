#pragma once
// What the display shows of a window, read back from the screen as a user
// would see it (not what the window would paint if asked).
#include <windows.h>

#include <vector>

namespace testsupport {

// The window's client area as the screen shows it, rows from top to bottom
// up to the height given (the whole area for 0), 0x00RRGGBB each; width
// tells the pixels of a row. Empty when it cannot be read.
inline std::vector<DWORD> ScreenPixels(HWND window, int height, int& width)
{
    std::vector<DWORD> pixels;
    width = 0;
    RECT client;
    if (!GetClientRect(window, &client))
        return pixels;
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    const int rows = height > 0 && height < client.bottom ? height : client.bottom;
    if (client.right <= 0 || rows <= 0)
        return pixels;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = client.right;
    info.bmiHeader.biHeight = -rows;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap && bits) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, client.right, rows, screen, origin.x, origin.y, SRCCOPY | CAPTUREBLT);
        GdiFlush();
        const auto* read = static_cast<const DWORD*>(bits);
        pixels.assign(read, read + static_cast<size_t>(client.right) * rows);
        width = client.right;
        SelectObject(memory, old);
    }
    if (bitmap)
        DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    for (DWORD& pixel : pixels)
        pixel &= 0xFFFFFF;
    return pixels;
}

// The rows of the window's client area from top to bottom up to the
// height given (the whole area for 0) that hold a black stretch at least
// that many pixels long (the whole width for 0: black from edge to edge);
// their numbers, counted from the client area's top.
inline std::vector<int> BlackRows(HWND window, int height = 0, int stretch = 0)
{
    std::vector<int> black;
    int width = 0;
    const std::vector<DWORD> pixels = ScreenPixels(window, height, width);
    const int needed = stretch > 0 && stretch < width ? stretch : width;
    for (size_t row = 0; width > 0 && row < pixels.size() / width; ++row) {
        int run = 0;
        int longest = 0;
        for (int x = 0; x < width; ++x) {
            run = pixels[row * width + x] == 0 ? run + 1 : 0;
            longest = run > longest ? run : longest;
        }
        if (longest >= needed)
            black.push_back(static_cast<int>(row));
    }
    return black;
}

} // namespace testsupport
