#!/usr/bin/python3
"""Times the viewer's paging against mutool draw doing the same work.

Ours: bench_controller opens the file and shows page 1 at 100%, turns twenty
pages, then shows page 1 at 200%, 400% and 50%, all in one process that
reports the time of each stage. mutool: one process per stage, rendering
into memory without writing a file (page 1 at 72 dpi, pages 2-21 at 72 dpi,
page 1 at 144, 288 and 36 dpi). Each is run REPEATS times; the script prints
the median of every stage, the median wall time of the whole work (our one
process against mutool's five together), the peak resident memory (the
largest of any run, in MB) and our ratios to mutool.

  bench/controller_compare.py [--repeats 5] [--bench PATH] [--keep DIR] [FILE...]

Without FILE it compares on the 300-page document of bench/make_bench_pdf.py
and, when one is installed, on the longest PDF manual under /usr/share/doc
made classic by qpdf (its cross-reference streams turned into a table).
Build bench_controller without sanitizers for figures that mean something:
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
  cmake --build build/release --target bench_controller
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
STAGES = ["open_page1", "turns", "zoom_200", "zoom_400", "zoom_50"]
MUTOOL_STAGES = [("72", "1"), ("72", "2-21"), ("144", "1"), ("288", "1"), ("36", "1")]


def default_bench():
    for build in ("build/release", "build/ci"):
        path = os.path.join(ROOT, build, "bench", "bench_controller")
        if os.path.exists(path):
            return path
    return None


def run_measured(command):
    start = time.perf_counter()
    proc = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    out = proc.stdout.read()
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        sys.exit("failed (%d): %s" % (proc.returncode, " ".join(command)))
    return wall, usage.ru_maxrss, out.decode()


def page_count(path):
    out = subprocess.run(["pdfinfo", path], capture_output=True, text=True).stdout
    for line in out.splitlines():
        if line.startswith("Pages:"):
            return int(line.split()[1])
    return 0


def find_manual():
    """The PDF under /usr/share/doc with the most pages (at least 21)."""
    best, best_pages = None, 0
    for folder, _, files in os.walk("/usr/share/doc"):
        for name in files:
            if name.lower().endswith(".pdf"):
                path = os.path.join(folder, name)
                pages = page_count(path)
                if pages > best_pages:
                    best, best_pages = path, pages
    return best if best_pages >= 21 else None


def inputs(args, scratch):
    if args.files:
        return args.files
    files = []
    generated = os.path.join(scratch, "bench300.pdf")
    subprocess.run([sys.executable, os.path.join(HERE, "make_bench_pdf.py"), generated],
                   check=True)
    files.append(generated)
    manual = find_manual()
    if manual is None:
        print("no PDF manual under /usr/share/doc: only the generated document")
    elif shutil.which("qpdf") is None:
        print("qpdf is missing: the manual %s is left out" % manual)
    else:
        classic = os.path.join(scratch, os.path.basename(manual)[:-4] + "-classic.pdf")
        # qpdf exits 3 for warnings; the output is written all the same.
        subprocess.run(["qpdf", "--object-streams=disable", manual, classic])
        if os.path.exists(classic):
            files.append(classic)
    return files


def median(values):
    return statistics.median(values) if values else float("nan")


def compare(path, bench, repeats):
    ours = {s: [] for s in STAGES}
    ours_total, ours_wall, ours_peak = [], [], 0
    theirs = {s: [] for s in STAGES}
    theirs_wall, theirs_peak = [], 0
    for _ in range(repeats):
        wall, peak, out = run_measured([bench, path])
        ours_wall.append(wall * 1000)
        ours_peak = max(ours_peak, peak)
        for line in out.splitlines():
            name, value = line.split()
            if name in ours:
                ours[name].append(float(value))
            elif name == "total":
                ours_total.append(float(value))
        total = 0.0
        for stage, (dpi, pages) in zip(STAGES, MUTOOL_STAGES):
            wall, peak, _ = run_measured(["mutool", "draw", "-q", "-r", dpi, path, pages])
            theirs[stage].append(wall * 1000)
            theirs_peak = max(theirs_peak, peak)
            total += wall * 1000
        theirs_wall.append(total)

    print("\n%s (%d pages), %d runs, medians in ms" % (os.path.basename(path), page_count(path),
                                                      repeats))
    print("%-12s %10s %10s %8s" % ("stage", "ours", "mutool", "ratio"))
    for stage in STAGES:
        a, b = median(ours[stage]), median(theirs[stage])
        print("%-12s %10.1f %10.1f %8.2f" % (stage, a, b, a / b))
    a, b = median(ours_wall), median(theirs_wall)
    print("%-12s %10.1f %10.1f %8.2f   (our process, engine start-up included)" %
          ("whole", a, b, a / b))
    a = median(ours_total)
    print("%-12s %10.1f %10.1f %8.2f   (our five stages only)" % ("stages", a, b, a / b))
    print("%-12s %10.1f %10.1f %8.2f   (MB)" % ("peak memory", ours_peak / 1024.0,
                                               theirs_peak / 1024.0, ours_peak / theirs_peak))


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--repeats", type=int, default=5)
    parser.add_argument("--bench", default=default_bench())
    parser.add_argument("--keep", help="directory for the generated files (kept)")
    parser.add_argument("files", nargs="*")
    args = parser.parse_args()
    if args.bench is None or not os.path.exists(args.bench):
        sys.exit("bench_controller not found: build it, or name it with --bench")
    if shutil.which("mutool") is None:
        sys.exit("mutool is missing (apt-get install mupdf-tools)")
    scratch = args.keep or tempfile.mkdtemp(prefix="controller_compare.")
    os.makedirs(scratch, exist_ok=True)
    try:
        print("ours: %s" % args.bench)
        for path in inputs(args, scratch):
            compare(path, args.bench, args.repeats)
    finally:
        if not args.keep:
            shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
