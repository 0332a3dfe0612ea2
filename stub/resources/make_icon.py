#!/usr/bin/env python3
"""Draws the package icon and writes it as a Windows .ico file.

The picture is a parcel with a blue arrow dropping into it, drawn here from
plain shapes at 32 by 32 pixels: its shading, in steps of seven rows, takes
13 colours. The image is stored as a PNG with a palette of those colours
and a transparent one, which Windows reads in icons since Windows Vista:
242 bytes, where the same picture as a bitmap of 16 colours with its mask
took 736, and the resources 512 bytes more of every QUIBfile. The same
picture shaded in steps of three rows took 29 colours.

    make_icon.py OUTPUT.ico
"""
import struct
import sys
import zlib

SIZE = 32

def inside_polygon(x, y, points):
    """Even-odd test of the pixel centre (x + .5, y + .5)."""
    px, py = x + 0.5, y + 0.5
    inside = False
    for i in range(len(points)):
        (x1, y1), (x2, y2) = points[i], points[i - 1]
        if (y1 > py) != (y2 > py):
            if px < x1 + (py - y1) * (x2 - x1) / (y2 - y1):
                inside = not inside
    return inside


def shade(colour, amount):
    return tuple(max(0, min(255, int(c * amount))) for c in colour)


# Each part of the picture: its colour, and how much it darkens from top to
# bottom.
PARTS = {
    "top": ((232, 172, 98), 0.0),
    "front": ((204, 150, 84), 0.012),
    "side": ((150, 108, 58), 0.01),
    "tape": ((236, 214, 150), 0.004),
    "arrow": ((52, 120, 255), 0.03),
    "box edge": ((64, 40, 16), 0.0),
    "arrow edge": ((16, 32, 96), 0.0),
}


def draw():
    """Returns rows of (part, row) cells, top row first; None is transparent."""
    front = [(5, 14), (21, 14), (21, 29), (5, 29)]
    side = [(21, 14), (27, 9), (27, 24), (21, 29)]
    top = [(5, 14), (11, 9), (27, 9), (21, 14)]
    shaft = [(13, 0), (19, 0), (19, 9), (13, 9)]
    head = [(8, 9), (24, 9), (16, 17)]
    parts = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            part = None
            if inside_polygon(x, y, top):
                part = "tape" if 13 <= x - (14 - y) * 1.2 <= 16 else "top"
            elif inside_polygon(x, y, front):
                part = "tape" if 12 <= x <= 14 else "front"
            elif inside_polygon(x, y, side):
                part = "side"
            if inside_polygon(x, y, shaft) or inside_polygon(x, y, head):
                part = "arrow"
            row.append(part)
        parts.append(row)
    # An outline wherever a drawn pixel borders a transparent one.
    outlined = [row[:] for row in parts]
    for y in range(SIZE):
        for x in range(SIZE):
            if parts[y][x] is None:
                continue
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                nx, ny = x + dx, y + dy
                if not (0 <= nx < SIZE and 0 <= ny < SIZE) or parts[ny][nx] is None:
                    outlined[y][x] = "arrow edge" if parts[y][x] == "arrow" else "box edge"
                    break
    return outlined


def colour_of(part, y):
    rgb, fade = PARTS[part]
    # The shading steps every seven rows: smooth enough at this size, and
    # it keeps the palette within 16 colours.
    return shade(rgb, 1.0 - fade * (y // 7 * 7))


def nearest(colour, palette):
    return min(range(len(palette)),
               key=lambda i: sum((a - b) ** 2 for a, b in zip(colour, palette[i])))


def png_chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data +
            struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


def image(parts):
    """The icon image: a PNG of 8-bit palette indices, index 0 transparent."""
    pixels = [[None if p is None else colour_of(p, y) for p in row]
              for y, row in enumerate(parts)]
    # Index 0 is the transparent one, which no drawn pixel uses.
    palette = [(0, 0, 0)] + sorted({c for row in pixels for c in row
                                    if c is not None} - {(0, 0, 0)})
    assert len(palette) <= 16
    # Each row behind filter byte 0 (none), top row first.
    rows = b"".join(b"\0" + bytes(0 if c is None else nearest(c, palette) for c in row)
                    for row in pixels)
    return (b"\x89PNG\r\n\x1a\n" +
            png_chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 3, 0, 0, 0)) +
            png_chunk(b"PLTE", b"".join(bytes(c) for c in palette)) +
            png_chunk(b"tRNS", b"\0") +
            png_chunk(b"IDAT", zlib.compress(rows, 9)) +
            png_chunk(b"IEND", b""))


def main():
    data = image(draw())
    # One image: 32 by 32, 8 bits a pixel, stored as a PNG.
    out = struct.pack("<HHH", 0, 1, 1)
    out += struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 8, len(data), 6 + 16)
    out += data
    with open(sys.argv[1], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
