#!/usr/bin/env python3
"""Draws the package icon and writes it as a Windows .ico file.

The picture is a parcel with a blue arrow dropping into it, drawn here from
plain shapes at 32 by 32 pixels, in one image of 16 colours (4 bits a
pixel: its shading, in steps of seven rows, takes 13 colours, and black),
its palette cut to the colours used. Windows shows it as drawn on every
display of 16 colours or more. The same picture shaded in steps of three
rows took 29 colours, and 8 bits a pixel: 564 bytes more of the
resources, and 512 more of every QUIBfile.

    make_icon.py OUTPUT.ico
"""
import struct
import sys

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


def image(parts):
    """The icon image: BITMAPINFOHEADER, palette, colour bits, mask bits."""
    pixels = [[None if p is None else colour_of(p, y) for p in row]
              for y, row in enumerate(parts)]
    # Index 0 is black: transparent pixels use it, so that the colour bits
    # leave the screen under them unchanged.
    palette = [(0, 0, 0)] + sorted({c for row in pixels for c in row
                                    if c is not None} - {(0, 0, 0)})
    # The image lists only the colours it uses (biClrUsed).
    assert len(palette) <= 16
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0, 0, 0, 0,
                         len(palette), 0)
    colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    xor = bytearray()
    mask = bytearray()
    for row in reversed(pixels):  # bitmaps are stored bottom row first
        indices = [0 if c is None else nearest(c, palette) for c in row]
        # Two pixels a byte, the left one in the high half: 16 bytes a row.
        xor += bytes(indices[i] << 4 | indices[i + 1] for i in range(0, SIZE, 2))
        bitsrow = 0
        for c in row:
            bitsrow = (bitsrow << 1) | (1 if c is None else 0)
        mask += struct.pack(">I", bitsrow)  # 32 pixels: exactly one aligned row
    return header + colours + bytes(xor) + bytes(mask)


def main():
    data = image(draw())
    # One image: 32 by 32, 16 colours, 1 plane, 4 bits.
    out = struct.pack("<HHH", 0, 1, 1)
    out += struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(data), 6 + 16)
    out += data
    with open(sys.argv[1], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
