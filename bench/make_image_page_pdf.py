#!/usr/bin/python3
"""Writes a page of images for the image drawing benchmarks.

One A4 page with Flate-compressed images of every kind the renderer converts:
an RGB picture enlarged, a grey one reduced, CMYK and Indexed ones near their
own size, a 4-bit grey one, a stencil mask in a fill colour and a mirrored
RGB one. Samples are smooth gradients with some detail, made from a formula,
so the file is the same on every run.

With --uniform the page is instead one scanned sheet: a single image of one
value covering the whole A4 page at 300 dpi (2480 x 3508 pixels), grey for
one value, RGB for three (e.g. --uniform 255 or --uniform 200,30,90). Drawn
at any resolution, every pixel of such a page should keep that value.

  bench/make_image_page_pdf.py [--uniform V[,G,B]] OUT.pdf
"""

import math
import sys
import zlib


def rgb(w, h):
    out = bytearray()
    for y in range(h):
        for x in range(w):
            out += bytes(((x * 255) // w, (y * 255) // h,
                          int(127 + 127 * math.sin(x * 0.05) * math.cos(y * 0.04))))
    return bytes(out)


def grey(w, h, bits=8):
    levels = (1 << bits) - 1
    values = [int(levels * (0.5 + 0.5 * math.sin(x * 0.03 + y * 0.02)))
              for y in range(h) for x in range(w)]
    if bits == 8:
        return bytes(values)
    out = bytearray()
    for y in range(h):
        acc, n = 0, 0
        for x in range(w):
            acc = (acc << bits) | values[y * w + x]
            n += bits
            if n == 8:
                out.append(acc)
                acc, n = 0, 0
        if n:
            out.append(acc << (8 - n))
    return bytes(out)


def cmyk(w, h):
    out = bytearray()
    for y in range(h):
        for x in range(w):
            out += bytes(((x * 255) // w, (y * 255) // h, ((x + y) * 127) // (w + h), 20))
    return bytes(out)


def stencil(w, h):
    out = bytearray()
    for y in range(h):
        row = 0
        bits = 0
        for x in range(w):
            dx, dy = x - w / 2, y - h / 2
            inside = (dx * dx + dy * dy) < (w * w / 4) and (x // 16 + y // 16) % 2 == 0
            row = (row << 1) | (0 if inside else 1)
            bits += 1
            if bits == 8:
                out.append(row)
                row, bits = 0, 0
        if bits:
            out.append(row << (8 - bits))
    return bytes(out)


def uniform_images(text):
    values = [int(v) for v in text.split(",")]
    if len(values) not in (1, 3) or any(v < 0 or v > 255 for v in values):
        sys.exit("--uniform takes one grey value or three RGB values, 0..255")
    w, h = 2480, 3508
    space = "/DeviceGray" if len(values) == 1 else "/DeviceRGB"
    return [("Im1", "/ColorSpace %s /BitsPerComponent 8" % space, (w, h),
             bytes(values) * (w * h), "595 0 0 842 0 0")]


def main():
    args = sys.argv[1:]
    uniform = None
    if len(args) == 3 and args[0] == "--uniform":
        uniform = args[1]
        args = args[2:]
    if len(args) != 1:
        sys.exit(__doc__)
    images = [
        # name, dictionary entries, samples, placement (a b c d e f)
        ("Im1", "/ColorSpace /DeviceRGB /BitsPerComponent 8", (400, 300), rgb(400, 300),
         "280 0 0 210 40 580"),
        ("Im2", "/ColorSpace /DeviceGray /BitsPerComponent 8", (1200, 900), grey(1200, 900),
         "200 0 0 150 340 620"),
        ("Im3", "/ColorSpace /DeviceCMYK /BitsPerComponent 8", (500, 500), cmyk(500, 500),
         "230 0 0 230 40 320"),
        ("Im4", "/ColorSpace [/Indexed /DeviceRGB 255 <%s>] /BitsPerComponent 8"
         % "".join("%02x%02x%02x" % (i, 255 - i, (i * 7) % 256) for i in range(256)),
         (600, 400), grey(600, 400), "240 0 0 160 300 400"),
        ("Im5", "/ColorSpace /DeviceGray /BitsPerComponent 4", (300, 300), grey(300, 300, 4),
         "180 0 0 180 40 110"),
        ("Im6", "/ImageMask true", (800, 800), stencil(800, 800), "160 0 0 160 260 150"),
        ("Im7", "/ColorSpace /DeviceRGB /BitsPerComponent 8", (256, 256), rgb(256, 256),
         "-120 0 0 120 560 200"),
    ] if uniform is None else uniform_images(uniform)
    content = ["0.8 0.1 0.1 rg"]
    for name, _, _, _, placement in images:
        content.append("q %s cm /%s Do Q" % (placement, name))
    content = "\n".join(content).encode()
    objects = {1: b"<< /Type /Catalog /Pages 2 0 R >>",
               2: b"<< /Type /Pages /Count 1 /Kids [3 0 R] >>"}
    xobjects = []
    number = 5
    for name, entries, (w, h), samples, _ in images:
        data = zlib.compress(samples, 6)
        objects[number] = (("<< /Type /XObject /Subtype /Image /Width %d /Height %d %s "
                            "/Filter /FlateDecode /Length %d >>\nstream\n"
                            % (w, h, entries, len(data))).encode() + data + b"\nendstream")
        xobjects.append("/%s %d 0 R" % (name, number))
        number += 1
    objects[3] = ("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
                  "/Resources << /XObject << %s >> >> >>" % " ".join(xobjects)).encode()
    objects[4] = b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream"
    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = {}
    for n in sorted(objects):
        offsets[n] = len(out)
        out += b"%d 0 obj\n" % n + objects[n] + b"\nendobj\n"
    xref = len(out)
    count = max(objects) + 1
    out += b"xref\n0 %d\n0000000000 65535 f \n" % count
    for n in range(1, count):
        out += b"%010d 00000 n \n" % offsets[n]
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (count, xref)
    with open(args[0], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
