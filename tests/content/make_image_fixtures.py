#!/usr/bin/python3
"""Writes small PDF files with images for the render comparison tests.

Usage: make_image_fixtures.py OUTPUT_DIR

Samples are made here (gradients and shapes, which resample alike in every
renderer). JPEG pages need ImageMagick's `convert`, the CCITT page takes a
Group 4 strip out of a TIFF that `convert` writes, and the Separation and
DeviceN page is written by Ghostscript; a page whose tool is missing is left
out (the test then skips it).
"""

import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_vector_fixtures import Pdf  # noqa: E402

W, H = 64, 48


def grey_samples(w=W, h=H):
    out = bytearray()
    for y in range(h):
        for x in range(w):
            v = x * 255 // (w - 1)
            if (x - w / 2) ** 2 + (y - h / 2) ** 2 < (h / 3) ** 2:
                v = 255 - y * 255 // (h - 1)
            out.append(v)
    return bytes(out)


def rgb_samples(w=W, h=H):
    out = bytearray()
    for y in range(h):
        for x in range(w):
            r = x * 255 // (w - 1)
            g = y * 255 // (h - 1)
            b = 230 if (x - w / 3) ** 2 + (y - h / 2) ** 2 < (h / 4) ** 2 else 40
            out += bytes((r, g, b))
    return bytes(out)


def cmyk_samples(w=W, h=H):
    out = bytearray()
    for y in range(h):
        for x in range(w):
            c = x * 255 // (w - 1)
            m = y * 255 // (h - 1)
            yy = 200 if (x - w / 2) ** 2 + (y - h / 2) ** 2 < (h / 3) ** 2 else 0
            k = 60 if x > w * 3 // 4 else 0
            out += bytes((c, m, yy, k))
    return bytes(out)


def pack(samples, bits, w, h, comps=1):
    """Packs 8-bit samples into rows of `bits` bits (the high bits kept)."""
    out = bytearray()
    for y in range(h):
        acc, n = 0, 0
        row = samples[y * w * comps:(y + 1) * w * comps]
        for s in row:
            acc = (acc << bits) | (s >> (8 - bits))
            n += bits
            while n >= 8:
                out.append((acc >> (n - 8)) & 0xFF)
                n -= 8
        if n:
            out.append((acc << (8 - n)) & 0xFF)
    return bytes(out)


def mask_bits(w=W, h=H, ring=False):
    """1-bit rows: 0 where the shape is (painted), 1 elsewhere."""
    samples = bytearray()
    for y in range(h):
        for x in range(w):
            d = math.hypot(x - w / 2, y - h / 2)
            inside = (h / 5 < d < h / 2.2) if ring else (abs(x - y) < 6 or x + y < 14)
            samples.append(0 if inside else 255)
    return pack(bytes(samples), 1, w, h)


def image(pdf, data, entries):
    return pdf.stream(data, "/Type /XObject /Subtype /Image " + entries)


def place(name, x, y, w, h):
    return "q %d 0 0 %d %d %d cm /%s Do Q\n" % (w, h, x, y, name)


def xobjects(names):
    return "<< /XObject << %s >> >>" % " ".join("/%s %d 0 R" % (n, r) for n, r in names)


def grey(pdf):
    g = grey_samples()
    ims = [
        ("G8", image(pdf, zlib.compress(g), "/Width %d /Height %d /BitsPerComponent 8 "
                     "/ColorSpace /DeviceGray /Filter /FlateDecode" % (W, H))),
        ("G4", image(pdf, pack(g, 4, W, H), "/Width %d /Height %d /BitsPerComponent 4 "
                     "/ColorSpace /DeviceGray" % (W, H))),
        ("G2", image(pdf, pack(g, 2, W, H), "/Width %d /Height %d /BitsPerComponent 2 "
                     "/ColorSpace /DeviceGray" % (W, H))),
        ("G8D", image(pdf, g, "/Width %d /Height %d /BitsPerComponent 8 "
                      "/ColorSpace /DeviceGray /Decode [1 0]" % (W, H))),
    ]
    content = (place("G8", 10, 80, 85, 60) + place("G4", 105, 80, 85, 60) +
               place("G2", 10, 10, 85, 60) + place("G8D", 105, 10, 85, 60))
    pdf.page(content, resources=xobjects(ims))


def rgb(pdf):
    c = rgb_samples()
    ims = [
        ("C8", image(pdf, zlib.compress(c), "/Width %d /Height %d /BitsPerComponent 8 "
                     "/ColorSpace /DeviceRGB /Filter /FlateDecode" % (W, H))),
        ("C16", image(pdf, bytes(b for s in c for b in (s, 0x80)),
                      "/Width %d /Height %d /BitsPerComponent 16 /ColorSpace /DeviceRGB" % (W, H))),
    ]
    content = place("C8", 10, 40, 110, 90) + place("C16", 130, 60, 60, 45)
    # A rotated copy (a quarter turn) and a mirrored one.
    content += "q 0 40 -50 0 180 5 cm /C8 Do Q q -40 0 0 30 170 5 cm /C8 Do Q\n"
    pdf.page(content, resources=xobjects(ims))


def cmyk(pdf):
    k = cmyk_samples()
    ims = [("K8", image(pdf, zlib.compress(k), "/Width %d /Height %d /BitsPerComponent 8 "
                        "/ColorSpace /DeviceCMYK /Filter /FlateDecode" % (W, H)))]
    pdf.page(place("K8", 20, 20, 160, 110), resources=xobjects(ims))


def indexed(pdf):
    palette = bytes(v for i in range(256) for v in (i, (i * 3) % 256, 255 - i))
    g = grey_samples()
    small = bytes(v for i in range(16) for v in (i * 17, 255 - i * 17, (i * 40) % 256))
    ims = [
        ("I8", image(pdf, g, "/Width %d /Height %d /BitsPerComponent 8 /ColorSpace "
                     "[/Indexed /DeviceRGB 255 <%s>]" % (W, H, palette.hex()))),
        ("I4", image(pdf, pack(g, 4, W, H), "/Width %d /Height %d /BitsPerComponent 4 "
                     "/ColorSpace [/Indexed /DeviceRGB 15 <%s>]" % (W, H, small.hex()))),
        ("I4D", image(pdf, pack(g, 4, W, H), "/Width %d /Height %d /BitsPerComponent 4 "
                      "/ColorSpace [/Indexed /DeviceRGB 15 <%s>] /Decode [15 0]"
                      % (W, H, small.hex()))),
    ]
    content = place("I8", 10, 80, 85, 60) + place("I4", 105, 80, 85, 60) + place("I4D", 10, 10, 85, 60)
    pdf.page(content, resources=xobjects(ims))


def masks(pdf):
    ims = [
        ("M1", image(pdf, mask_bits(), "/Width %d /Height %d /ImageMask true" % (W, H))),
        ("M2", image(pdf, mask_bits(ring=True), "/Width %d /Height %d /ImageMask true "
                     "/BitsPerComponent 1 /Decode [1 0]" % (W, H))),
    ]
    content = ("0.8 0.9 1 rg 0 0 200 150 re f 0 0.5 0 rg 60 0 30 150 re f\n"
               "1 0 0 rg " + place("M1", 10, 70, 90, 70) +
               "0 0 1 rg " + place("M2", 100, 70, 90, 70) +
               "0.5 0 0.5 rg " + place("M2", 20, 5, 80, 60) +
               "1 0.5 0 rg q 0 50 -60 0 180 10 cm /M1 Do Q\n")
    pdf.page(content, resources=xobjects(ims))


def png_predict(samples, w, h, comps, kind):
    """PNG predictor rows: kind 1 Sub, 2 Up, 4 Paeth, or 'mixed'."""
    bpr = w * comps
    out = bytearray()
    prev = bytes(bpr)
    for y in range(h):
        row = samples[y * bpr:(y + 1) * bpr]
        k = (y % 5) if kind == "mixed" else kind
        out.append(k)
        for i in range(bpr):
            a = row[i - comps] if i >= comps else 0
            b = prev[i]
            c = prev[i - comps] if i >= comps else 0
            if k == 0:
                p = 0
            elif k == 1:
                p = a
            elif k == 2:
                p = b
            elif k == 3:
                p = (a + b) // 2
            else:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                p = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
            out.append((row[i] - p) & 0xFF)
        prev = row
    return bytes(out)


def tiff_predict(samples, w, h, comps):
    out = bytearray()
    for y in range(h):
        row = samples[y * w * comps:(y + 1) * w * comps]
        for i in range(len(row)):
            out.append((row[i] - (row[i - comps] if i >= comps else 0)) & 0xFF)
    return bytes(out)


def predictors(pdf):
    c = rgb_samples()
    parms = "/DecodeParms << /Predictor %d /Colors 3 /BitsPerComponent 8 /Columns %d >>"
    common = "/Width %d /Height %d /BitsPerComponent 8 /ColorSpace /DeviceRGB /Filter /FlateDecode " % (W, H)
    ims = [
        ("P1", image(pdf, zlib.compress(png_predict(c, W, H, 3, "mixed")), common + parms % (15, W))),
        ("P2", image(pdf, zlib.compress(png_predict(c, W, H, 3, 4)), common + parms % (14, W))),
        ("P3", image(pdf, zlib.compress(tiff_predict(c, W, H, 3)), common + parms % (2, W))),
    ]
    content = place("P1", 10, 80, 85, 60) + place("P2", 105, 80, 85, 60) + place("P3", 10, 10, 85, 60)
    pdf.page(content, resources=xobjects(ims))


def inline(pdf):
    g = grey_samples(16, 12)
    c = rgb_samples(16, 12)
    m = mask_bits(16, 12)
    content = ("q 80 0 0 60 10 80 cm BI /W 16 /H 12 /BPC 8 /CS /G ID " +
               g.decode("latin-1") + "\nEI Q\n" +
               "q 80 0 0 60 105 80 cm BI /W 16 /H 12 /BPC 8 /CS /RGB /F /AHx ID\n" +
               c.hex() + ">\nEI Q\n" +
               "q 80 0 0 60 10 10 cm BI /W 16 /H 12 /BPC 8 /CS /RGB /F /Fl ID " +
               zlib.compress(c).decode("latin-1") + "\nEI Q\n" +
               "0 0 1 rg q 80 0 0 60 105 10 cm BI /W 16 /H 12 /IM true /D [1 0] ID " +
               m.decode("latin-1") + "\nEI Q\n")
    pdf.page(content)


def forms(pdf):
    c = rgb_samples()
    im = image(pdf, zlib.compress(c), "/Width %d /Height %d /BitsPerComponent 8 "
               "/ColorSpace /DeviceRGB /Filter /FlateDecode" % (W, H))
    inner = pdf.form("q 80 0 0 60 0 0 cm /Im Do Q", (0, 0, 80, 60),
                     resources="<< /XObject << /Im %d 0 R >> >>" % im)
    outer = pdf.form("/Fi Do q 1 0 0 1 90 0 cm 0.5 0 0 0.5 0 0 cm /Fi Do Q", (0, 0, 180, 60),
                     matrix=(1, 0, 0, 1, 10, 10),
                     resources="<< /XObject << /Fi %d 0 R >> >>" % inner)
    content = "/Fo Do q 1 0 0 1 10 75 cm /Fi Do Q\n"
    pdf.page(content, resources="<< /XObject << /Fo %d 0 R /Fi %d 0 R >> >>" % (outer, inner))


def run(cmd):
    return subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0


def jpeg(samples, w, h, comps, tmp, name):
    """A JPEG of the samples written by ImageMagick, or None."""
    magic = {1: ("P5", "gray"), 3: ("P6", "rgb"), 4: (None, "cmyk")}[comps]
    raw = os.path.join(tmp, name + ".raw")
    with open(raw, "wb") as f:
        f.write(samples)
    out = os.path.join(tmp, name + ".jpg")
    fmt = {1: "gray", 3: "rgb", 4: "cmyk"}[comps]
    ok = run(["convert", "-size", "%dx%d" % (w, h), "-depth", "8", "%s:%s" % (fmt, raw),
              "-quality", "95", out])
    if not ok:
        return None
    with open(out, "rb") as f:
        return f.read()


def dct(pdf, tmp):
    g, c, k = grey_samples(), rgb_samples(), cmyk_samples()
    jg, jc, jk = jpeg(g, W, H, 1, tmp, "g"), jpeg(c, W, H, 3, tmp, "c"), jpeg(k, W, H, 4, tmp, "k")
    if not (jg and jc and jk):
        return False
    # ImageMagick writes CMYK as Adobe does: inverted samples, which PDF files
    # undo with /Decode [1 0 1 0 1 0 1 0].
    common = "/Width %d /Height %d /BitsPerComponent 8 /Filter /DCTDecode " % (W, H)
    ims = [
        ("DG", image(pdf, jg, common + "/ColorSpace /DeviceGray")),
        ("DC", image(pdf, jc, common + "/ColorSpace /DeviceRGB")),
        ("DK", image(pdf, jk, common + "/ColorSpace /DeviceCMYK /Decode [1 0 1 0 1 0 1 0]")),
    ]
    content = place("DG", 10, 80, 85, 60) + place("DC", 105, 80, 85, 60) + place("DK", 10, 10, 85, 60)
    pdf.page(content, resources=xobjects(ims))
    return True


def ccitt_strip(tmp, w, h):
    """A Group 4 strip of a ring, taken out of the TIFF that ImageMagick writes."""
    pbm = os.path.join(tmp, "m.pbm")
    with open(pbm, "wb") as f:
        # PBM: 1 is black; the ring black.
        f.write(b"P4\n%d %d\n" % (w, h) + bytes(b ^ 0xFF for b in mask_bits(w, h, ring=True)))
    tif = os.path.join(tmp, "m.tif")
    if not run(["convert", pbm, "-compress", "Group4", "-define", "tiff:rows-per-strip=%d" % h, tif]):
        return None
    data = open(tif, "rb").read()
    order = "<" if data[:2] == b"II" else ">"
    (ifd,) = struct.unpack(order + "I", data[4:8])
    (count,) = struct.unpack(order + "H", data[ifd:ifd + 2])
    offset = length = None
    for i in range(count):
        tag, typ, n, value = struct.unpack(order + "HHII", data[ifd + 2 + 12 * i:ifd + 14 + 12 * i])
        if typ == 3:
            value = struct.unpack(order + "H", data[ifd + 10 + 12 * i:ifd + 12 + 12 * i])[0]
        if tag == 273:
            offset = value
        elif tag == 279:
            length = value
    if offset is None or length is None:
        return None
    return data[offset:offset + length]


def ccitt(pdf, tmp):
    w, h = 128, 96
    strip = ccitt_strip(tmp, w, h)
    if strip is None:
        return False
    entries = ("/Width %d /Height %d /BitsPerComponent 1 /ColorSpace /DeviceGray /Filter "
               "/CCITTFaxDecode /DecodeParms << /K -1 /Columns %d /Rows %d >>" % (w, h, w, h))
    mask = ("/Width %d /Height %d /ImageMask true /Filter /CCITTFaxDecode "
            "/DecodeParms << /K -1 /Columns %d /Rows %d >>" % (w, h, w, h))
    ims = [("F1", image(pdf, strip, entries)), ("F2", image(pdf, strip, mask))]
    content = place("F1", 10, 20, 85, 110) + "0.8 0 0 rg " + place("F2", 105, 20, 85, 110)
    pdf.page(content, resources=xobjects(ims))
    return True


SEPARATION_PS = r"""%!PS
<< /PageSize [200 150] >> setpagedevice
/ramp { 0 1 47 { pop 0 1 63 { 4 mul } for } for } def
/data 64 48 mul string def
0 1 47 { /y exch def 0 1 63 { /x exch def data y 64 mul x add x 4 mul y 2 mul add 255 min put } for } for
gsave 10 20 translate 85 110 scale
[/Separation /Spot /DeviceCMYK { dup 0.8 mul exch dup 0.1 mul exch 0 exch 0.2 mul }] setcolorspace
<< /ImageType 1 /Width 64 /Height 48 /BitsPerComponent 8 /Decode [0 1]
   /ImageMatrix [64 0 0 -48 0 48] /DataSource data >> image
grestore
/data2 64 48 mul 2 mul string def
0 1 47 { /y exch def 0 1 63 { /x exch def
  data2 y 64 mul x add 2 mul x 4 mul 255 min put
  data2 y 64 mul x add 2 mul 1 add y 5 mul 255 min put } for } for
gsave 105 20 translate 85 110 scale
[/DeviceN [/Cyan /Spot2] /DeviceCMYK { 0.5 mul 0 0 } ] setcolorspace
<< /ImageType 1 /Width 64 /Height 48 /BitsPerComponent 8 /Decode [0 1 0 1]
   /ImageMatrix [64 0 0 -48 0 48] /DataSource data2 >> image
grestore
showpage
"""


def separations(out, tmp):
    """Ghostscript's own PDF with a Separation and a DeviceN image."""
    ps = os.path.join(tmp, "sep.ps")
    with open(ps, "w") as f:
        f.write(SEPARATION_PS)
    return run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                "-dAutoFilterColorImages=false", "-dColorImageFilter=/FlateEncode",
                "-dColorConversionStrategy=/LeaveColorUnchanged",
                "-sOutputFile=" + out, ps])


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, build in (("image_grey", grey), ("image_rgb", rgb), ("image_cmyk", cmyk),
                        ("image_indexed", indexed), ("image_masks", masks),
                        ("image_predictors", predictors), ("image_inline", inline),
                        ("image_forms", forms)):
        pdf = Pdf()
        build(pdf)
        pdf.write(os.path.join(out, name + ".pdf"))
    tmp = tempfile.mkdtemp()
    try:
        if shutil.which("convert"):
            pdf = Pdf()
            if dct(pdf, tmp):
                pdf.write(os.path.join(out, "image_dct.pdf"))
            pdf = Pdf()
            if ccitt(pdf, tmp):
                pdf.write(os.path.join(out, "image_ccitt.pdf"))
        if shutil.which("gs"):
            separations(os.path.join(out, "image_separations.pdf"), tmp)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
