#!/usr/bin/env python3
"""Draws the two large built-in pictures and compiles them into the program.

    python3 controls/images/make_jpegs.py

writes, beside this script:
  splash.jpg  200 x 200, the picture of the start-up splash
  logo.jpg     84 x 40,  the logo of the About box
  builtin_image_jpeg.cpp  the bytes of both files as constant arrays

The pictures are drawn here in plain Python (shapes sampled 4 x 4 per pixel
for smooth edges, letters from a small stroke font) and compressed by cjpeg
(libjpeg-turbo-progs) as baseline, 8-bit, three-component JFIF files, which is
what the program's JPEG decoder expects of them. Run it again after changing a
picture and commit all three outputs.
"""

import math
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SS = 4  # samples per pixel along each axis


class Canvas:
    def __init__(self, width, height, colour):
        self.w, self.h = width, height
        self.px = [list(colour) for _ in range(width * height)]

    # --- masks: one byte per sample, SS x SS samples per pixel -------------
    def mask(self):
        return Mask(self.w, self.h)

    def fill(self, mask, colour, alpha=1.0):
        """Blends a colour (an (r, g, b) tuple or a function of the pixel
        centre) over the pixels the mask covers."""
        full = SS * SS
        for y in range(max(0, mask.y0 // SS), min(self.h, mask.y1 // SS + 1)):
            row = mask.bits[y * SS * mask.sw:(y + 1) * SS * mask.sw]
            for x in range(max(0, mask.x0 // SS), min(self.w, mask.x1 // SS + 1)):
                n = 0
                for sy in range(SS):
                    base = sy * mask.sw + x * SS
                    n += sum(row[base:base + SS])
                if n == 0:
                    continue
                a = alpha * n / full
                c = colour(x + 0.5, y + 0.5) if callable(colour) else colour
                p = self.px[y * self.w + x]
                for i in range(3):
                    p[i] = p[i] * (1 - a) + c[i] * a

    def ppm(self):
        out = bytearray(b"P6\n%d %d\n255\n" % (self.w, self.h))
        for p in self.px:
            out.extend(max(0, min(255, int(round(v)))) for v in p)
        return bytes(out)


class Mask:
    def __init__(self, width, height):
        self.sw, self.sh = width * SS, height * SS
        self.bits = bytearray(self.sw * self.sh)
        self.x0, self.y0, self.x1, self.y1 = self.sw, self.sh, -1, -1

    def _span(self, lo, hi, limit):
        return max(0, int(math.floor(lo * SS))), min(limit, int(math.ceil(hi * SS)) + 1)

    def add(self, inside, bx0, by0, bx1, by1, value=1):
        """Sets (or with value 0 clears) the samples of the box, in pixel
        units, whose centres satisfy inside(x, y)."""
        xa, xb = self._span(bx0, bx1, self.sw)
        ya, yb = self._span(by0, by1, self.sh)
        for sy in range(ya, yb):
            y = (sy + 0.5) / SS
            off = sy * self.sw
            for sx in range(xa, xb):
                if inside((sx + 0.5) / SS, y):
                    self.bits[off + sx] = value
        if value:
            self.x0, self.y0 = min(self.x0, xa), min(self.y0, ya)
            self.x1, self.y1 = max(self.x1, xb), max(self.y1, yb)
        return self

    def rect(self, x0, y0, x1, y1, value=1):
        return self.add(lambda x, y: True, x0, y0, x1, y1, value) if x1 > x0 else self

    def round_rect(self, x0, y0, x1, y1, r, value=1):
        def inside(x, y):
            cx = min(max(x, x0 + r), x1 - r)
            cy = min(max(y, y0 + r), y1 - r)
            return (x - cx) ** 2 + (y - cy) ** 2 <= r * r and x0 <= x <= x1 and y0 <= y <= y1
        return self.add(inside, x0, y0, x1, y1, value)

    def ellipse(self, cx, cy, rx, ry, value=1):
        return self.add(lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1,
                        cx - rx, cy - ry, cx + rx, cy + ry, value)

    def polygon(self, pts, value=1):
        def inside(x, y):
            odd = False
            j = len(pts) - 1
            for i in range(len(pts)):
                (xi, yi), (xj, yj) = pts[i], pts[j]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    odd = not odd
                j = i
            return odd
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        return self.add(inside, min(xs), min(ys), max(xs), max(ys), value)

    def capsule(self, a, b, r, value=1):
        (ax, ay), (bx, by) = a, b
        dx, dy = bx - ax, by - ay
        ll = dx * dx + dy * dy

        def inside(x, y):
            t = 0.0 if ll == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / ll))
            return (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= r * r
        return self.add(inside, min(ax, bx) - r, min(ay, by) - r,
                        max(ax, bx) + r, max(ay, by) + r, value)

    def polyline(self, pts, r, value=1):
        for a, b in zip(pts, pts[1:]):
            self.capsule(a, b, r, value)
        if len(pts) == 1:
            self.capsule(pts[0], pts[0], r, value)
        return self


# --- a small stroke font: x-height 1, baseline at 0, y upwards -------------

def arc(cx, cy, rx, ry, a0, a1, steps=14):
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
             cy + ry * math.sin(math.radians(a0 + (a1 - a0) * i / steps)))
            for i in range(steps + 1)]


CAP = 1.42
GLYPHS = {
    # letter: (advance, [polylines])
    "L": (0.95, [[(0, CAP), (0, 0), (0.78, 0)]]),
    "P": (0.95, [[(0, 0), (0, CAP), (0.42, CAP)] + arc(0.42, CAP - 0.36, 0.36, 0.36, 90, -90)
                 + [(0, CAP - 0.72)]]),
    "D": (1.1, [[(0, 0), (0, CAP), (0.3, CAP)] + arc(0.3, CAP / 2, 0.6, CAP / 2, 90, -90)
                + [(0, 0)]]),
    "F": (0.9, [[(0, 0), (0, CAP), (0.76, CAP)], [(0, 0.78), (0.62, 0.78)]]),
    "V": (1.1, [[(0, CAP), (0.48, 0), (0.96, CAP)]]),
    "u": (1.05, [[(0, 1), (0, 0.42)] + arc(0.4, 0.42, 0.4, 0.42, 180, 360) + [(0.8, 1)],
                 [(0.8, 1), (0.8, 0)]]),
    "n": (1.05, [[(0, 0), (0, 1)], [(0, 0.58)] + arc(0.4, 0.58, 0.4, 0.42, 180, 0) + [(0.8, 0)]]),
    "m": (1.55, [[(0, 0), (0, 1)],
                 [(0, 0.62)] + arc(0.33, 0.62, 0.33, 0.38, 180, 0) + [(0.66, 0)],
                 [(0.66, 0.62)] + arc(0.99, 0.62, 0.33, 0.38, 180, 0) + [(1.32, 0)]]),
    "e": (1.0, [[(0.04, 0.52), (0.8, 0.52)] + arc(0.42, 0.5, 0.38, 0.5, 0, 318, 24)]),
    "o": (1.05, [arc(0.42, 0.5, 0.42, 0.5, 0, 360, 28)]),
    "i": (0.45, [[(0, 0), (0, 1)], [(0, 1.38)]]),
    "w": (1.35, [[(0, 1), (0.28, 0), (0.58, 0.82), (0.88, 0), (1.16, 1)]]),
    "r": (0.75, [[(0, 0), (0, 1)], [(0, 0.52)] + arc(0.48, 0.52, 0.48, 0.48, 180, 75, 8)]),
    " ": (0.5, []),
}


def text_width(text, size, track):
    return sum(GLYPHS[c][0] * size for c in text) + track * (len(text) - 1) \
        - (GLYPHS[text[-1]][0] - 0.85) * size


def draw_text(mask, text, x, baseline, size, stroke, track=0.0):
    """Strokes the text with its left edge at x; size is the x-height."""
    for c in text:
        adv, lines = GLYPHS[c]
        for line in lines:
            pts = [(x + px * size, baseline - py * size) for px, py in line]
            mask.polyline(pts, stroke / 2)
        x += adv * size + track
    return x


# --- the pictures -----------------------------------------------------------

def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def page_and_glass(c, x0, y0, w, h, glass_r, ring):
    """A document page with a folded corner, its text lines, and a magnifying
    glass over its lower right: the sign of a document viewer."""
    fold = w * 0.24
    shadow = c.mask().polygon([(x0 + 3, y0 + 4), (x0 + w - fold + 3, y0 + 4),
                               (x0 + w + 3, y0 + fold + 4), (x0 + w + 3, y0 + h + 4),
                               (x0 + 3, y0 + h + 4)])
    c.fill(shadow, (0, 0, 0), 0.35)
    page = c.mask().polygon([(x0, y0), (x0 + w - fold, y0), (x0 + w, y0 + fold),
                             (x0 + w, y0 + h), (x0, y0 + h)])
    c.fill(page, (250, 250, 246))
    c.fill(c.mask().polygon([(x0 + w - fold, y0), (x0 + w - fold, y0 + fold),
                             (x0 + w, y0 + fold)]), (196, 204, 214))
    # Title and lines of text.
    m = w * 0.13
    lh = h / 11.0
    c.fill(c.mask().rect(x0 + m, y0 + m, x0 + w * 0.62, y0 + m + lh * 0.9), (200, 60, 40))
    lengths = [0.74, 0.70, 0.74, 0.5, 0.0, 0.74, 0.66, 0.74, 0.58]
    for i, frac in enumerate(lengths):
        if frac == 0:
            continue
        yy = y0 + m + lh * (2.0 + i * 0.9)
        if yy + lh * 0.4 > y0 + h - m:
            break
        c.fill(c.mask().rect(x0 + m, yy, x0 + m + w * frac, yy + lh * 0.38), (120, 130, 145))
    # The glass: lens, ring and handle.
    gx, gy = x0 + w * 0.78, y0 + h * 0.68
    c.fill(c.mask().ellipse(gx, gy, glass_r, glass_r), (170, 215, 245), 0.55)
    c.fill(c.mask().ellipse(gx - glass_r * 0.3, gy - glass_r * 0.35, glass_r * 0.28,
                            glass_r * 0.18), (255, 255, 255), 0.8)
    ringm = c.mask().ellipse(gx, gy, glass_r + ring / 2, glass_r + ring / 2)
    ringm.ellipse(gx, gy, glass_r - ring / 2, glass_r - ring / 2, value=0)
    c.fill(ringm, (40, 48, 60))
    d = (glass_r + ring / 2) / math.sqrt(2)
    handle = c.mask().capsule((gx + d, gy + d), (gx + d + glass_r * 1.1, gy + d + glass_r * 1.1),
                              ring * 0.85)
    c.fill(handle, (150, 70, 30))


def splash():
    c = Canvas(200, 200, (0, 0, 0))
    top, bottom = (16, 36, 84), (22, 118, 146)
    c.fill(c.mask().rect(0, 0, 200, 200), lambda x, y: mix(top, bottom, y / 200))
    # A soft light behind the page.
    for r, a in ((78, 0.10), (62, 0.10), (46, 0.12)):
        c.fill(c.mask().ellipse(100, 78, r, r), (120, 200, 230), a)
    page_and_glass(c, 62, 22, 72, 96, 19, 6)
    # The name and what it is.
    name = "Lumeno"
    size, stroke, track = 17.0, 4.2, 2.5
    x = (200 - text_width(name, size, track)) / 2
    words = c.mask()
    draw_text(words, name, x, 160, size, stroke, track)
    c.fill(words, (255, 255, 255))
    sub = "PDF Viewer"
    size2, stroke2, track2 = 8.0, 1.7, 1.6
    x2 = (200 - text_width(sub, size2, track2)) / 2
    words2 = c.mask()
    draw_text(words2, sub, x2, 184, size2, stroke2, track2)
    c.fill(words2, (176, 226, 240))
    return c


def logo():
    c = Canvas(84, 40, (192, 192, 192))
    badge = c.mask().round_rect(0.5, 0.5, 83.5, 39.5, 7)
    top, bottom = (24, 52, 112), (24, 120, 150)
    c.fill(badge, lambda x, y: mix(top, bottom, y / 40))
    page_and_glass(c, 5, 6, 18, 27, 5, 2.0)
    name = "Lumeno"
    size, stroke, track = 7.0, 1.8, 0.9
    x = 81 - text_width(name, size, track)
    words = c.mask()
    draw_text(words, name, x, 26, size, stroke, track)
    c.fill(words, (255, 255, 255))
    return c


def to_jpeg(canvas, path):
    with tempfile.NamedTemporaryFile(suffix=".ppm", delete=False) as f:
        f.write(canvas.ppm())
        ppm = f.name
    try:
        subprocess.run(["cjpeg", "-quality", "92", "-baseline", "-optimize",
                        "-outfile", path, ppm], check=True)
    finally:
        os.unlink(ppm)
    with open(path, "rb") as f:
        return f.read()


def c_array(name, data):
    lines = ["alignas(4) extern const unsigned char %s[%d] = {" % (name, len(data))]
    for i in range(0, len(data), 16):
        lines.append("    " + ", ".join("0x%02X" % b for b in data[i:i + 16]) + ",")
    lines.append("};")
    lines.append("extern const std::uint32_t %sSize = %d;" % (name, len(data)))
    return "\n".join(lines)


def main():
    splash_jpg = to_jpeg(splash(), os.path.join(HERE, "splash.jpg"))
    logo_jpg = to_jpeg(logo(), os.path.join(HERE, "logo.jpg"))
    source = "\n".join([
        "// Generated by make_jpegs.py from splash.jpg and logo.jpg; do not edit.",
        "#include <cstdint>",
        "",
        '#include "controls/images/builtin_image_data.h"',
        "",
        "namespace builtin_image_data {",
        "",
        c_array("kSplashJpeg", splash_jpg),
        "",
        c_array("kLogoJpeg", logo_jpg),
        "",
        "}  // namespace builtin_image_data",
        "",
    ])
    with open(os.path.join(HERE, "builtin_image_jpeg.cpp"), "w") as f:
        f.write(source)
    print("splash.jpg %d bytes, logo.jpg %d bytes" % (len(splash_jpg), len(logo_jpg)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
