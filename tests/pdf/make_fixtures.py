#!/usr/bin/env python3
"""Writes the small hand-made PDF files that the reader tests open.

Usage: make_fixtures.py OUTPUT_DIR

Every offset in the cross-reference tables is computed while the file is
written, so the files stay right when their contents change. The tests know
what each file holds; keep the two in step.
"""

import os
import sys


class PdfWriter:
    """Builds a PDF file byte by byte, remembering where each object starts."""

    def __init__(self, header=b"%PDF-1.4\n"):
        self.data = bytearray(header)
        self.data += b"%\xe2\xe3\xcf\xd3\n"
        self.offsets = {}  # object number -> (offset, generation)

    def obj(self, num, body, gen=0):
        self.offsets[num] = (len(self.data), gen)
        self.data += b"%d %d obj\n" % (num, gen)
        self.data += body
        self.data += b"\nendobj\n"

    def stream(self, num, dict_body, payload, gen=0, eol=b"\r\n"):
        self.offsets[num] = (len(self.data), gen)
        self.data += b"%d %d obj\n" % (num, gen)
        self.data += dict_body + b"\nstream" + eol + payload + b"\nendstream\nendobj\n"

    def raw(self, text):
        self.data += text

    def tell(self):
        return len(self.data)

    def entries(self, nums):
        """Cross-reference entries for the given object numbers ('n' entries)."""
        out = []
        for n in nums:
            off, gen = self.offsets[n]
            out.append((off, gen, b"n"))
        return out

    def xref(self, subsections):
        """subsections: list of (first, entries) or raw header bytes + entries."""
        start = len(self.data)
        self.data += b"xref\n"
        for first, entries in subsections:
            if isinstance(first, bytes):
                self.data += first + b"\n"
            else:
                self.data += b"%d %d\n" % (first, len(entries))
            for off, gen, kind in entries:
                self.data += b"%010d %05d %s\r\n" % (off, gen, kind)
        return start

    def trailer(self, body, xref_offset, eof=b"%%EOF\n"):
        self.data += b"trailer\n" + body + b"\nstartxref\n%d\n" % xref_offset + eof

    def full_xref(self, count):
        """One subsection 0..count-1: entry 0 free, the rest from the objects written."""
        entries = [(0, 65535, b"f")]
        for n in range(1, count):
            if n in self.offsets:
                off, gen = self.offsets[n]
                entries.append((off, gen, b"n"))
            else:
                entries.append((0, 0, b"f"))
        return self.xref([(0, entries)])

    def save(self, path):
        with open(path, "wb") as f:
            f.write(self.data)


CONTENT = b"BT /F1 24 Tf 72 720 Td (Hello) Tj ET"


def base_objects(w, length_indirect=True):
    """A one-page document: catalog 1, pages 2, page 3, contents 4, length 5, font 6."""
    w.obj(1, b"<< /Type /Catalog /Pages 2 0 R >>")
    w.obj(2, b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>")
    w.obj(3, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R\n"
             b"   /Resources << /Font << /F1 6 0 R >> >> >>")
    if length_indirect:
        w.stream(4, b"<< /Length 5 0 R >>", CONTENT)
    else:
        w.stream(4, b"<< /Length %d >>" % len(CONTENT), CONTENT)
    w.obj(5, b"%d" % len(CONTENT))
    w.obj(6, b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")


def basic(out):
    """A plain file with a sample of every kind of value."""
    w = PdfWriter()
    base_objects(w)
    w.obj(7, b"<< /Title (A \\(paren\\) and a back\\\\slash\\nnew line) /Name /A#20B#23C\n"
             b"   /Real 3.25 /Neg -0.5 /Uni <FEFF00410042263A> /Hex <414243>\n"
             b"   /Bool true /Off false /Nothing null /Int -17 /Oct (\\101\\102)\n"
             b"   /Nested [1 [2 [3 << /K [4.5 /X] >>]]] /Ref 6 0 R >>")
    w.obj(8, b"[<< /A 1 >> 5 0 R]")
    w.obj(9, b"[1 2 3.5 0 R]")
    w.obj(10, b"[0 0 612 792]")
    w.obj(11, b"<< /Type /Annot /Subtype /Text /Open true /Rect [10 10 20 20] >>")
    w.obj(12, b"<< /Type /Border /S /D /W 2.7 >>")
    w.obj(13, b"<< /Type /Encoding /Differences [32 /space] >>")
    x = w.full_xref(14)
    w.trailer(b"<< /Size 14 /Root 1 0 R /Info 7 0 R >>", x)
    w.save(os.path.join(out, "basic.pdf"))


def trailing_garbage(out):
    """More than 512 bytes of junk, zero bytes included, after %%EOF."""
    w = PdfWriter()
    base_objects(w)
    x = w.full_xref(7)
    w.trailer(b"<< /Size 7 /Root 1 0 R >>", x)
    junk = bytearray()
    for i in range(1500):
        junk.append((i * 37 + 11) % 256 if i % 7 else 0)
    # No accidental keyword in the junk.
    junk = bytes(junk).replace(b"startxref", b"startxreF")
    w.raw(junk)
    w.save(os.path.join(out, "trailing_garbage.pdf"))


def several_startxref(out):
    """Earlier startxref keywords in the last bytes and zero bytes before the last one."""
    w = PdfWriter()
    base_objects(w)
    x = w.full_xref(7)
    w.raw(b"trailer\n<< /Size 7 /Root 1 0 R >>\n")
    w.raw(b"startxref\n999999\n%%EOF\n% startxref 5\n")
    w.raw(b"\x00\x00\x00 \x00")
    w.raw(b"startxref\n%d\n%%%%EOF\n" % x)
    w.save(os.path.join(out, "several_startxref.pdf"))


def incremental(out):
    """An update that replaces object 3, frees object 6 and adds object 7."""
    w = PdfWriter()
    base_objects(w)
    x1 = w.full_xref(7)
    w.trailer(b"<< /Size 7 /Root 1 0 R >>", x1)
    w.obj(3, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Contents 4 0 R /Updated true >>")
    w.obj(7, b"(new object)")
    off3, _ = w.offsets[3]
    off7, _ = w.offsets[7]
    x2 = w.xref([(0, [(6, 65535, b"f")]),
                 (3, [(off3, 0, b"n")]),
                 (6, [(0, 1, b"f"), (off7, 0, b"n")])])
    w.trailer(b"<< /Size 8 /Root 1 0 R /Prev %d >>" % x1, x2)
    w.save(os.path.join(out, "incremental.pdf"))


def wrong_offset(out):
    """The entry of object 4 points at the header of object 5."""
    w = PdfWriter()
    base_objects(w, length_indirect=False)
    entries = [(0, 65535, b"f")] + w.entries([1, 2, 3])
    entries.append((w.offsets[5][0], 0, b"n"))  # object 4 -> object 5's place
    entries += w.entries([5, 6])
    x = w.xref([(0, entries)])
    w.trailer(b"<< /Size 7 /Root 1 0 R >>", x)
    w.save(os.path.join(out, "wrong_offset.pdf"))


def prev_loop(out):
    """Two sections whose /Prev entries name each other, and one naming itself."""
    w = PdfWriter()
    base_objects(w)
    # Section A (older) lists objects 1-3, section B (newer) lists 4-6; A's /Prev
    # points back to B, so the chain would run forever without a guard.
    xa = w.tell()
    placeholder_b = b"%010d" % 0
    w.raw(b"xref\n0 4\n0000000000 65535 f\r\n")
    for n in (1, 2, 3):
        w.raw(b"%010d 00000 n\r\n" % w.offsets[n][0])
    prev_pos = w.tell() + len(b"trailer\n<< /Size 7 /Prev ")
    w.raw(b"trailer\n<< /Size 7 /Prev " + placeholder_b + b" >>\n")
    xb = w.tell()
    w.raw(b"xref\n4 3\n")
    for n in (4, 5, 6):
        w.raw(b"%010d 00000 n\r\n" % w.offsets[n][0])
    w.raw(b"trailer\n<< /Size 7 /Root 1 0 R /Prev %d >>\n" % xa)
    w.raw(b"startxref\n%d\n%%%%EOF\n" % xb)
    w.data[prev_pos:prev_pos + 10] = b"%010d" % xb
    w.save(os.path.join(out, "prev_loop.pdf"))

    w = PdfWriter()
    base_objects(w)
    x = w.tell()
    w.full_xref(7)
    w.trailer(b"<< /Size 7 /Root 1 0 R /Prev %d >>" % x, x)
    w.save(os.path.join(out, "prev_self.pdf"))

    w = PdfWriter()
    base_objects(w)
    x = w.full_xref(7)
    w.trailer(b"<< /Size 7 /Root 1 0 R /Prev -1 >>", x)
    w.save(os.path.join(out, "prev_negative.pdf"))


def broken_subsections(out):
    """Subsection headers that must not reach outside the table."""
    cases = {
        "subsection_negative_first.pdf": b"-5 3",
        "subsection_negative_count.pdf": b"0 -3",
        "subsection_huge_count.pdf": b"0 2147483647",
        "subsection_overflow.pdf": b"2147483600 100",
        "subsection_huge_first.pdf": b"100000000 2",
    }
    for name, header in cases.items():
        w = PdfWriter()
        base_objects(w)
        entries = [(0, 65535, b"f")] + w.entries([1, 2, 3, 4, 5, 6])
        x = w.xref([(header, entries)])
        w.trailer(b"<< /Size 7 /Root 1 0 R >>", x)
        w.save(os.path.join(out, name))

    # A count larger than the entries present: the section ends at "trailer".
    w = PdfWriter()
    base_objects(w)
    entries = [(0, 65535, b"f")] + w.entries([1, 2, 3, 4, 5, 6])
    x = w.xref([(b"0 9", entries)])
    w.trailer(b"<< /Size 7 /Root 1 0 R >>", x)
    w.save(os.path.join(out, "subsection_short.pdf"))


def xref_stream(out):
    """A PDF 1.5 file whose cross-reference is a stream (not read: clean failure)."""
    w = PdfWriter(b"%PDF-1.5\n")
    base_objects(w, length_indirect=False)
    rows = bytearray(b"\x00\x00\x00\xff")
    for n in range(1, 7):
        rows += b"\x01" + w.offsets[n][0].to_bytes(2, "big") + b"\x00"
    xs = w.tell()
    rows += b"\x01" + xs.to_bytes(2, "big") + b"\x00"
    w.stream(7, b"<< /Type /XRef /Size 8 /W [1 2 1] /Root 1 0 R /Length %d >>" % len(rows),
             bytes(rows), eol=b"\n")
    w.raw(b"startxref\n%d\n%%%%EOF\n" % xs)
    w.save(os.path.join(out, "xref_stream.pdf"))


def length_loops(out):
    """Streams whose indirect /Length names the stream itself or loops through another."""
    w = PdfWriter()
    base_objects(w)
    w.stream(7, b"<< /Length 7 0 R >>", b"self")
    w.stream(8, b"<< /Length 9 0 R >>", b"eight")
    w.stream(9, b"<< /Length 8 0 R >>", b"nine")
    # A chain of streams whose lengths name the next one.
    for n in range(10, 60):
        w.stream(n, b"<< /Length %d 0 R >>" % (n + 1), b"chain")
    w.obj(60, b"5")
    x = w.full_xref(61)
    w.trailer(b"<< /Size 61 /Root 1 0 R >>", x)
    w.save(os.path.join(out, "length_loop.pdf"))


def deep_nesting(out):
    """Arrays and dictionaries nested far deeper than any real file."""
    w = PdfWriter()
    base_objects(w)
    depth = 5000
    w.obj(7, b"[" * depth + b"1" + b"]" * depth)
    w.obj(8, b"<< /A " * depth + b"1" + b" >>" * depth)
    w.obj(9, b"[" * depth)  # never closed
    w.obj(10, b"(still here)")
    x = w.full_xref(11)
    w.trailer(b"<< /Size 11 /Root 1 0 R >>", x)
    w.save(os.path.join(out, "deep_nesting.pdf"))


def header_variants(out):
    w = PdfWriter(b"%PDF-x\n")
    base_objects(w)
    x = w.full_xref(7)
    w.trailer(b"<< /Size 7 /Root 1 0 R >>", x)
    w.save(os.path.join(out, "header_letter.pdf"))

    w = PdfWriter(b"%pdf-1.4\n")
    base_objects(w)
    x = w.full_xref(7)
    w.trailer(b"<< /Size 7 /Root 1 0 R >>", x)
    w.save(os.path.join(out, "header_lowercase.pdf"))

    w = PdfWriter()
    base_objects(w)
    w.full_xref(7)
    w.raw(b"trailer\n<< /Size 7 /Root 1 0 R >>\n%%EOF\n")
    w.save(os.path.join(out, "no_startxref.pdf"))

    with open(os.path.join(out, "empty.pdf"), "wb"):
        pass


def damaged_data():
    """The text the damaged stream fixtures carry."""
    return b"".join(b"line %d of the damaged stream\n" % i for i in range(400))


def damaged(out):
    """Files whose damage the reader survives, each with one warning."""
    import zlib
    data = damaged_data()
    z = zlib.compress(data)
    w = PdfWriter()
    w.obj(1, b"<< /Type /Catalog /Pages 2 0 R >>")
    w.obj(2, b"<< /Type /Pages /Kids [] /Count 0 >>")
    cut = z[: len(z) // 2]
    w.stream(3, b"<< /Length %d /Filter /FlateDecode >>" % len(cut), cut)
    w.trailer(b"<< /Size 4 /Root 1 0 R >>", w.full_xref(4))
    w.save(os.path.join(out, "flate_cut.pdf"))

    # The same bytes as PNG "up" rows of 16 columns.
    padded = data + b"\0" * (-len(data) % 16)
    rows, previous = [], bytes(16)
    for i in range(0, len(padded), 16):
        row = padded[i:i + 16]
        rows.append(b"\x02" + bytes((a - b) & 255 for a, b in zip(row, previous)))
        previous = row
    zp = zlib.compress(b"".join(rows))
    cut = zp[: len(zp) // 2]
    w = PdfWriter()
    w.obj(1, b"<< /Type /Catalog /Pages 2 0 R >>")
    w.obj(2, b"<< /Type /Pages /Kids [] /Count 0 >>")
    w.stream(3, b"<< /Length %d /Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 16 >> >>"
             % len(cut), cut)
    w.trailer(b"<< /Size 4 /Root 1 0 R >>", w.full_xref(4))
    w.save(os.path.join(out, "flate_predictor_cut.pdf"))

    # The newest section lists objects 1-3; its /Prev leads into the middle
    # of an object, where the older section listing object 4 should be.
    w = PdfWriter()
    w.obj(1, b"<< /Type /Catalog /Pages 2 0 R >>")
    w.obj(2, b"<< /Type /Pages /Kids [] /Count 0 >>")
    w.obj(3, b"(three)")
    w.obj(4, b"(four)")
    wrong = w.offsets[3][0] + 4
    x = w.xref([(0, [(0, 65535, b"f")] + w.entries([1, 2, 3]))])
    w.trailer(b"<< /Size 5 /Root 1 0 R /Prev %d >>" % wrong, x)
    w.save(os.path.join(out, "prev_unreadable.pdf"))


def main():
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for make in (basic, trailing_garbage, several_startxref, incremental, wrong_offset,
                 prev_loop, broken_subsections, xref_stream, length_loops, deep_nesting,
                 header_variants, damaged):
        make(out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
