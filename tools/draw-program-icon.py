#!/usr/bin/env python3
"""Draws the installer program's icon (install/program/Install.ico): the
skin's product mark, blue on white, at the sizes Windows asks for, each
stored as a PNG image inside the icon file.

Plain Python, with the shapes of tools/draw-skin-images.py:
  python3 tools/draw-program-icon.py
The output is committed; run this again after changing the mark.
"""
import importlib.util
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, '..', 'install', 'program', 'Install.ico')

spec = importlib.util.spec_from_file_location('skin', os.path.join(HERE, 'draw-skin-images.py'))
skin = importlib.util.module_from_spec(spec)
spec.loader.exec_module(skin)


def mark(size):
    c = skin.Canvas(size, size)
    u = size / 20.0
    c.paint(skin.rounded_rect(0, 0, size, size, 4.5 * u), skin.BLUE)
    body = skin.polygon([(5 * u, 8 * u), (15 * u, 8 * u), (15 * u, 15.5 * u), (5 * u, 15.5 * u)])
    lid = skin.polygon([(4 * u, 5 * u), (16 * u, 5 * u), (16 * u, 8 * u), (4 * u, 8 * u)])
    c.paint(skin.union(body, lid), skin.WHITE)
    c.paint(skin.segment(8.5 * u, 10.5 * u, 11.5 * u, 10.5 * u, 1.3 * u), skin.BLUE)
    return c.png()


def main():
    sizes = (16, 24, 32, 48, 256)
    images = [mark(size) for size in sizes]
    header = struct.pack('<HHH', 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries = b''
    for size, image in zip(sizes, images):
        side = 0 if size >= 256 else size
        entries += struct.pack('<BBBBHHII', side, side, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    with open(OUT, 'wb') as f:
        f.write(header + entries + b''.join(images))
    print(OUT)


if __name__ == '__main__':
    main()
