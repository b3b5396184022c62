"""The pictures of the demo's extra screens: the recollection screen, the gallery pages
with their thumbnails, the completion digits and the selection tree's plates.

Drawn after the backgrounds, whose PNG files the thumbnails are scaled down from.
Called by make_assets.py; standard library only.
"""
import os
import struct
import zlib

# The recollection screen's places (scene coordinates).
TABS = [(20 + 64 * t, 11, 60, 60) for t in range(5)]
SLOTS = [(470 + 66 * (k % 5), 467 + 32 * (k // 5), 66, 32) for k in range(10)]
BUTTONS = [(626, 0, 172, 34), (707, 531, 80, 69), (550, 531, 78, 69), (628, 531, 64, 69),
           (240, 504, 120, 55), (107, 504, 120, 55), (473, 531, 77, 69)]
TAB_COLOURS = [(200, 110, 120), (110, 160, 210), (120, 180, 120), (200, 170, 90), (160, 130, 200)]

# The gallery's thumbnail slots: 160 x 120, three to a row.
THUMB = (160, 120)
THUMB_AT = [(40, 40), (240, 40), (440, 40), (40, 200), (240, 200), (440, 200)]
# The scene gallery writes the hovered scene's title in the strip (454, 40)-(700, 60),
# so its thumbnails stand in a row below it, and the strip has a plate to be read on.
SCENE_THUMB_AT = [(40, 100), (240, 100), (440, 100)]
CAPTION_PLATE = (448, 34, 258, 32)


def read_png(path, Canvas):
    """Reads back a PNG that Canvas.save_png wrote (8-bit RGB, filter 0 on every row)."""
    with open(path, "rb") as f:
        data = f.read()
    pos, idat, w, h = 8, b"", 0, 0
    while pos < len(data):
        (n,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h = struct.unpack(">II", body[:8])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    c = Canvas(w, h)
    for y in range(h):
        row = raw[y * (3 * w + 1) + 1:(y + 1) * (3 * w + 1)]
        c.px[y * w * 3:(y + 1) * w * 3] = row
    return c


def scaled(src, w, h, Canvas):
    out = Canvas(w, h)
    for y in range(h):
        sy = y * src.h // h
        for x in range(w):
            out.put(x, y, src.get(x * src.w // w, sy))
    return out


def lighter(colour, by=60):
    return tuple(min(255, c + by) for c in colour)


def darker(colour, by=0.5):
    return tuple(int(c * by) for c in colour)


def frame(c, box, colour, width=2):
    x, y, w, h = box
    c.rect(x, y, x + w, y + width, colour)
    c.rect(x, y + h - width, x + w, y + h, colour)
    c.rect(x, y, x + width, y + h, colour)
    c.rect(x + w - width, y, x + w, y + h, colour)


def dots(c, box, n, colour):
    x, y, w, h = box
    for i in range(n):
        c.ellipse(x + (i + 1) * w // (n + 1), y + h // 2, 3, 3, colour)


def recollection_screen(lit, Canvas, mix):
    """"ss_kaiso" (lit False) and "ss_kaiso2", where every button, tab and slot shows lit."""
    c = Canvas(800, 600)
    c.vgradient(0, 600, (30, 34, 62), (12, 14, 30))
    glow = 70 if lit else 0
    for t, box in enumerate(TABS):
        x, y, w, h = box
        c.rect(x, y, x + w, y + h, lighter(darker(TAB_COLOURS[t], 0.7), glow))
        frame(c, box, lighter(TAB_COLOURS[t], glow))
        dots(c, box, t + 1, (250, 250, 250))
    c.rect(26, 71, 442, 125, (24, 26, 48))
    c.rect(31, 140, 431, 486, (18, 20, 40))
    frame(c, (27, 136, 408, 354), (90, 100, 150))
    # The playlist box: a header for the slot's name and ruled rows.
    c.rect(476, 41, 789, 455, (22, 28, 54))
    frame(c, (476, 41, 313, 414), (110, 120, 170))
    c.rect(480, 60, 785, 62, (110, 120, 170))
    for i in range(26):
        c.span(68 + 14 * i + 13, 496, 700, (34, 40, 70))
    for k, box in enumerate(SLOTS):
        x, y, w, h = box
        c.rect(x + 1, y + 1, x + w - 1, y + h - 1, lighter((50, 60, 110), glow))
        frame(c, box, lighter((120, 130, 190), glow), 1)
        dots(c, (x, y, w, h), k % 5 + 1, (200, 210, 240) if k < 5 else (240, 200, 160))
    colours = [(150, 60, 60), (60, 140, 90), (130, 110, 60), (120, 70, 120), (60, 110, 150),
               (60, 140, 90), (90, 90, 150)]
    for i, box in enumerate(BUTTONS):
        x, y, w, h = box
        c.rect(x, y, x + w, y + h, lighter(colours[i], glow))
        frame(c, box, lighter(colours[i], 60 + glow // 2))
        # A play triangle on the play buttons, a bar on the others.
        cx, cy = x + w // 2, y + h // 2
        if i in (1, 5):
            for d in range(12):
                c.span(cy - 12 + d, cx - 6, cx - 6 + d, (250, 250, 250))
                c.span(cy + 12 - d, cx - 6, cx - 6 + d, (250, 250, 250))
        else:
            c.rect(cx - 12, cy - 2, cx + 12, cy + 2, (250, 250, 250))
    return c


def tab_strips(Canvas):
    """"ss_kaiso_p": the sub-tab strips of tabs 0..2 (rows 0, 27, 54), the second-row
    strips (81 for sub-tabs 0..2, 108 for sub-tab 3), and below them the lit cells the
    current choice is cut from (135 + the strip's row)."""
    c = Canvas(430, 270, (24, 26, 48))
    strips = [(0, 5, TAB_COLOURS[0]), (27, 5, TAB_COLOURS[1]), (54, 5, TAB_COLOURS[2]),
              (81, 6, (150, 150, 170)), (108, 5, (150, 150, 170))]
    for y, cells, colour in strips:
        for lit in (False, True):
            top = y + (135 if lit else 0)
            for i in range(cells):
                box = (12 + 68 * i, top + 2, 64, 23)
                x, yy, w, h = box
                c.rect(x, yy, x + w, yy + h, lighter(darker(colour, 0.6), 90 if lit else 0))
                dots(c, box, i + 1, (250, 250, 250))
    return c


def gallery_pages(thumbs, Canvas, title_colour, places=THUMB_AT, caption=None):
    """The three pictures of a gallery page: as shown (thumbnails veiled, the look of a
    slot partly seen), highlighted, and with every thumbnail clear."""
    pages = []
    for look in ("shown", "lit", "clear"):
        c = Canvas(800, 600)
        c.vgradient(0, 600, title_colour, (10, 10, 20))
        if caption:
            x, y, w, h = caption
            c.rect(x, y, x + w, y + h, (20, 16, 30))
            frame(c, caption, (120, 100, 140), 1)
        for (x, y), thumb in zip(places, thumbs):
            c.rect(x - 4, y - 4, x + THUMB[0] + 4, y + THUMB[1] + 4,
                   (250, 230, 150) if look == "lit" else (70, 70, 90))
            if thumb is not None:
                c.blit(thumb, x, y)
                if look == "shown":
                    for yy in range(y, y + THUMB[1]):
                        c.blend_span(yy, x, x + THUMB[0], (20, 20, 40), 0.45)
                elif look == "lit":
                    for yy in range(y, y + THUMB[1]):
                        c.blend_span(yy, x, x + THUMB[0], (255, 240, 200), 0.25)
            else:
                c.rect(x, y, x + THUMB[0], y + THUMB[1], (60, 60, 80))
        # EXIT, and NEXT / PREV, along the bottom right.
        for box, colour in (((660, 540, 120, 40), (160, 70, 70)), ((560, 540, 80, 40), (70, 110, 160)),
                            ((460, 540, 80, 40), (70, 110, 160))):
            x, y, w, h = box
            c.rect(x, y, x + w, y + h, lighter(colour, 80) if look == "lit" else colour)
            frame(c, box, (230, 230, 230))
        pages.append(c)
    return pages


def plate(Canvas):
    """The cover of a slot with nothing seen: the image on the left, its mask on the right."""
    w, h = THUMB
    c = Canvas(2 * w, h)
    c.rect(0, 0, w, h, (40, 40, 60))
    for y in range(0, h, 8):
        c.span(y, 0, w, (60, 60, 90))
    c.ellipse(w // 2, h // 2, 18, 18, (120, 120, 160))
    c.rect(w, 0, 2 * w, h, (255, 255, 255))
    return c


SEGMENTS = {
    "0": "abcdef", "1": "bc", "2": "abged", "3": "abgcd", "4": "fgbc",
    "5": "afgcd", "6": "afgedc", "7": "abc", "8": "abcdefg", "9": "abcdfg",
}


def digits(Canvas):
    """"sys_vwnum": 0..9 stacked, 45 rows each, a 48-pixel image beside its 48-pixel mask."""
    c = Canvas(96, 450)
    for n in range(10):
        top = 45 * n
        on = SEGMENTS[str(n)]
        bars = {"a": (10, 4, 38, 9), "g": (10, 20, 38, 25), "d": (10, 36, 38, 41),
                "f": (6, 6, 11, 22), "b": (37, 6, 42, 22), "e": (6, 23, 11, 39),
                "c": (37, 23, 42, 39)}
        for s, (x0, y0, x1, y1) in bars.items():
            if s in on:
                c.rect(x0, top + y0, x1, top + y1, (250, 220, 120))
                c.rect(48 + x0, top + y0, 48 + x1, top + y1, (255, 255, 255))
    return c



def tree_plate(Canvas, w, h, colour, edge, alpha):
    c = Canvas(w, 2 * h)
    c.rect(0, 0, w, h, colour)
    frame(c, (0, 0, w, h), edge)
    c.rect(0, h, w, 2 * h, (alpha, alpha, alpha))
    frame(c, (0, h, w, h), (255, 255, 255))
    return c


def draw(out, Canvas, mix):
    pic = lambda name: os.path.join(out, "pictures", name + ".png")
    recollection_screen(False, Canvas, mix).save_png(pic("ss_kaiso"))
    recollection_screen(True, Canvas, mix).save_png(pic("ss_kaiso2"))
    tab_strips(Canvas).save_png(pic("ss_kaiso_p"))

    backgrounds = {n: scaled(read_png(pic(n), Canvas), THUMB[0], THUMB[1], Canvas)
                   for n in ("A001", "A002", "A003", "A004", "A005", "A006", "A007")}
    # The picture gallery shows one background a slot (the sea's slot holds the sea
    # and the town); the scene gallery the places of its scenes; the music room two
    # records.
    names = ("A001", "A002", "A004", "A005", "A006", "A007")
    for i, page in enumerate(gallery_pages([backgrounds[n] for n in names], Canvas,
                                           (40, 60, 90))):
        page.save_png(pic("vw_g%d" % (i + 1)))
    for i, page in enumerate(gallery_pages([backgrounds[n] for n in ("A001", "A003", "A004")],
                                           Canvas, (70, 50, 80), SCENE_THUMB_AT, CAPTION_PLATE)):
        page.save_png(pic("vw_s%d" % (i + 1)))
    records = []
    for colour in ((200, 120, 120), (120, 140, 210)):
        r = Canvas(*THUMB, (30, 30, 40))
        r.ellipse(80, 60, 55, 55, colour)
        r.ellipse(80, 60, 10, 10, (30, 30, 40))
        records.append(r)
    for i, page in enumerate(gallery_pages(records, Canvas, (50, 80, 60))):
        page.save_png(pic("vw_m%d" % (i + 1)))
    plate(Canvas).save_png(pic("vw_plate"))
    digits(Canvas).save_png(pic("sys_vwnum"))

    tree_plate(Canvas, 722, 578, (20, 30, 50), (90, 110, 160), 150).save_png(pic("treelv0"))
    tree_plate(Canvas, 300, 40, (60, 70, 130), (160, 170, 230), 255).save_png(pic("tree1a"))
    tree_plate(Canvas, 300, 40, (120, 130, 200), (240, 240, 255), 255).save_png(pic("tree1b"))
    tree_plate(Canvas, 264, 40, (40, 80, 90), (120, 170, 180), 255).save_png(pic("tree2a"))
    tree_plate(Canvas, 264, 40, (80, 150, 160), (220, 250, 255), 255).save_png(pic("tree2b"))
