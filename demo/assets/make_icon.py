#!/usr/bin/env python3
"""Draws the player's application icon: a paper lantern glowing in the night fog.

Shapes are signed distance functions, so every edge is anti-aliased from its exact
distance; the result is the same on every run. Standard library only.
usage: make_icon.py OUT.png [SIZE]   (SIZE defaults to 256)
"""
import math
import struct
import sys
import zlib


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def mix(a, b, t):
    return tuple(a[k] + (b[k] - a[k]) * t for k in range(3))


# The size of one output pixel in design units (256 / SIZE): edges soften over it.
PIXEL = 1.0


def cover(distance):
    """Coverage of a pixel whose centre lies `distance` outside a shape's edge."""
    return clamp(0.5 - distance / PIXEL)


def rounded_box(x, y, x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    qx = abs(x - cx) - ((x1 - x0) / 2 - r)
    qy = abs(y - cy) - ((y1 - y0) / 2 - r)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - r


def ellipse(x, y, cx, cy, rx, ry):
    # Distance scaled by the smaller radius: close enough to exact for soft edges.
    k = math.hypot((x - cx) / rx, (y - cy) / ry)
    return (k - 1.0) * min(rx, ry)


def over(dst, colour, alpha):
    """Paints colour with alpha over an RGBA pixel (straight alpha)."""
    r, g, b, a = dst
    out_a = alpha + a * (1 - alpha)
    if out_a <= 0:
        return (0.0, 0.0, 0.0, 0.0)
    blend = lambda c, d: (c * alpha + d * a * (1 - alpha)) / out_a
    return (blend(colour[0], r), blend(colour[1], g), blend(colour[2], b), out_a)


def pixel(x, y):
    """The icon at a point of its 256 x 256 design grid."""
    p = (0.0, 0.0, 0.0, 0.0)
    # The night: a rounded tile, deep blue at the top, violet where the fog lies.
    tile = cover(rounded_box(x, y, 12, 12, 244, 244, 46))
    if tile <= 0:
        return p
    p = over(p, mix((22, 30, 78), (88, 70, 128), clamp((y - 12) / 232)), tile)
    # Stars above the lantern.
    for sx, sy, sr in ((52, 50, 2.2), (196, 44, 2.6), (214, 96, 1.6), (40, 110, 1.5)):
        p = over(p, (255, 250, 225), cover(math.hypot(x - sx, y - sy) - sr) * tile)
    # The glow the lantern throws into the fog.
    d = math.hypot(x - 128, (y - 130) * 1.1)
    p = over(p, (255, 190, 110), 0.55 * math.exp(-(d / 70) ** 2) * tile)
    # The handle and the hanging cord.
    p = over(p, (40, 28, 32), cover(abs(x - 128) - 2.0) * cover(abs(y - 40) - 14) * tile)
    p = over(p, (40, 28, 32), cover(abs(math.hypot(x - 128, y - 62) - 14) - 2.2) *
             cover(y - 62) * tile)
    # The paper body, brightest in its middle, with its ribs.
    body = cover(ellipse(x, y, 128, 132, 50, 60))
    if body > 0:
        t = clamp(math.hypot((x - 128) / 50, (y - 128) / 60))
        paper = mix((255, 238, 170), (232, 120, 52), t ** 1.6)
        p = over(p, paper, body * tile)
        for rib in range(84, 184, 16):
            p = over(p, (150, 62, 30), 0.55 * cover(abs(y - rib) - 0.9) * body * tile)
        p = over(p, (150, 62, 30), 0.45 * cover(abs(x - 128) - 0.9) * body * tile)
    # The wooden caps above and below.
    p = over(p, (52, 34, 34), cover(rounded_box(x, y, 100, 66, 156, 80, 4)) * tile)
    p = over(p, (52, 34, 34), cover(rounded_box(x, y, 104, 184, 152, 198, 4)) * tile)
    # Two banks of fog drifting across the foot of the tile.
    for base, amp, phase, alpha in ((206, 7, 0.0, 0.45), (224, 6, 1.7, 0.6)):
        edge = base + amp * math.sin(x / 26 + phase)
        p = over(p, (226, 226, 240), alpha * cover(edge - y) * tile)
    return p


def draw(size):
    global PIXEL
    scale = PIXEL = 256 / size
    rows = []
    for j in range(size):
        row = bytearray(b"\0")  # PNG filter type 0 for the row
        for i in range(size):
            r, g, b, a = pixel((i + 0.5) * scale, (j + 0.5) * scale)
            row += bytes((int(r + 0.5), int(g + 0.5), int(b + 0.5), int(a * 255 + 0.5)))
        rows.append(bytes(row))
    return b"".join(rows)


def save_png(path, size, raw):
    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    size = int(sys.argv[2]) if len(sys.argv) > 2 else 256
    save_png(sys.argv[1], size, draw(size))


if __name__ == "__main__":
    main()
