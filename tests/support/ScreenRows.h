#pragma once
// What the display shows of a window, read back from the screen as a user
// would see it (not what the window would paint if asked).
#include <windows.h>

#include <vector>

namespace testsupport {

// The rows of the window's client area from top to bottom up to the
// height given (the whole area for 0) that are black from edge to edge;
// their numbers, counted from the client area's top.
inline std::vector<int> BlackRows(HWND window, int height = 0)
{
    std::vector<int> black;
    RECT client;
    if (!GetClientRect(window, &client))
        return black;
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    const int width = client.right;
    const int rows = height > 0 && height < client.bottom ? height : client.bottom;
    if (width <= 0 || rows <= 0)
        return black;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -rows;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap && bits) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, rows, screen, origin.x, origin.y, SRCCOPY | CAPTUREBLT);
        GdiFlush();
        const auto* pixels = static_cast<const DWORD*>(bits);
        for (int y = 0; y < rows; ++y) {
            bool allBlack = true;
            for (int x = 0; x < width && allBlack; ++x)
                allBlack = (pixels[y * width + x] & 0xFFFFFF) == 0;
            if (allBlack)
                black.push_back(y);
        }
        SelectObject(memory, old);
    }
    if (bitmap)
        DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return black;
}

} // namespace testsupport
