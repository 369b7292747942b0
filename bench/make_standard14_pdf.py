#!/usr/bin/python3
"""Writes a page of standard-14 text the way report generators write it.

Courier, Helvetica and Times (each plain and bold, Times also italic), none of
them embedded, with /WinAnsiEncoding; every text object sets its own font and
position, strings are short runs shown with Tj and TJ with kerning numbers,
and each shape is preceded by an "n" with no current path, as reportlab's
canvas does. The content is not compressed and the cross-reference is a
classic table; a fixed seed makes the same file on every run.

  bench/make_standard14_pdf.py OUT.pdf [PAGES]
"""

import random
import sys

FONTS = [
    ("F1", "Helvetica"), ("F2", "Helvetica-Bold"), ("F3", "Times-Roman"),
    ("F4", "Times-Bold"), ("F5", "Times-Italic"), ("F6", "Courier"), ("F7", "Courier-Bold"),
]
WORDS = (
    "quarterly revenue grew across every region while costs held steady the board "
    "approved a dividend and new investment in research customer numbers rose "
    "order backlog stands at record levels margin forecast outlook summary table"
).split()


def escape(text):
    return text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")


def page_content(rng, number):
    ops = ["1 0 0 1 0 0 cm", "BT /F2 18 Tf 1 0 0 1 56.7 770 Tm (%s) Tj ET"
           % escape("Annual report, section %d" % number)]
    y = 740.0
    row = 0
    while y > 60:
        font, _ = FONTS[row % len(FONTS)]
        size = (9, 10, 11, 12)[row % 4]
        words = " ".join(rng.choice(WORDS) for _ in range(rng.randint(6, 11)))
        if row % 3 == 0:
            # A kerned run, as TJ with small adjustments between pieces.
            pieces = words.split(" ")
            parts = []
            for piece in pieces:
                parts.append("(%s )" % escape(piece))
                parts.append("%d" % rng.choice((-15, -5, 0, 10)))
            ops.append("BT /%s %d Tf 1 0 0 1 56.7 %.2f Tm [%s] TJ ET"
                       % (font, size, y, " ".join(parts)))
        else:
            ops.append("BT /%s %d Tf 1 0 0 1 56.7 %.2f Tm (%s) Tj ET" % (font, size, y, escape(words)))
        if row % 6 == 5:
            # A table cell with a rule: reportlab writes "n" before each shape.
            ops.append("n 0 0 0 RG 0.5 w 56.7 %.2f m 538.6 %.2f l S" % (y - 3, y - 3))
            ops.append("n 0.9 0.9 0.9 rg 420 %.2f 110 12 re f 0 0 0 rg" % (y - 2))
            ops.append("BT /F6 9 Tf 1 0 0 1 424 %.2f Tm (%8.2f) Tj ET"
                       % (y + 1, rng.uniform(100, 99999)))
        y -= size + 4
        row += 1
    ops.append("BT /F1 8 Tf 1 0 0 1 290 30 Tm (%d) Tj ET" % number)
    return "\n".join(ops).encode("latin-1")


def write(path, pages):
    rng = random.Random(14)
    objects = {}
    font_ids = {}
    next_id = 3
    for name, base in FONTS:
        objects[next_id] = ("<< /Type /Font /Subtype /Type1 /Name /%s /BaseFont /%s "
                            "/Encoding /WinAnsiEncoding >>" % (name, base)).encode()
        font_ids[name] = next_id
        next_id += 1
    resources = "<< /Font << %s >> /ProcSet [/PDF /Text] >>" % " ".join(
        "/%s %d 0 R" % (n, i) for n, i in font_ids.items())
    kids = []
    for number in range(1, pages + 1):
        content = page_content(rng, number)
        content_id, page_id = next_id, next_id + 1
        next_id += 2
        objects[content_id] = (b"<< /Length %d >>\nstream\n" % len(content) + content +
                               b"\nendstream")
        objects[page_id] = ("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.28 841.89] "
                            "/Contents %d 0 R /Resources %s >>" % (content_id, resources)).encode()
        kids.append(page_id)
    objects[1] = b"<< /Type /Catalog /Pages 2 0 R >>"
    objects[2] = ("<< /Type /Pages /Count %d /Kids [%s] >>"
                  % (len(kids), " ".join("%d 0 R" % k for k in kids))).encode()
    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = {}
    for number in sorted(objects):
        offsets[number] = len(out)
        out += b"%d 0 obj\n" % number + objects[number] + b"\nendobj\n"
    xref = len(out)
    count = max(objects) + 1
    out += b"xref\n0 %d\n0000000000 65535 f \n" % count
    for number in range(1, count):
        out += b"%010d 00000 n \n" % offsets[number]
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (count, xref)
    with open(path, "wb") as f:
        f.write(out)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    write(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 1)


if __name__ == "__main__":
    main()
