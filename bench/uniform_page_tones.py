#!/usr/bin/python3
"""Draws pages made of one uniform image at several resolutions and prints the
tones that come out, beside pdftoppm and mutool.

Each page is an A4 sheet covered by one 300 dpi image of a single value
(bench/make_image_page_pdf.py --uniform): white, 128 grey and one colour. A
renderer that resamples without loss gives that value on every pixel at every
resolution. Per page, resolution and program the table gives the mean, the
lowest and the highest sample (all channels together for the grey pages, per
channel for the colour page) inside the page's outermost pixels: where the
page's size in pixels is rounded up, that edge is only partly covered by the
image, and renderers differ there in placement, not in tone.

  bench/uniform_page_tones.py [--pdfprobe PATH] [--baseline PATH]
                              [--dpi 20,30,72,150]

--baseline adds a column for another pdfprobe (an earlier build).
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

PAGES = [("white", "255"), ("grey 128", "128"), ("colour 200,30,90", "200,30,90")]


def default_pdfprobe():
    for build in ("build/release", "build/rel", "build/ci"):
        path = os.path.join(ROOT, build, "tools", "pdfprobe")
        if os.path.exists(path):
            return path
    return "pdfprobe"


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    at = 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at) + 1
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise ValueError("%s: not an 8-bit P6 picture" % path)
    w, h = int(fields[1]), int(fields[2])
    return w, h, data[at + 1:at + 1 + w * h * 3]


def stats(samples):
    if not samples:
        return "-"
    return "%.2f / %d / %d" % (sum(samples) / len(samples), min(samples), max(samples))


def render(program, pdf, dpi, out):
    """Draws page 1 into out (PPM); the command's exit status."""
    if program == "pdftoppm":
        cmd = ["pdftoppm", "-r", str(dpi), "-f", "1", "-l", "1", "-singlefile", pdf,
               out[:-4]]
    elif program == "mutool":
        cmd = ["mutool", "draw", "-q", "-r", str(dpi), "-o", out, pdf, "1"]
    else:
        cmd = [program, pdf, "render", "1", str(dpi), out]
    return subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--pdfprobe", default=default_pdfprobe())
    parser.add_argument("--baseline")
    parser.add_argument("--dpi", default="20,30,72,150")
    args = parser.parse_args()
    programs = [("ours", args.pdfprobe)]
    if args.baseline:
        programs.insert(0, ("before", args.baseline))
    programs += [("pdftoppm", "pdftoppm"), ("mutool", "mutool")]
    scratch = tempfile.mkdtemp(prefix="uniform_tones_")
    try:
        print("| page | dpi | " + " | ".join(name + " mean / min / max" for name, _ in programs)
              + " |")
        print("|---|---|" + "---|" * len(programs))
        for label, value in PAGES:
            pdf = os.path.join(scratch, label.split()[0] + ".pdf")
            subprocess.run([sys.executable, os.path.join(HERE, "make_image_page_pdf.py"),
                            "--uniform", value, pdf], check=True)
            colour = "," in value
            for dpi in [int(d) for d in args.dpi.split(",")]:
                cells = {}
                for name, program in programs:
                    out = os.path.join(scratch, "page.ppm")
                    if os.path.exists(out):
                        os.remove(out)
                    status = render(program, pdf, dpi, out)
                    if not os.path.exists(out):
                        cells[name] = ["failed (%d)" % status]
                        continue
                    w, h, pixels = read_ppm(out)
                    pixels = b"".join(pixels[(y * w + 1) * 3:(y * w + w - 1) * 3]
                                      for y in range(1, h - 1))
                    if colour:
                        cells[name] = [stats(pixels[c::3]) for c in range(3)]
                    else:
                        cells[name] = [stats(pixels)]
                rows = 3 if colour else 1
                for r in range(rows):
                    page = label + (" (%s)" % "RGB"[r] if colour else "")
                    print("| %s | %d | %s |" % (page, dpi, " | ".join(
                        cells[name][r] if r < len(cells[name]) else cells[name][0]
                        for name, _ in programs)))
    finally:
        shutil.rmtree(scratch)
    return 0


if __name__ == "__main__":
    sys.exit(main())
