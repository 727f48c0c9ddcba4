#!/usr/bin/env python3
"""Draws a program's icon (16, 32 and 48 pixels, 32-bit) as an .ico file.

Plain Python (struct only):
  python3 tools/draw-program-icon.py uninstall/program/Uninstall.ico
The output is committed; run this again after changing the drawing here.
A rounded blue square with a white box whose lid is lifted: the product
being taken out.
"""
import struct
import sys

BLUE = (47, 111, 235)
BLUE_DARK = (36, 89, 200)
WHITE = (255, 255, 255)


def inside_rounded(x, y, size, radius):
    cx = min(max(x, radius), size - radius)
    cy = min(max(y, radius), size - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def pixel(x, y, size):
    """The colour (r, g, b, a) at the pixel's centre of an icon of the size."""
    u, v = (x + 0.5) / size, (y + 0.5) / size
    if not inside_rounded(u, v, 1.0, 0.2):
        return (0, 0, 0, 0)
    # The box: body below, lid lifted above it.
    if 0.25 <= u <= 0.75 and 0.5 <= v <= 0.8:
        return WHITE + (255,)
    if 0.2 <= u <= 0.8 and 0.3 <= v <= 0.42:
        return WHITE + (255,)
    shade = BLUE if v < 0.5 else BLUE_DARK
    return shade + (255,)


def image(size):
    rows = []
    for y in range(size - 1, -1, -1):  # bottom-up, as bitmaps are
        row = b''
        for x in range(size):
            r, g, b, a = pixel(x, y, size)
            row += struct.pack('BBBB', b, g, r, a)
        rows.append(row)
    colour = b''.join(rows)
    mask_stride = ((size + 31) // 32) * 4
    mask = b'\0' * (mask_stride * size)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
    return header + colour + mask


def main(path):
    sizes = [16, 32, 48]
    images = [image(s) for s in sizes]
    out = struct.pack('<HHH', 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for size, data in zip(sizes, images):
        out += struct.pack('<BBBBHHII', size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(path, 'wb') as f:
        f.write(out + b''.join(images))


if __name__ == '__main__':
    main(sys.argv[1])
