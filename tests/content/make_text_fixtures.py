#!/usr/bin/python3
"""Writes small text PDF files for the text render comparison tests.

Usage: make_text_fixtures.py OUTPUT_DIR

The standard 14 fonts are used without embedded programs (with and without
/Widths; the widths come from the URW base 35 metrics, the faces every
renderer here substitutes), at several sizes, rotated by the text matrix and
by /Rotate, with character, word and horizontal spacing, TJ adjustments, rise
and every render mode, Symbol and ZapfDingbats, and the WinAnsi codes 128-159.
One file embeds a Liberation Sans TrueType face (/FontFile2), found through
fontconfig or at the Debian path; without it that file is not written.
Streams are left uncompressed so that a failing page can be read as it stands.
"""

import math
import os
import struct
import subprocess
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_vector_fixtures import Pdf, fmt  # noqa: E402

URW = "/usr/share/fonts/type1/urw-base35"
LIBERATION = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"

STANDARD14 = [
    ("Helvetica", "NimbusSans-Regular"),
    ("Helvetica-Bold", "NimbusSans-Bold"),
    ("Helvetica-Oblique", "NimbusSans-Italic"),
    ("Helvetica-BoldOblique", "NimbusSans-BoldItalic"),
    ("Times-Roman", "NimbusRoman-Regular"),
    ("Times-Bold", "NimbusRoman-Bold"),
    ("Times-Italic", "NimbusRoman-Italic"),
    ("Times-BoldItalic", "NimbusRoman-BoldItalic"),
    ("Courier", "NimbusMonoPS-Regular"),
    ("Courier-Bold", "NimbusMonoPS-Bold"),
    ("Courier-Oblique", "NimbusMonoPS-Italic"),
    ("Courier-BoldOblique", "NimbusMonoPS-BoldItalic"),
    ("Symbol", "StandardSymbolsPS"),
    ("ZapfDingbats", "D050000L"),
]
SYMBOLIC = ("Symbol", "ZapfDingbats")

# Glyph names of the WinAnsi codes 32..159 (None: no glyph).
WINANSI = (
    "space exclam quotedbl numbersign dollar percent ampersand quotesingle parenleft "
    "parenright asterisk plus comma hyphen period slash zero one two three four five six "
    "seven eight nine colon semicolon less equal greater question at".split()
    + [chr(c) for c in range(ord("A"), ord("Z") + 1)]
    + "bracketleft backslash bracketright asciicircum underscore grave".split()
    + [chr(c) for c in range(ord("a"), ord("z") + 1)]
    + "braceleft bar braceright asciitilde".split() + [None]
    + ("Euro - quotesinglbase florin quotedblbase ellipsis dagger daggerdbl circumflex "
       "perthousand Scaron guilsinglleft OE - Zcaron - - quoteleft quoteright quotedblleft "
       "quotedblright bullet endash emdash tilde trademark scaron guilsinglright oe - zcaron "
       "Ydieresis").split())
WINANSI = [None if n == "-" else n for n in WINANSI]
assert len(WINANSI) == 128

LATIN = "Hamburgefonstiv AVWAY 0123 fi (x) & Qj?"
SYMBOLS = "abcdefghij ABCDEFG 01234 !#%&*+<=>"


def pdf_string(data):
    """A literal PDF string of bytes (a str is taken as Windows-1252)."""
    if isinstance(data, str):
        data = data.encode("cp1252")
    out = "("
    for b in data:
        if b in (0x28, 0x29, 0x5C):
            out += "\\" + chr(b)
        elif 32 <= b < 127:
            out += chr(b)
        else:
            out += "\\%03o" % b
    return out + ")"


def read_afm(face):
    """{code: width} and {name: width} of a URW face's metrics file."""
    by_code, by_name = {}, {}
    path = os.path.join(URW, face + ".afm")
    with open(path, encoding="latin-1") as f:
        for line in f:
            if not line.startswith("C "):
                continue
            fields = dict(part.strip().split(" ", 1) for part in line.split(";") if part.strip())
            code, width, name = int(fields["C"]), float(fields["WX"]), fields["N"]
            if code >= 0:
                by_code[code] = width
            by_name[name] = width
    return by_code, by_name


def font_dict(pdf, base, widths):
    """A standard 14 font without a program; `widths` adds /Widths from the URW metrics."""
    entries = "/Type /Font /Subtype /Type1 /BaseFont /%s" % base
    if base not in SYMBOLIC:
        entries += " /Encoding /WinAnsiEncoding"
    if widths:
        face = dict(STANDARD14)[base]
        by_code, by_name = read_afm(face)
        if base in SYMBOLIC:
            first, last = 32, 254
            values = [by_code.get(c, 0) for c in range(first, last + 1)]
        else:
            first, last = 32, 159
            values = [by_name.get(WINANSI[c - 32], 0) if WINANSI[c - 32] else 0
                      for c in range(first, last + 1)]
        entries += " /FirstChar %d /LastChar %d /Widths [%s]" % (
            first, last, " ".join(fmt(v) for v in values))
    return pdf.add(("<< %s >>" % entries).encode())


def resources(pdf, bases, widths=False):
    """Font resources /F0, /F1 ... for the named fonts."""
    refs = [font_dict(pdf, b, widths) for b in bases]
    return "<< /Font << %s >> >>" % " ".join("/F%d %d 0 R" % (i, r) for i, r in enumerate(refs))


def line(font, size, x, y, text, extra=""):
    return "BT /F%d %s Tf %s %s Td %s%s Tj ET\n" % (font, fmt(size), fmt(x), fmt(y), extra,
                                                   pdf_string(text))


def standard14(pdf, widths=False):
    bases = [b for b, _ in STANDARD14]
    ops = ""
    for i, base in enumerate(bases):
        ops += line(i, 11, 10, 232 - 16 * i, SYMBOLS if base in SYMBOLIC else LATIN)
    pdf.page(ops, media=(0, 0, 300, 245), resources=resources(pdf, bases, widths))


def standard14_widths(pdf):
    standard14(pdf, widths=True)


def sizes(pdf):
    """Helvetica and Times from 5 to 40 points; a third page has text under
    6 pixels at 96 dpi (4.5 points), which our renderer draws as grey boxes."""
    for base in ("Helvetica", "Times-Roman"):
        ops, y = "", 290
        for size in (5, 6, 8, 10, 13, 18, 26, 40):
            y -= size * 1.15 + 2
            ops += line(0, size, 8, y, "Size %s: Rag Jew" % fmt(size))
        pdf.page(ops, media=(0, 0, 330, 300), resources=resources(pdf, [base]))
    ops, y = "", 290
    for size in (2, 3, 4, 4.4):
        y -= 12
        ops += line(0, size, 8, y, "Tiny text of %s points, Rag Jew" % fmt(size))
    pdf.page(ops, media=(0, 0, 330, 300), resources=resources(pdf, ["Helvetica"]))


def turned(angle, x, y, font, size, text):
    c, s = math.cos(math.radians(angle)), math.sin(math.radians(angle))
    return "BT /F%d %s Tf %s %s %s %s %s %s Tm %s Tj ET\n" % (
        font, fmt(size), fmt(c), fmt(s), fmt(-s), fmt(c), fmt(x), fmt(y), pdf_string(text))


def rotated_content():
    """Text turned by quarter turns of the text matrix."""
    ops = line(0, 12, 10, 180, "Upright line, Helvetica 12")
    ops += line(1, 14, 10, 160, "Times 14 points")
    for angle, x, y in ((90, 190, 20), (180, 180, 130), (270, 250, 150)):
        ops += turned(angle, x, y, 0, 11, "Turned %d" % angle)
    return ops


def rotated_text(pdf):
    """The quarter turns on pages turned by each /Rotate; a fifth page has
    other angles, a shear and an unequal scale."""
    res = resources(pdf, ["Helvetica", "Times-Roman"])
    for rotate in (0, 90, 180, 270):
        pdf.page(rotated_content(), media=(0, 0, 280, 200), rotate=rotate, resources=res)
    ops = ""
    for angle, x, y in ((30, 20, 40), (-20, 60, 150), (135, 200, 120)):
        ops += turned(angle, x, y, 0, 11, "Turned %d" % angle)
    ops += "BT /F1 10 Tf 1.6 0 0.4 0.9 110 70 Tm (Sheared, wide) Tj ET\n"
    pdf.page(ops, media=(0, 0, 280, 200), resources=res)


def spacing(pdf):
    ops = "BT /F0 12 Tf 14 TL 10 280 Td\n"
    ops += "(Plain line for reference) Tj T*\n"
    ops += "2 Tc (Char spacing 2) Tj T* 0 Tc\n"
    ops += "-0.6 Tc (Char spacing minus) Tj T* 0 Tc\n"
    ops += "8 Tw (Word spacing eight here) Tj T* 0 Tw\n"
    ops += "50 Tz (Horizontal scale 50 percent) Tj T* 100 Tz\n"
    ops += "150 Tz (Scale 150) Tj T* 100 Tz\n"
    # Tc, Tw and TJ adjustments are scaled by Tz like the glyphs.
    ops += "150 Tz 1.5 Tc 6 Tw (Tz 150 Tc Tw) Tj T* 100 Tz 0 Tc 0 Tw\n"
    ops += "[(A) 120 (W) -300 (AVA) 80 (To) -1000 (wide gap)] TJ T*\n"
    ops += "60 Tz [(Kern) -500 (under) 300 (Tz 60)] TJ T* 100 Tz\n"
    ops += "(Base) Tj 5 Ts (up) Tj -4 Ts (down) Tj 0 Ts ( again) Tj T*\n"
    ops += "(Apostrophe next:) Tj (quote operator line) '\n"
    ops += "3 1 (double quote operator) \"\n"
    ops += "ET\n"
    ops += "BT /F1 16 Tf 10 70 Td 4 Tw 1 Tc (Times with both spacings) Tj ET\n"
    ops += "BT /F2 11 Tf 10 40 Td 3 Tw (Courier word spacing) Tj ET\n"
    pdf.page(ops, media=(0, 0, 300, 300),
             resources=resources(pdf, ["Helvetica", "Times-Roman", "Courier"]))


def render_modes(pdf):
    """One page per render mode 0..7. After modes 4, 5 and 6 a green band is
    painted, which only the glyphs let through; mode 7 shows that the text is
    invisible."""
    res = resources(pdf, ["Helvetica-Bold", "Helvetica"])
    for mode in range(8):
        ops = "q " + line(1, 10, 10, 10, "Render mode %d" % mode)
        ops += "BT /F0 40 Tf 10 35 Td %d Tr 0.1 0.1 0.6 rg 0.1 0.1 0.6 RG 0.5 w (Mode %d) Tj ET\n" % (
            mode, mode)
        if 4 <= mode <= 6:
            ops += "0 0.6 0 rg 0 45 260 12 re f\n"
        ops += "Q\n"
        pdf.page(ops, media=(0, 0, 260, 90), resources=res)


def symbol_dingbats(pdf):
    res = resources(pdf, ["Symbol", "ZapfDingbats"])
    ops, y = "", 290
    for font in (0, 1):
        codes = list(range(33, 127)) + list(range(161, 255))
        for start in range(0, len(codes), 24):
            y -= 17
            ops += "BT /F%d 13 Tf 8 %s Td %s Tj ET\n" % (font, fmt(y),
                                                        pdf_string(bytes(codes[start:start + 24])))
        y -= 6
    pdf.page(ops, media=(0, 0, 340, 300), resources=res)


WINANSI_TEXT = ("\u201cQuoted\u201d \u2018single\u2019 \u2013 en, \u2014 em, \u2022 bullet, "
                "\u2026 \u20ac \u2122")


def winansi(pdf):
    bases = ["Helvetica", "Times-Roman", "Courier", "Helvetica-Bold"]
    ops, y = "", 170
    for i in range(len(bases)):
        y -= 18
        ops += line(i, 11, 8, y, WINANSI_TEXT)
        y -= 18
        ops += line(i, 11, 8, y, bytes(c for c in range(128, 160) if WINANSI[c - 32]))
    pdf.page(ops, media=(0, 0, 320, 175), resources=resources(pdf, bases))


def find_liberation():
    try:
        path = subprocess.run(["fc-match", "-f", "%{file}", "Liberation Sans:style=Regular"],
                              capture_output=True, text=True, timeout=30).stdout.strip()
    except (OSError, subprocess.SubprocessError):
        path = ""
    if path.endswith("LiberationSans-Regular.ttf") and os.path.exists(path):
        return path
    return LIBERATION if os.path.exists(LIBERATION) else None


def truetype_metrics(data):
    """(units per em, bbox, ascent, descent, {unicode: advance}) of a TrueType face."""
    count = struct.unpack(">H", data[4:6])[0]
    tables = {}
    for i in range(count):
        tag, _, offset, length = struct.unpack(">4sLLL", data[12 + 16 * i:28 + 16 * i])
        tables[tag.decode("latin-1")] = (offset, length)
    head = tables["head"][0]
    units = struct.unpack(">H", data[head + 18:head + 20])[0]
    bbox = struct.unpack(">hhhh", data[head + 36:head + 44])
    hhea = tables["hhea"][0]
    ascent, descent = struct.unpack(">hh", data[hhea + 4:hhea + 8])
    metrics = struct.unpack(">H", data[hhea + 34:hhea + 36])[0]
    hmtx = tables["hmtx"][0]
    advances = [struct.unpack(">H", data[hmtx + 4 * i:hmtx + 4 * i + 2])[0] for i in range(metrics)]
    cmap = tables["cmap"][0]
    sub = None
    for i in range(struct.unpack(">H", data[cmap + 2:cmap + 4])[0]):
        platform, encoding, offset = struct.unpack(">HHL", data[cmap + 4 + 8 * i:cmap + 12 + 8 * i])
        if platform == 3 and encoding == 1:
            sub = cmap + offset
    assert sub is not None and struct.unpack(">H", data[sub:sub + 2])[0] == 4
    segs = struct.unpack(">H", data[sub + 6:sub + 8])[0] // 2
    arr = lambda k, signed=False: struct.unpack(  # noqa: E731
        ">%d%s" % (segs, "h" if signed else "H"),
        data[sub + 14 + k * 2 * segs + (2 if k else 0):][:2 * segs])
    ends, starts, deltas, ranges = arr(0), arr(1), arr(2, True), arr(3)
    range_base = sub + 16 + 6 * segs
    glyph_of = {}
    for s in range(segs):
        for u in range(starts[s], min(ends[s], 0xFFFE) + 1):
            if ranges[s] == 0:
                gid = (u + deltas[s]) & 0xFFFF
            else:
                at = range_base + 2 * s + ranges[s] + 2 * (u - starts[s])
                gid = struct.unpack(">H", data[at:at + 2])[0]
                gid = (gid + deltas[s]) & 0xFFFF if gid else 0
            glyph_of[u] = gid
    width = {u: advances[min(g, metrics - 1)] for u, g in glyph_of.items()}
    return units, bbox, ascent, descent, width


def truetype_liberation(pdf, path):
    with open(path, "rb") as f:
        data = f.read()
    units, bbox, ascent, descent, width = truetype_metrics(data)
    scale = 1000.0 / units
    widths = []
    for code in range(32, 256):
        try:
            u = ord(bytes([code]).decode("cp1252"))
        except UnicodeDecodeError:
            u = None
        widths.append(round(width.get(u, 0) * scale) if u is not None else 0)
    program = pdf.add(b"<< /Length %d /Length1 %d >>\nstream\n" % (len(data), len(data)) + data +
                      b"\nendstream")
    descriptor = pdf.add((
        "<< /Type /FontDescriptor /FontName /LiberationSans /Flags 32 /FontBBox [%s] "
        "/ItalicAngle 0 /Ascent %d /Descent %d /CapHeight %d /StemV 80 /FontFile2 %d 0 R >>" % (
            " ".join(str(round(v * scale)) for v in bbox), round(ascent * scale),
            round(descent * scale), round(ascent * scale * 0.78), program)).encode())
    font = pdf.add((
        "<< /Type /Font /Subtype /TrueType /BaseFont /LiberationSans /FirstChar 32 "
        "/LastChar 255 /Widths [%s] /Encoding /WinAnsiEncoding /FontDescriptor %d 0 R >>" % (
            " ".join(str(w) for w in widths), descriptor)).encode())
    res = "<< /Font << /F0 %d 0 R >> >>" % font
    ops = line(0, 12, 10, 170, "Liberation Sans, embedded: Hamburgefonstiv")
    ops += line(0, 12, 10, 150, WINANSI_TEXT)
    ops += line(0, 20, 10, 120, "\u201cBig\u201d \u2013 \u2014 \u2022 AVWA")
    ops += line(0, 9, 10, 100, "Small 9 points: the quick brown fox \u2019s tail")
    ops += turned(90, 285, 20, 0, 11, "Up \u201cturned\u201d \u2013 90")
    for rotate in (0, 90, 180, 270):
        pdf.page(ops, media=(0, 0, 300, 190), rotate=rotate, resources=res)


FIXTURES = {
    "standard14": standard14,
    "standard14_widths": standard14_widths,
    "sizes": sizes,
    "rotated_text": rotated_text,
    "spacing": spacing,
    "render_modes": render_modes,
    "symbol_dingbats": symbol_dingbats,
    "winansi": winansi,
}


def main():
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, build in FIXTURES.items():
        pdf = Pdf()
        build(pdf)
        pdf.write(os.path.join(out, name + ".pdf"))
    face = find_liberation()
    target = os.path.join(out, "truetype_liberation.pdf")
    if face:
        pdf = Pdf()
        truetype_liberation(pdf, face)
        pdf.write(target)
    else:
        sys.stderr.write("no Liberation Sans face: truetype_liberation.pdf not written\n")
        if os.path.exists(target):
            os.remove(target)
    return 0


if __name__ == "__main__":
    sys.exit(main())
