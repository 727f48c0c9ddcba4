#!/usr/bin/env python3
"""Draws the skin's pictures (skin/images/*.png) from simple shapes.

Plain Python (zlib and struct only), so it runs wherever Python 3 does:
  python3 tools/draw-skin-images.py
Every shape is sampled several times per pixel for smooth edges. The
output is committed; run this again after changing a picture here.
"""
import math
import os
import struct
import sys
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'skin', 'images')

BLUE = (47, 111, 235)
BLUE_HOT = (66, 128, 245)
BLUE_DOWN = (36, 89, 200)
RED = (229, 72, 77)
RED_DOWN = (196, 52, 58)
AMBER = (245, 158, 11)
GREEN = (34, 170, 102)
GREY = (107, 114, 128)
BORDER = (198, 205, 215)
WHITE = (255, 255, 255)


class Canvas:
    def __init__(self, width, height):
        self.w = width
        self.h = height
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(width * height)]  # premultiplied RGBA, 0..1

    def paint(self, inside, color, box=None, samples=4, alpha=1.0):
        """Lays colour over every part of a pixel that inside(x, y) covers.
        color is an (r, g, b) or a function of (x, y) giving one."""
        x0, y0, x1, y1 = box if box else (0, 0, self.w, self.h)
        x0, y0 = max(0, int(math.floor(x0))), max(0, int(math.floor(y0)))
        x1, y1 = min(self.w, int(math.ceil(x1))), min(self.h, int(math.ceil(y1)))
        step = 1.0 / samples
        offsets = [(i + 0.5) * step for i in range(samples)]
        for y in range(y0, y1):
            for x in range(x0, x1):
                hits = 0
                for oy in offsets:
                    for ox in offsets:
                        if inside(x + ox, y + oy):
                            hits += 1
                if not hits:
                    continue
                a = alpha * hits / (samples * samples)
                c = color(x + 0.5, y + 0.5) if callable(color) else color
                p = self.px[y * self.w + x]
                for k in range(3):
                    p[k] = c[k] / 255.0 * a + p[k] * (1 - a)
                p[3] = a + p[3] * (1 - a)

    def save(self, name):
        rows = []
        for y in range(self.h):
            row = bytearray([0])
            for x in range(self.w):
                r, g, b, a = self.px[y * self.w + x]
                if a > 0:
                    row += bytes([min(255, round(r / a * 255)), min(255, round(g / a * 255)),
                                  min(255, round(b / a * 255)), min(255, round(a * 255))])
                else:
                    row += b'\0\0\0\0'
            rows.append(bytes(row))
        raw = zlib.compress(b''.join(rows), 9)

        def chunk(kind, data):
            return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)

        png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', self.w, self.h, 8, 6, 0, 0, 0))
        png += chunk(b'IDAT', raw) + chunk(b'IEND', b'')
        with open(os.path.join(OUT, name), 'wb') as f:
            f.write(png)


# Shapes: each returns a test inside(x, y).
def rounded_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r_in, r_out, start=None, end=None):
    """A ring, or the part of it from angle start to end (degrees, clockwise from 12 o'clock)."""
    def inside(x, y):
        d = (x - cx) ** 2 + (y - cy) ** 2
        if d < r_in * r_in or d > r_out * r_out:
            return False
        if start is None:
            return True
        angle = math.degrees(math.atan2(x - cx, -(y - cy))) % 360
        return start <= angle <= end if start <= end else angle >= start or angle <= end
    return inside


def segment(x0, y0, x1, y1, width):
    """A line with round ends."""
    r = width / 2.0

    def inside(x, y):
        dx, dy = x1 - x0, y1 - y0
        length = dx * dx + dy * dy
        t = 0 if length == 0 else max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length))
        px, py = x0 + t * dx, y0 + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= r * r
    return inside


def polygon(points):
    def inside(x, y):
        result = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                result = not result
            j = i
        return result
    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(shape, hole):
    return lambda x, y: shape(x, y) and not hole(x, y)


def mix(a, b, t):
    return tuple(round(a[k] + (b[k] - a[k]) * t) for k in range(3))


def gradient(a, b, width, height, angle=0.35):
    """From a at the top left to b at the bottom right."""
    def color(x, y):
        t = (x / width) * angle + (y / height) * (1 - angle)
        return mix(a, b, max(0.0, min(1.0, t)))
    return color


def full(c):
    return lambda x, y: True


# Pictures.
def message_icons():
    s = 48
    c = Canvas(s, s)
    c.paint(circle(24, 24, 22), BLUE)
    c.paint(circle(24, 14.5, 3.2), WHITE)
    c.paint(segment(24, 22, 24, 35, 5.6), WHITE)
    c.save('msg_info.png')

    c = Canvas(s, s)
    # A triangle with rounded corners: its edges drawn as thick round lines.
    a, b, d = (24, 6.5), (43.5, 41), (4.5, 41)
    c.paint(union(polygon([a, b, d]), segment(*a, *b, 6), segment(*b, *d, 6), segment(*d, *a, 6)), AMBER)
    c.paint(segment(24, 18, 24, 29, 5), WHITE)
    c.paint(circle(24, 36, 2.9), WHITE)
    c.save('msg_warning.png')

    c = Canvas(s, s)
    c.paint(circle(24, 24, 22), RED)
    c.paint(segment(16.5, 16.5, 31.5, 31.5, 5), WHITE)
    c.paint(segment(31.5, 16.5, 16.5, 31.5, 5), WHITE)
    c.save('msg_critical.png')

    c = Canvas(s, s)
    c.paint(circle(24, 24, 22), BLUE)
    c.paint(ring(24, 18.5, 4.2, 9.2, 270, 135), WHITE)
    c.paint(segment(27.6, 24.6, 24, 28, 5), WHITE)
    c.paint(segment(24, 28, 24, 29.5, 5), WHITE)
    c.paint(circle(24, 36.5, 3), WHITE)
    c.save('msg_question.png')


def button_face(c, x0, y0, x1, y1, style, state):
    """A button face: style 'primary' (blue) or 'secondary' (white with a
    border); state 0 normal, 1 hot, 2 pushed, 3 disabled."""
    r = 5
    if style == 'primary':
        fill = (BLUE, BLUE_HOT, BLUE_DOWN, (160, 188, 240))[state]
        c.paint(rounded_rect(x0, y0, x1, y1, r), fill, (x0, y0, x1, y1))
    else:
        edge = (BORDER, (168, 178, 192), (150, 160, 176), (225, 229, 235))[state]
        fill = (WHITE, (243, 246, 250), (232, 237, 244), (248, 249, 251))[state]
        c.paint(rounded_rect(x0, y0, x1, y1, r), edge, (x0, y0, x1, y1))
        c.paint(rounded_rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, r - 1), fill, (x0, y0, x1, y1))


def buttons():
    for state, name in enumerate(('normal', 'hover', 'click')):
        c = Canvas(88, 30)
        button_face(c, 0, 0, 88, 30, 'primary', state)
        c.save('Ok_%s.png' % name)

    # Secondary buttons at x 0..88, primary at 98..186; normal, hot, pushed
    # at y 240, 280, 320 (30 high).
    c = Canvas(186, 350)
    for state in range(3):
        y = 240 + 40 * state
        button_face(c, 0, y, 88, y + 30, 'secondary', state)
        button_face(c, 98, y, 186, y + 30, 'primary', state)
    c.save('button.png')

    # Stretchable faces: four states (normal, hot, pushed, disabled) of
    # 24 x 36 one above the other, used with corner='8,8,8,8'.
    for style in ('primary', 'secondary'):
        c = Canvas(24, 144)
        for state in range(4):
            button_face(c, 0, 36 * state, 24, 36 * state + 36, style, state)
        c.save('btn_%s.png' % style)

    for state, name in enumerate(('normal', 'hover', 'click')):
        for glyph in ('finish', 'execute'):
            c = Canvas(136, 36)
            button_face(c, 0, 0, 136, 36, 'primary', state)
            if glyph == 'finish':
                c.paint(union(segment(17, 18.5, 21, 22.5, 2.4), segment(21, 22.5, 28.5, 14, 2.4)), WHITE)
            else:
                c.paint(polygon([(18, 12), (29, 18), (18, 24)]), WHITE)
            c.save('%s_%s.png' % (glyph, name))


def caption_buttons():
    """Close and minimise: grey marks for white title bars, white ones
    ("_light") for coloured headers."""
    for state, name in enumerate(('normal', 'hover', 'click')):
        for light in (False, True):
            suffix = '_light' if light else ''
            mark = WHITE if light or state else GREY
            c = Canvas(40, 40)
            if state:
                c.paint(full(None), (RED, RED_DOWN)[state - 1])
            c.paint(union(segment(15, 15, 25, 25, 1.6), segment(25, 15, 15, 25, 1.6)), mark)
            c.save('close%s_%s.png' % (suffix, name))

            c = Canvas(40, 40)
            if state:
                if light:
                    c.paint(full(None), WHITE, alpha=(0.18, 0.28)[state - 1])
                else:
                    c.paint(full(None), ((229, 233, 239), (214, 220, 228))[state - 1])
            c.paint(segment(15, 20.5, 25, 20.5, 1.6), WHITE if light else GREY)
            c.save('min%s_%s.png' % (suffix, name))


def check_boxes():
    for name in ('checked', 'unchecked', 'halfChecked'):
        c = Canvas(15, 15)
        if name == 'unchecked':
            c.paint(rounded_rect(0.5, 0.5, 14.5, 14.5, 3), (160, 169, 182))
            c.paint(rounded_rect(1.7, 1.7, 13.3, 13.3, 2), WHITE)
        else:
            c.paint(rounded_rect(0.5, 0.5, 14.5, 14.5, 3), BLUE)
            if name == 'checked':
                c.paint(union(segment(4, 7.8, 6.4, 10.2, 1.8), segment(6.4, 10.2, 11.2, 4.9, 1.8)), WHITE)
            else:
                c.paint(segment(4.2, 7.5, 10.8, 7.5, 2), WHITE)
        c.save('blue_%s.png' % name)

    # A needed component's box: checked, drawn disabled (it cannot change).
    c = Canvas(15, 15)
    c.paint(rounded_rect(0.5, 0.5, 14.5, 14.5, 3), (160, 169, 182))
    c.paint(union(segment(4, 7.8, 6.4, 10.2, 1.8), segment(6.4, 10.2, 11.2, 4.9, 1.8)), WHITE)
    c.save('blue_checked_needed.png')

    # Folder arrows of the tree: normal and hot, collapsed (b) and open (a).
    for name, points in (('b', ((6, 4), (10, 8), (6, 12))), ('a', ((4, 6), (8, 10), (12, 6)))):
        c = Canvas(32, 16)
        for i, colour in enumerate((GREY, BLUE)):
            (ax, ay), (bx, by), (cx, cy) = points
            c.paint(union(segment(ax + 16 * i, ay, bx + 16 * i, by, 1.8),
                          segment(bx + 16 * i, by, cx + 16 * i, cy, 1.8)), colour)
        c.save('treeview_%s.png' % name)


def progress():
    c = Canvas(16, 8)
    c.paint(rounded_rect(0, 0, 16, 8, 4), (226, 231, 238))
    c.save('progress_bk.png')
    c = Canvas(16, 8)
    c.paint(rounded_rect(0, 0, 16, 8, 4), lambda x, y: mix((88, 146, 255), BLUE, y / 8))
    c.save('progress_fore.png')
    c = Canvas(16, 8)
    c.paint(rounded_rect(0, 0, 16, 8, 4), WHITE, alpha=0.28)
    c.save('progress_light_bk.png')
    c = Canvas(16, 8)
    c.paint(rounded_rect(0, 0, 16, 8, 4), WHITE)
    c.save('progress_light_fore.png')


def decorations(c, w, h, seed):
    """Soft light circles and rings over a coloured area."""
    shapes = [
        (circle(w * 0.86, h * 0.18, h * 0.55), 0.10),
        (circle(w * 0.70, h * 1.05, h * 0.45), 0.08),
        (ring(w * 0.12, h * 0.15, h * 0.30, h * 0.34), 0.12),
        (circle(w * (0.35 + 0.1 * seed), h * 0.82, h * 0.10), 0.10),
    ]
    for shape, alpha in shapes:
        c.paint(shape, WHITE, samples=2, alpha=alpha)


def logo(c, x, y, size):
    """The product's mark: a box with a lid on a rounded square."""
    c.paint(rounded_rect(x, y, x + size, y + size, size * 0.22), WHITE, (x, y, x + size, y + size))
    u = size / 20.0
    body = polygon([(x + 5 * u, y + 8 * u), (x + 15 * u, y + 8 * u), (x + 15 * u, y + 15.5 * u), (x + 5 * u, y + 15.5 * u)])
    lid = polygon([(x + 4 * u, y + 5 * u), (x + 16 * u, y + 5 * u), (x + 16 * u, y + 8 * u), (x + 4 * u, y + 8 * u)])
    c.paint(union(body, lid), BLUE, (x, y, x + size, y + size))
    c.paint(segment(x + 8.5 * u, y + 10.5 * u, x + 11.5 * u, y + 10.5 * u, 1.3 * u), WHITE, (x, y, x + size, y + size))


def backgrounds():
    # The header band of the pages; narrower or lower headers take its
    # top-left part.
    w, h = 640, 132
    c = Canvas(w, h)
    c.paint(full(None), gradient((36, 92, 214), (76, 140, 250), w, h, 0.8), samples=1)
    decorations(c, w, h, 0)
    c.save('header.png')

    w, h = 480, 270
    c = Canvas(w, h)
    c.paint(full(None), gradient((36, 92, 214), (82, 146, 252), w, h, 0.6), samples=1)
    decorations(c, w, h, 1)
    logo(c, 212, 62, 56)
    c.save('loading_bk.png')

    w, h = 640, 290
    c = Canvas(w, h)
    c.paint(full(None), gradient((30, 84, 204), (90, 150, 255), w, h, 0.7), samples=1)
    decorations(c, w, h, 2)
    # A window with the product's mark, drawn in light strokes; no bar of
    # its own, the page has the one that moves.
    dy = 26
    c.paint(rounded_rect(220, 58 + dy, 420, 186 + dy, 10), WHITE, samples=2, alpha=0.95)
    c.paint(rounded_rect(220, 58 + dy, 420, 82 + dy, 10), (226, 234, 250), (220, 58 + dy, 420, 82 + dy), samples=2)
    c.paint(rounded_rect(220, 74 + dy, 420, 82 + dy, 0), (226, 234, 250), (220, 74 + dy, 420, 82 + dy), samples=1)
    for i, x in enumerate((234, 246, 258)):
        c.paint(circle(x, 70 + dy, 3.5), ((255, 95, 87), (254, 188, 46), (40, 200, 64))[i])
    logo(c, 300, 114 + dy, 40)
    c.save('ZylInstallProcessBack.png')

    c = Canvas(20, 20)
    c.paint(rounded_rect(0, 0, 20, 20, 4.5), BLUE)
    body = polygon([(5, 8), (15, 8), (15, 15.5), (5, 15.5)])
    lid = polygon([(4, 5), (16, 5), (16, 8), (4, 8)])
    c.paint(union(body, lid), WHITE)
    c.paint(segment(8.5, 10.5, 11.5, 10.5, 1.3), BLUE)
    c.save('logo.png')

    c = Canvas(20, 20)
    logo(c, 0, 0, 20)
    c.save('logo_light.png')

    c = Canvas(64, 64)
    c.paint(circle(32, 32, 30), GREEN)
    c.paint(union(segment(19, 33, 28, 42, 5.5), segment(28, 42, 45, 23, 5.5)), WHITE)
    c.save('success.png')


def main():
    os.makedirs(OUT, exist_ok=True)
    for step in (message_icons, buttons, caption_buttons, check_boxes, progress, backgrounds):
        step()
        sys.stdout.write('.')
        sys.stdout.flush()
    print(' done')


if __name__ == '__main__':
    main()
