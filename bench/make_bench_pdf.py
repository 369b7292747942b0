#!/usr/bin/python3
"""Writes the 300-page document the controller benchmark pages through.

Odd pages are text (two standard fonts, a title and about fifty lines of
running text), even pages are vector drawings (filled and stroked shapes,
curves, dashes, nested transforms, clips). Every page is US Letter with its
content Flate-compressed; the cross-reference is a classic table. The text is
made from a fixed seed, so the file is the same on every run.

  bench/make_bench_pdf.py OUT.pdf [PAGES]
"""

import random
import sys
import zlib

WORDS = (
    "the quick brown fox jumps over lazy dog viewer page render memory bitmap "
    "stylus pocket device window font glyph outline stream filter cross reference "
    "table trailer catalog annotation link destination outline zoom scroll find "
    "select highlight print settings registry dialog toolbar button panel bar"
).split()


def text_page(rng, number):
    lines = ["BT", "/F2 20 Tf", "72 720 Td", "(Chapter %d) Tj" % number, "ET", "BT", "/F1 10 Tf",
             "12 TL", "72 690 Td"]
    for _ in range(52):
        words = [rng.choice(WORDS) for _ in range(rng.randint(9, 13))]
        lines.append("(%s) '" % " ".join(words))
    lines.append("ET")
    lines.append("0.5 w 72 60 m 540 60 l S")
    lines.append("BT /F1 9 Tf 300 45 Td (%d) Tj ET" % number)
    return "\n".join(lines)


def vector_page(rng, number):
    ops = []
    for i in range(40):
        r, g, b = rng.random(), rng.random(), rng.random()
        x, y = rng.uniform(40, 500), rng.uniform(40, 700)
        w, h = rng.uniform(20, 120), rng.uniform(20, 120)
        kind = i % 4
        if kind == 0:
            ops.append("%.3f %.3f %.3f rg %.1f %.1f %.1f %.1f re f" % (r, g, b, x, y, w, h))
        elif kind == 1:
            ops.append("%.3f %.3f %.3f RG %.1f w %.1f %.1f m %.1f %.1f %.1f %.1f %.1f %.1f c S"
                       % (r, g, b, rng.uniform(0.5, 4), x, y, x + w, y + h, x - w, y + 2 * h,
                          x + w / 2, y - h))
        elif kind == 2:
            ops.append("q [%d %d] 0 d %.3f %.3f %.3f RG 1.5 w %.1f %.1f m %.1f %.1f l "
                       "%.1f %.1f l h S Q" % (rng.randint(2, 9), rng.randint(2, 6), r, g, b, x, y,
                                              x + w, y, x + w / 2, y + h))
        else:
            ops.append("q 1 0 0 1 %.1f %.1f cm %.3f 0 0 %.3f 0 0 cm %.3f %.3f %.3f rg "
                       "0 0 m 30 0 l 30 30 l 0 30 l h 10 10 m 20 10 l 20 20 l 10 20 l h f* Q"
                       % (x, y, w / 30, h / 30, r, g, b))
    ops.append("q 300 400 m 500 400 500 600 300 600 c 100 600 100 400 300 400 c W n "
               "0.2 0.4 0.8 rg 100 380 400 240 re f Q")
    ops.append("BT /F1 9 Tf 300 45 Td (%d) Tj ET" % number)
    return "\n".join(ops)


def build(pages):
    rng = random.Random(20240301)
    objects = []

    def add(body):
        objects.append(body)
        return len(objects)

    catalog = add(None)
    tree = add(None)
    font1 = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                b"/Encoding /WinAnsiEncoding >>")
    font2 = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Times-Bold "
                b"/Encoding /WinAnsiEncoding >>")
    resources = add(("<< /Font << /F1 %d 0 R /F2 %d 0 R >> >>" % (font1, font2)).encode())
    kids = []
    for n in range(1, pages + 1):
        content = (text_page(rng, n) if n % 2 == 1 else vector_page(rng, n)).encode()
        data = zlib.compress(content, 6)
        stream = add(b"<< /Length %d /Filter /FlateDecode >>\nstream\n" % len(data) + data +
                     b"\nendstream")
        kids.append(add(("<< /Type /Page /Parent %d 0 R /MediaBox [0 0 612 792] "
                         "/Resources %d 0 R /Contents %d 0 R >>"
                         % (tree, resources, stream)).encode()))
    objects[catalog - 1] = ("<< /Type /Catalog /Pages %d 0 R >>" % tree).encode()
    objects[tree - 1] = ("<< /Type /Pages /Count %d /Kids [%s] >>"
                         % (len(kids), " ".join("%d 0 R" % k for k in kids))).encode()

    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for i, body in enumerate(objects):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % (i + 1) + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for o in offsets:
        out += b"%010d 00000 n \n" % o
    out += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objects) + 1, catalog, xref)
    return bytes(out)


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    pages = int(sys.argv[2]) if len(sys.argv) == 3 else 300
    with open(sys.argv[1], "wb") as f:
        f.write(build(pages))


if __name__ == "__main__":
    main()
