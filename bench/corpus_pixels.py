#!/usr/bin/python3
"""Renders every corpus page to PPM, or compares two such renderings.

  bench/corpus_pixels.py render --pdfprobe PATH --out DIR [--dpi 96] [--jobs 2]
  bench/corpus_pixels.py compare BEFORE_DIR AFTER_DIR
  bench/corpus_pixels.py against BEFORE_DIR AFTER_DIR [--dpi 96] [--jobs 2]

render writes DIR/<file>-<page>.ppm for every page that pdfprobe draws (the
exit status of each page goes to DIR/status.tsv); it fills a temporary folder
beside DIR and renames it to DIR at the end, so DIR is complete or absent.
compare lists the pages whose pixels differ (with the count of differing
bytes and the largest difference), and those drawn by only one side.
against draws each page that differs between the two renderings with
pdftoppm and mutool at the same resolution and prints, per page and oracle,
the mean absolute difference of the samples (over the area the pictures
share) before and after, and how many pages came closer or went further.
"""

import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile

CORPUS = os.environ.get("LUMENO_CORPUS", "/work/shared/corpus")


def page_count(path):
    out = subprocess.run(["pdfinfo", path], capture_output=True, text=True).stdout
    for line in out.splitlines():
        if line.startswith("Pages:"):
            return int(line.split()[1])
    return 0


def render(args):
    parent = os.path.dirname(os.path.abspath(args.out))
    work = tempfile.mkdtemp(prefix=".corpus_pixels_", dir=parent)
    jobs = []
    for name in sorted(os.listdir(CORPUS)):
        if not name.endswith(".pdf"):
            continue
        path = os.path.join(CORPUS, name)
        # Files pdfinfo cannot count are tried for their first page.
        for page in range(1, max(1, page_count(path)) + 1):
            jobs.append((path, name[:-4], page))

    def one(job):
        path, stem, page = job
        out = os.path.join(work, "%s-%d.ppm" % (stem, page))
        status = subprocess.run([args.pdfprobe, path, "render", str(page), str(args.dpi), out],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
        return stem, page, status

    with concurrent.futures.ThreadPoolExecutor(max(1, args.jobs)) as pool:
        results = list(pool.map(one, jobs))
    with open(os.path.join(work, "status.tsv"), "w") as f:
        for stem, page, status in results:
            f.write("%s\t%d\t%d\n" % (stem, page, status))
    if os.path.exists(args.out):
        shutil.rmtree(work)
        sys.exit("%s appeared meanwhile; left as it is" % args.out)
    os.rename(work, args.out)
    print("%d pages tried, %d drawn, into %s" % (
        len(results), sum(1 for n in os.listdir(args.out) if n.endswith(".ppm")), args.out))


def compare(args):
    a = {n for n in os.listdir(args.before) if n.endswith(".ppm")}
    b = {n for n in os.listdir(args.after) if n.endswith(".ppm")}
    same = 0
    for name in sorted(a & b):
        with open(os.path.join(args.before, name), "rb") as f:
            x = f.read()
        with open(os.path.join(args.after, name), "rb") as f:
            y = f.read()
        if x == y:
            same += 1
            continue
        if len(x) != len(y):
            print("%s: sizes differ (%d, %d bytes)" % (name, len(x), len(y)))
            continue
        diff = [abs(p - q) for p, q in zip(x, y) if p != q]
        print("%s: %d bytes differ, largest difference %d" % (name, len(diff), max(diff)))
    for name in sorted(a - b):
        print("%s: drawn before only" % name)
    for name in sorted(b - a):
        print("%s: drawn after only" % name)
    print("%d of %d pages identical" % (same, len(a | b)))
    return 0 if same == len(a | b) else 1


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, at = [], 0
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
    w, h = int(fields[1]), int(fields[2])
    return w, h, data[at + 1:at + 1 + w * h * 3]


def mean_difference(a, b):
    """Mean absolute difference of two PPM pictures over their shared area."""
    (wa, ha, pa), (wb, hb, pb) = a, b
    w, h = min(wa, wb), min(ha, hb)
    total = 0
    for y in range(h):
        ra = pa[y * wa * 3:(y * wa + w) * 3]
        rb = pb[y * wb * 3:(y * wb + w) * 3]
        total += sum(abs(x - z) for x, z in zip(ra, rb))
    return total / max(1, w * h * 3)


def oracle(program, pdf, page, dpi, out):
    if program == "pdftoppm":
        cmd = ["pdftoppm", "-cropbox", "-r", str(dpi), "-f", str(page), "-l", str(page),
               "-singlefile", pdf, out[:-4]]
    else:
        cmd = ["mutool", "draw", "-q", "-r", str(dpi), "-o", out, pdf, str(page)]
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return os.path.exists(out)


def against(args):
    a = {n for n in os.listdir(args.before) if n.endswith(".ppm")}
    b = {n for n in os.listdir(args.after) if n.endswith(".ppm")}
    changed = []
    for name in sorted(a & b):
        with open(os.path.join(args.before, name), "rb") as f:
            x = f.read()
        with open(os.path.join(args.after, name), "rb") as f:
            y = f.read()
        if x != y:
            changed.append(name)
    scratch = tempfile.mkdtemp(prefix="corpus_against_")

    def one(name):
        stem, _, page = name[:-4].rpartition("-")
        pdf = os.path.join(CORPUS, stem + ".pdf")
        before = read_ppm(os.path.join(args.before, name))
        after = read_ppm(os.path.join(args.after, name))
        row = [name]
        for program in ("pdftoppm", "mutool"):
            out = os.path.join(scratch, "%s-%s-%s.ppm" % (program, stem, page))
            if not oracle(program, pdf, int(page), args.dpi, out):
                row.append(None)
                continue
            ref = read_ppm(out)
            row.append((mean_difference(before, ref), mean_difference(after, ref)))
            os.remove(out)
        return row

    try:
        with concurrent.futures.ThreadPoolExecutor(max(1, args.jobs)) as pool:
            rows = list(pool.map(one, changed))
    finally:
        shutil.rmtree(scratch)
    print("| page | pdftoppm before | after | mutool before | after |")
    print("|---|---|---|---|---|")
    closer = {"pdftoppm": [0, 0, 0], "mutool": [0, 0, 0]}
    for row in rows:
        cells = []
        for program, figures in zip(("pdftoppm", "mutool"), row[1:]):
            if figures is None:
                cells += ["-", "-"]
                continue
            cells += ["%.3f" % figures[0], "%.3f" % figures[1]]
            d = round(figures[1] - figures[0], 3)
            closer[program][0 if d < 0 else (2 if d > 0 else 1)] += 1
        print("| %s | %s |" % (row[0][:-4], " | ".join(cells)))
    for program, (better, same, worse) in closer.items():
        print("%s: %d pages closer, %d as close, %d further (of %d changed pages)"
              % (program, better, same, worse, len(rows)))
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    sub = parser.add_subparsers(dest="command", required=True)
    r = sub.add_parser("render")
    r.add_argument("--pdfprobe", required=True)
    r.add_argument("--out", required=True)
    r.add_argument("--dpi", type=int, default=96)
    r.add_argument("--jobs", type=int, default=2)
    c = sub.add_parser("compare")
    c.add_argument("before")
    c.add_argument("after")
    o = sub.add_parser("against")
    o.add_argument("before")
    o.add_argument("after")
    o.add_argument("--dpi", type=int, default=96)
    o.add_argument("--jobs", type=int, default=2)
    args = parser.parse_args()
    if args.command == "render":
        return render(args)
    if args.command == "against":
        return against(args)
    return compare(args)


if __name__ == "__main__":
    sys.exit(main())
