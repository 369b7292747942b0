#!/usr/bin/python3
"""Writes small vector-only PDF files for the render comparison tests.

Usage: make_vector_fixtures.py OUTPUT_DIR

Writes OUTPUT_DIR/<name>.pdf and, under OUTPUT_DIR/faults, faulty twins of
some of them (see FAULTS).

Every page sets round caps and joins (1 J 1 j): our device draws every cap and
join round, so square or butt ends would differ from the reference renderers
where it does not matter to the test. Streams are left uncompressed so that a
failing page can be read as it stands.
"""

import math
import os
import sys


class Pdf:
    """A minimal PDF writer: numbered objects, one page tree, classic xref.

    `edits` are (old, new) text replacements made in every stream and form
    dictionary; they make the faulty twins of the fixtures."""

    def __init__(self, edits=()):
        self.objects = [None, None]  # 1 catalog, 2 page tree
        self.pages = []
        self.edits = list(edits)
        self.used = set()

    def edit(self, text):
        for old, new in self.edits:
            if old in text:
                self.used.add(old)
                text = text.replace(old, new)
        return text

    def add(self, body):
        self.objects.append(body)
        return len(self.objects)

    def stream(self, data, entries=""):
        if isinstance(data, str):
            data = self.edit(data).encode("latin-1")
        entries = self.edit(entries)
        head = "<< /Length %d %s>>" % (len(data), entries + " " if entries else "")
        return self.add(head.encode() + b"\nstream\n" + data + b"\nendstream")

    def form(self, content, bbox, matrix=None, resources=""):
        entries = "/Type /XObject /Subtype /Form /BBox [%s]" % " ".join(fmt(v) for v in bbox)
        if matrix is not None:
            entries += " /Matrix [%s]" % " ".join(fmt(v) for v in matrix)
        if resources:
            entries += " /Resources " + resources
        return self.stream(content, entries)

    def page(self, contents, media=(0, 0, 200, 150), crop=None, rotate=0, resources="<< >>"):
        """`contents` is a text (one stream) or a list of texts (a /Contents array)."""
        if isinstance(contents, list):
            refs = [self.stream(c) for c in contents]
            value = "[%s]" % " ".join("%d 0 R" % r for r in refs)
        else:
            value = "%d 0 R" % self.stream(contents)
        entries = "/Type /Page /Parent 2 0 R /MediaBox [%s]" % " ".join(fmt(v) for v in media)
        if crop is not None:
            entries += " /CropBox [%s]" % " ".join(fmt(v) for v in crop)
        if rotate:
            entries += " /Rotate %d" % rotate
        entries += " /Resources %s /Contents %s" % (resources, value)
        self.pages.append(self.add(("<< %s >>" % entries).encode()))

    def write(self, path):
        self.objects[0] = b"<< /Type /Catalog /Pages 2 0 R >>"
        kids = " ".join("%d 0 R" % p for p in self.pages)
        self.objects[1] = ("<< /Type /Pages /Kids [%s] /Count %d >>" % (kids, len(self.pages))).encode()
        out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
        offsets = []
        for number, body in enumerate(self.objects, start=1):
            offsets.append(len(out))
            out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
        xref = len(out)
        out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(self.objects) + 1)
        for offset in offsets:
            out += b"%010d 00000 n \n" % offset
        out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
            len(self.objects) + 1, xref)
        with open(path, "wb") as f:
            f.write(out)


def fmt(v):
    if isinstance(v, int):
        return str(v)
    text = ("%.4f" % v).rstrip("0").rstrip(".")
    return text if text not in ("", "-0") else "0"


def circle(cx, cy, r):
    """A closed circle of four Bezier curves, as path operators."""
    k = 0.5523 * r
    return ("%s %s m %s %s %s %s %s %s c %s %s %s %s %s %s c "
            "%s %s %s %s %s %s c %s %s %s %s %s %s c h" % tuple(fmt(v) for v in (
                cx + r, cy,
                cx + r, cy + k, cx + k, cy + r, cx, cy + r,
                cx - k, cy + r, cx - r, cy + k, cx - r, cy,
                cx - r, cy - k, cx - k, cy - r, cx, cy - r,
                cx + k, cy - r, cx + r, cy - k, cx + r, cy)))


def star(cx, cy, r):
    """A pentagram drawn in one stroke: its centre is a hole under even-odd."""
    points = []
    for i in range(5):
        a = math.pi / 2 + i * 4 * math.pi / 5
        points.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    ops = "%s %s m " % (fmt(points[0][0]), fmt(points[0][1]))
    ops += " ".join("%s %s l" % (fmt(x), fmt(y)) for x, y in points[1:])
    return ops + " h"


ROUND = "1 J 1 j\n"


def paths(pdf):
    pdf.page(ROUND + """
0 0 1 rg 15 15 m 75 15 l 45 65 l h f
1 0 0 RG 3 w 95 15 m 180 15 l 140 65 l s
0 0.6 0 rg 0 0 0 RG 2 w 20 85 m 20 125 40 140 60 120 c 75 110 85 100 v 90 95 95 90 y h B
0.8 0.4 0 rg 0 0 1 RG 1.5 w 110 80 m 185 80 l 185 135 l b
0.3 g 125 95 40 25 re f
0 0 0 RG 4 w 110 140 m 140 120 170 150 190 140 c S
""")


def line_widths(pdf):
    lines = []
    y = 140
    for width in (0, 0.5, 1, 2, 4, 8):
        lines.append("%s w 15 %s m 95 %s l S" % (fmt(width), fmt(y), fmt(y)))
        y -= 12 + width
    body = "\n".join(lines)
    pdf.page(ROUND + "0 0 0 RG\n" + body + """
0 0 1 RG 6 w 110 60 m 190 140 l S
% the width in force is mapped by the matrix at painting time
1 0 0 RG 6 w q 0.5 0 0 0.5 0 0 cm 230 40 m 370 40 l S Q
0 0.5 0 RG q 2 0 0 2 0 0 cm 3 w 55 20 m 90 20 l S Q
% a width set inside q is undone by Q: the next line is 1 wide again
0 G 1 w q 10 w Q 110 140 m 150 110 l S
""")


def dashes(pdf):
    pdf.page(ROUND + """
0 0 0 RG 4 w
[10 14] 0 d 15 135 m 185 135 l S
[10 14] 12 d 15 120 m 185 120 l S
[4 12 16 12] 0 d 15 105 m 185 105 l S
% dash lengths are user-space lengths: under a 2x matrix they double
q 2 0 0 2 0 0 cm 2 w [5 7] 0 d 7.5 45 m 92.5 45 l S Q
0 0 1 RG 3 w [8 10] 0 d """ + circle(55, 45, 30) + """ S
[] 0 d 1 0 0 RG 2 w 110 20 m 190 70 l S
""")


def clips(pdf):
    pdf.page(ROUND + """
q 15 85 50 50 re W n 0 0 1 rg 0 0 200 150 re f Q
q """ + circle(110, 110, 28) + """ W n 1 0 0 rg 0 0 200 150 re f
  0 g 60 100 m 160 100 l 160 104 l 60 104 l f Q
q 140 80 50 60 re 152 92 26 36 re W* n 0 0.6 0 rg 0 0 200 150 re f Q
q 15 15 50 50 re 27 27 26 26 re W n 0.5 g 0 0 200 150 re f Q
% W takes effect after the path is painted: the square is filled, then clips
q 0 0 1 rg 80 15 40 40 re W f 1 0 0 rg 70 5 60 30 re f Q
% the clip ended with Q: this bar is whole
0.6 0 0.6 rg 135 15 50 20 re f
""")


def fill_rules(pdf):
    pdf.page(ROUND + """
0 0 1 rg """ + star(45, 110, 35) + """ f
0 0 1 rg """ + star(145, 110, 35) + """ f*
0.8 0 0 rg 15 10 60 55 re 30 25 30 25 re f
0.8 0 0 rg 115 10 60 55 re 130 25 30 25 re f*
% a reversed inner square makes a hole under nonzero too
0 0.5 0 rg 80 10 m 110 10 l 110 60 l 80 60 l h 88 20 m 88 50 l 102 50 l 102 20 l h f
""")


def forms(pdf):
    inner = pdf.form(ROUND + """
0 0.6 0 rg -20 -20 100 100 re f
1 1 0 rg 10 10 20 20 re f
""", bbox=(0, 0, 40, 40), matrix=(0.7071, 0.7071, -0.7071, 0.7071, 30, 5))
    outer = pdf.form(ROUND + """
1 0 0 rg -50 -50 300 300 re f
0 0 1 rg 20 20 60 60 re f
/Inner Do
0 1 0 RG 9 w 0.5 0 0 0.5 0 0 cm
""", bbox=(0, 0, 100, 100), matrix=(0.5, 0, 0, 0.5, 10, 10),
        resources="<< /XObject << /Inner %d 0 R >> >>" % inner)
    pdf.page(ROUND + """
0.4 g 1 w 0 0 1 RG
q 1 0 0 1 5 80 cm /Outer Do Q
q 1.2 0 0 1.2 70 75 cm /Outer Do Q
/Outer Do
% nothing of the form leaks: grey fill, thin blue line, page matrix
150 20 30 40 re f 120 10 m 190 10 l S
""", resources="<< /XObject << /Outer %d 0 R >> >>" % outer)


def form_state(pdf):
    # A form that leaves a q open, ends with a path never painted, and has a
    # Q too many: the page's own saved state must survive it.
    loose = pdf.form(ROUND + """
q 0 0 1 rg 0 0 30 30 re f
Q Q Q 1 0 0 rg 10 10 m 40 40 l
""", bbox=(0, 0, 40, 40))
    pdf.page(ROUND + """
0 0.5 0 rg
q 2 0 0 2 20 20 cm /Loose Do Q
q 0.3 g q 1 0 0 1 100 20 cm /Loose Do Q 100 80 60 40 re f Q
15 110 70 25 re f
""", resources="<< /XObject << /Loose %d 0 R >> >>" % loose)


def device_colours(pdf):
    swatches = [
        "0.25 g", "0.75 g", "1 0 0 rg", "0 1 0 rg", "0 0 1 rg", "0.9 0.6 0.1 rg",
        "/DeviceGray cs 0.5 scn", "/DeviceRGB cs 0.2 0.7 0.7 scn", "/DeviceRGB cs 0.6 0.2 0.8 sc",
        "/DeviceGray cs 0.1 sc",
    ]
    body = []
    for i, colour in enumerate(swatches):
        x = 10 + (i % 5) * 37
        y = 85 + (1 - i // 5) * 32
        body.append("%s %d %d 30 26 re f" % (colour, x, y))
    strokes = [
        "0.3 G", "1 0 1 RG", "/DeviceRGB CS 0 0.5 1 SCN", "/DeviceGray CS 0.6 SC",
        "/DeviceRGB CS 0.8 0.8 0 SC",
    ]
    for i, colour in enumerate(strokes):
        body.append("%s 5 w %d 20 m %d 70 l S" % (colour, 20 + i * 35, 35 + i * 35))
    pdf.page(ROUND + "\n".join(body) + "\n")


def cmyk_colours(pdf):
    swatches = [
        "1 0 0 0 k", "0 1 0 0 k", "0 0 1 0 k", "0 0 0 1 k", "0 0 0 0.5 k",
        "0.2 0.8 0 0.1 k", "/DeviceCMYK cs 0.7 0.1 0.4 0 scn", "/DeviceCMYK cs 0 0.3 0.9 0.1 sc",
    ]
    body = []
    for i, colour in enumerate(swatches):
        x = 10 + (i % 4) * 46
        y = 85 + (1 - i // 4) * 32
        body.append("%s %d %d 40 26 re f" % (colour, x, y))
    for i, colour in enumerate(["0.5 0 1 0 K", "/DeviceCMYK CS 0 0.9 0.9 0 SCN", "0 0 0 0.8 K"]):
        body.append("%s 6 w %d 20 m %d 70 l S" % (colour, 30 + i * 60, 60 + i * 60))
    pdf.page(ROUND + "\n".join(body) + "\n")


def nesting(pdf):
    pdf.page(ROUND + """
0 0 1 rg
q 1 0 0 rg q 2 0 0 2 10 10 cm 0 0 20 15 re f
  q 0 1 0 rg 0.5 0 0 0.5 0 0 cm 50 0 20 20 re f Q
  25 0 10 15 re f Q
  60 10 15 30 re f Q
85 10 15 30 re f
% a quarter turn about a point, then nested scaling
q 0 1 -1 0 150 10 cm 0.5 g 0 0 40 20 re f q 0.5 0 0 0.5 0 0 cm 0 g 0 50 40 20 re f Q Q
% drawing in units of 0.24 point and of 0.1 point
q .24 0 0 .24 10 70 cm 0.7 0 0 rg 0 0 150 125 re f 170 0 21 125 re f 0 0 0 RG 4 w
  210 0 m 360 0 l 360 125 l 210 125 l h S 235 25 100 75 re f Q
q 0.1 0 0 0.1 110 70 cm 0 0.4 0.8 rg 0 0 355 275 re f 400 0 7 275 re f 420 5 3 270 re f Q
% and in units of ten points, where the corners fall between whole units
q 10 0 0 10 0 0 cm 0.5 0 0.5 rg 17.4 5.45 1.4 2.45 re f Q
""")


ASYMMETRIC = ROUND + """
0.85 g 0 0 200 150 re f
0 g 10 10 30 100 re f 10 10 120 25 re f
1 0 0 rg 160 110 30 30 re f
0 0 1 RG 3 w 60 60 m 150 120 l S
"""


def rotations(pdf):
    for rotate in (0, 90, 180, 270):
        pdf.page(ASYMMETRIC, rotate=rotate)


def crop_box(pdf):
    content = ROUND + """
0.9 g 0 0 300 250 re f
0 0 1 rg 0 0 60 60 re f
1 0 0 rg 240 190 60 60 re f
5 w 0 G 40 50 m 260 200 l S
0 0.6 0 rg 100 90 80 50 re f
"""
    pdf.page(content, media=(0, 0, 300, 250), crop=(30, 40, 250.5, 210.3))
    pdf.page(content, media=(0, 0, 300, 250), crop=(30, 40, 250.5, 210.3), rotate=90)


def contents_array(pdf):
    # Operands at the end of one stream belong to the operator at the start of
    # the next; `Q` and `q` on either side of a boundary stay two tokens.
    pdf.page([
        ROUND + "0 0 1 rg 20 20 60",
        "40 re f q 1 0 0 rg 100 20 60 40 re f Q",
        "q 0 0.6 0 rg 20 80 60 40 re f Q",
        "100 80 60 40 re f",
    ])


def swatch_page(pdf, swatches, strokes, resources):
    """Filled swatches in rows of five and stroked bars below them."""
    body = []
    for i, colour in enumerate(swatches):
        x = 10 + (i % 5) * 37
        y = 85 + (1 - i // 5) * 32
        body.append("%s %d %d 30 26 re f" % (colour, x, y))
    for i, colour in enumerate(strokes):
        body.append("%s 5 w %d 20 m %d 70 l S" % (colour, 20 + i * 35, 35 + i * 35))
    pdf.page(ROUND + "\n".join(body) + "\n", resources=resources)


def indexed_colours(pdf):
    # The same palette from a string and from a stream (longer than hival
    # needs); a bare cs paints index 0.
    palette = "FF0000 00A000 2040FF FFC000 808080"
    lookup = pdf.stream(bytes.fromhex(palette.replace(" ", "")) + b"\x11\x22\x33")
    spaces = ("<< /ColorSpace << /IxS [/Indexed /DeviceRGB 4 <%s>] "
              "/IxT [/Indexed /DeviceRGB 4 %d 0 R] >> >>" % (palette, lookup))
    swatches = ["/IxS cs 0 sc", "/IxS cs 1 sc", "/IxS cs 2 scn", "/IxS cs 3 sc", "/IxS cs 4 sc",
                "/IxT cs 4 sc", "/IxT cs 3 sc", "/IxT cs 2 sc", "/IxT cs 1 scn", "/IxT cs"]
    strokes = ["/IxS CS 2 SC", "/IxT CS 3 SCN", "/IxT CS 1 SC"]
    swatch_page(pdf, swatches, strokes, spaces)


def tint_colours(pdf):
    # Separation and DeviceN through type 2 and type 4 tint transforms into RGB.
    # The inks have names of their own: a renderer may paint process colour
    # names (/Cyan, /Magenta) directly.
    calc = pdf.stream("{ dup 0.8 mul 1 exch sub exch 0.3 mul 1 exch sub 1 }",
                      "/FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1]")
    two = pdf.stream("{ 1 index 1 exch sub exch 1 exch sub 3 -1 roll 0.5 mul 1 exch sub }",
                     "/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1]")
    spaces = ("<< /ColorSpace << "
              "/Red [/Separation /Red /DeviceRGB << /FunctionType 2 /Domain [0 1] "
              "/C0 [1 1 1] /C1 [0.9 0.1 0.1] /N 1 >>] "
              "/Teal [/Separation /Teal /DeviceRGB %d 0 R] "
              "/Duo [/DeviceN [/InkA /InkB] /DeviceRGB %d 0 R] >> >>" % (calc, two))
    swatches = ["/Red cs 1 sc", "/Red cs 0.5 sc", "/Red cs 0.2 scn", "/Teal cs 1 sc",
                "/Teal cs 0.4 sc", "/Duo cs 1 0 sc", "/Duo cs 0 1 sc", "/Duo cs 0.5 0.5 scn",
                "/Duo cs 1 1 sc", "/Red cs"]
    strokes = ["/Red CS 0.7 SC", "/Teal CS 0.6 SCN", "/Duo CS 0.3 0.8 SC"]
    swatch_page(pdf, swatches, strokes, spaces)


def icc_colours(pdf):
    # ICC-based spaces through their alternates: the profile data is not a
    # profile, so the references fall back to the alternate too.
    rgb = pdf.stream("not a profile", "/N 3 /Alternate /DeviceRGB")
    grey = pdf.stream("not a profile", "/N 1")
    spaces = ("<< /ColorSpace << /RGB [/ICCBased %d 0 R] /Grey [/ICCBased %d 0 R] "
              "/IxICC [/Indexed [/ICCBased %d 0 R] 1 <FF8000 0080FF>] >> >>" % (rgb, grey, rgb))
    swatches = ["/RGB cs 1 0 0 sc", "/RGB cs 0.2 0.6 0.3 scn", "/RGB cs 0 0 1 sc", "/Grey cs 0.3 sc",
                "/Grey cs 0.8 scn", "/IxICC cs 0 sc", "/IxICC cs 1 sc", "/RGB cs", "/Grey cs 1 sc",
                "/RGB cs 0.9 0.9 0.2 sc"]
    strokes = ["/RGB CS 0.5 0 0.5 SC", "/Grey CS 0.5 SC", "/IxICC CS 1 SC"]
    swatch_page(pdf, swatches, strokes, spaces)


FIXTURES = {
    "paths": paths,
    "line_widths": line_widths,
    "dashes": dashes,
    "clips": clips,
    "fill_rules": fill_rules,
    "forms": forms,
    "form_state": form_state,
    "device_colours": device_colours,
    "cmyk_colours": cmyk_colours,
    "nesting": nesting,
    "rotations": rotations,
    "crop_box": crop_box,
    "contents_array": contents_array,
    "indexed_colours": indexed_colours,
    "tint_colours": tint_colours,
    "icc_colours": icc_colours,
}


# Faulty twins: a fixture with one of the faults a renderer can make, drawn
# into the page itself. Rendered by a reference renderer, each must fail the
# comparison with its fixture; that shows the comparison catches the fault.
FAULTS = {
    "clips_no_clip": ("clips", [("15 85 50 50 re W n", "15 85 50 50 re n")]),
    "clips_no_even_odd_clip": ("clips", [("W* n", "W n")]),
    "clips_clipping_path_not_painted": ("clips", [("80 15 40 40 re W f", "80 15 40 40 re W n")]),
    "fill_rules_even_odd_ignored": ("fill_rules", [("re f*", "re f")]),
    "line_widths_fixed_at_w": ("line_widths", [
        ("1 0 0 RG 6 w q 0.5 0 0 0.5 0 0 cm", "1 0 0 RG q 0.5 0 0 0.5 0 0 cm 12 w"),
        ("q 2 0 0 2 0 0 cm 3 w", "q 2 0 0 2 0 0 cm 1.5 w")]),
    "dashes_not_scaled": ("dashes", [("2 w [5 7] 0 d", "2 w [2.5 3.5] 0 d")]),
    "dashes_phase_ignored": ("dashes", [("[10 14] 12 d", "[10 14] 0 d")]),
    "forms_matrix_ignored": ("forms", [(" /Matrix [0.5 0 0 0.5 10 10]", "")]),
    "forms_bbox_ignored": ("forms", [("/BBox [0 0 100 100]", "/BBox [-50 -50 250 250]")]),
    "form_state_leaks": ("form_state", [("100 80 60 40 re f Q", "1 0 0 rg 100 80 60 40 re f Q")]),
    "device_colours_channels_swapped": ("device_colours", [("0.2 0.7 0.7 scn", "0.7 0.7 0.2 scn"),
                                                           ("1 0 0 rg", "0 0 1 rg")]),
    "nesting_re_rounded_in_user_space": ("nesting", [("17.4 5.45 1.4 2.45 re", "17 5 1 2 re")]),
    "nesting_scaled_units_lost": ("nesting", [("210 0 m 360 0 l", "210 0 m")]),
    "contents_array_operands_lost": ("contents_array", [("40 re f q", "q")]),
    "tint_colours_tint_ignored": ("tint_colours", [("/Red cs 0.5 sc", "/Red cs 1 sc"),
                                                    ("/Red cs 0.2 scn", "/Red cs 1 scn")]),
    "indexed_colours_index_off_by_one": ("indexed_colours", [("/IxS cs 1 sc", "/IxS cs 2 sc")]),
}


def build(name, edits, out):
    pdf = Pdf(edits)
    FIXTURES[name](pdf)
    missing = [old for old, _ in edits if old not in pdf.used]
    if missing:
        raise SystemExit("fault edit matched nothing: %r" % missing)
    pdf.write(out)


def main():
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    out = sys.argv[1]
    os.makedirs(os.path.join(out, "faults"), exist_ok=True)
    for name in FIXTURES:
        build(name, [], os.path.join(out, name + ".pdf"))
    for twin, (name, edits) in FAULTS.items():
        build(name, edits, os.path.join(out, "faults", twin + ".pdf"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
