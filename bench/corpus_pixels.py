#!/usr/bin/python3
"""Renders every corpus page to PPM, or compares two such renderings.

  bench/corpus_pixels.py render --pdfprobe PATH --out DIR [--dpi 96] [--jobs 2]
  bench/corpus_pixels.py compare BEFORE_DIR AFTER_DIR

render writes DIR/<file>-<page>.ppm for every page that pdfprobe draws (the
exit status of each page goes to DIR/status.tsv); it fills a temporary folder
beside DIR and renames it to DIR at the end, so DIR is complete or absent.
compare lists the pages whose pixels differ (with the count of differing
bytes and the largest difference), and those drawn by only one side.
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
    args = parser.parse_args()
    if args.command == "render":
        return render(args)
    return compare(args)


if __name__ == "__main__":
    sys.exit(main())
