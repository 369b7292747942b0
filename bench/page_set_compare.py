#!/usr/bin/python3
"""Measures page drawing on a fixed page set against mutool, and writes tables.

The page set (135 pages) is five corpus files and six PDF manuals of Debian
packages; files with cross-reference streams (the manuals, one corpus file)
are made classic by qpdf first (the streams turned into a table). PAGE_SET
below lists them. Each page is drawn at every resolution and
format by each program in turn (ours, the optional baseline pdfprobe, mutool),
REPEATS rounds alternating the programs, and the CPU time (user + system) and
peak resident memory of every run are taken from GNU time. The tables give the
median CPU time per page and program, the ratios to mutool and their
geometric means.

  bench/page_set_compare.py --out DIR [--pdfprobe PATH] [--baseline PATH]
                            [--dpi 72,150,288] [--formats ppm,png] [--repeats 3]
                            [--jobs 2] [--extra FILE[:PAGES]]...

DIR receives pages-<dpi>-<format>.md per configuration, summary.md with the
geometric means, and raw.tsv with every run. --extra adds pages (for example a
generated fixture) to the set. With --jobs above 1, pages are measured by that
many workers at once; CPU time stays meaningful, wall time would not.
"""

import argparse
import concurrent.futures
import math
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
CORPUS = os.environ.get("LUMENO_CORPUS", "/work/shared/corpus")
TIME = "/usr/bin/time"

# (file, first page, last page); manuals are looked up under /usr/share/doc.
PAGE_SET = [
    ("corpus:pdfjs__tracemonkey.pdf", 1, 14),
    ("corpus:pdfjs__TAMReview.pdf", 1, 23),
    ("corpus:opf__455746.pdf", 25, 54),
    ("corpus:opf__219789.pdf", 1, 14),
    ("classic:pdfminer__issue-1061-colour-space-stack.pdf", 1, 12),
    ("manual:gnucobol3/gnucobol.pdf.gz", 1, 7),
    ("manual:zlib1g-dev/crc-doc.1.0.pdf.gz", 1, 7),
    ("manual:nettle-dev/nettle.pdf.gz", 1, 7),
    ("manual:fontconfig/fontconfig-user.pdf.gz", 1, 7),
    ("manual:libtasn1-doc/libtasn1.pdf", 1, 7),
    ("manual:bzip2/manual.pdf.gz", 1, 7),
]


def default_pdfprobe():
    for build in ("build/release", "build/ci"):
        path = os.path.join(ROOT, build, "tools", "pdfprobe")
        if os.path.exists(path):
            return path
    return "pdfprobe"


def prepare(entry, scratch):
    """The path of a drawable file for a PAGE_SET entry, or None."""
    kind, _, name = entry.partition(":")
    if kind == "corpus":
        path = os.path.join(CORPUS, name)
        return path if os.path.exists(path) else None
    # "classic": a corpus file with cross-reference streams, made classic.
    source = os.path.join(CORPUS if kind == "classic" else "/usr/share/doc", name)
    if not os.path.exists(source) or shutil.which("qpdf") is None:
        return None
    base = os.path.basename(name).replace(".gz", "")
    plain = os.path.join(scratch, "plain-" + base)
    if name.endswith(".gz"):
        with open(plain, "wb") as f:
            subprocess.run(["gzip", "-dc", source], stdout=f, check=True)
    else:
        shutil.copyfile(source, plain)
    classic = os.path.join(scratch, base.replace(".pdf", "") + "-classic.pdf")
    # qpdf exits 3 for warnings; the output is written all the same.
    subprocess.run(["qpdf", "--object-streams=disable", plain, classic],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return classic if os.path.exists(classic) else None


def parse_extra(text):
    path, _, pages = text.partition(":")
    if not pages:
        return path, 1, 1
    first, _, last = pages.partition("-")
    return path, int(first), int(last or first)


def command(tool, binary, pdf, page, dpi, fmt, out_dir):
    out = os.path.join(out_dir, "%s-%d.%s" % (tool, page, fmt))
    if tool == "mutool":
        return ["mutool", "draw", "-q", "-r", str(dpi), "-o", out, pdf, str(page)], out
    return [binary, pdf, "render", str(page), str(dpi), out], out


def run_once(argv, out, scratch):
    """(CPU seconds, peak KB, exit status, bytes written) of one run."""
    report = os.path.join(scratch, "time.txt")
    if os.path.exists(out):
        os.remove(out)
    # GNU time gives the peak (a child forked from Python would report
    # Python's size); wait4 on it gives the CPU time of both, to the
    # microsecond, of which time's own is a millisecond or less.
    proc = subprocess.Popen([TIME, "-f", "%M", "-o", report] + argv,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, wait_status, usage = os.wait4(proc.pid, 0)
    proc.returncode = status = os.waitstatus_to_exitcode(wait_status)
    cpu = usage.ru_utime + usage.ru_stime
    try:
        with open(report) as f:
            kb = int(f.read().split()[-1])
    except (OSError, ValueError, IndexError):
        kb = 0
    size = os.path.getsize(out) if os.path.exists(out) else 0
    return cpu, kb, status, size


def measure_page(job):
    """All rounds of one page at one configuration; the programs alternate."""
    tools, pdf, label, page, dpi, fmt, repeats = job
    scratch = tempfile.mkdtemp(prefix="page_set_")
    try:
        runs = {name: [] for name, _ in tools}
        for _ in range(repeats):
            for name, binary in tools:
                argv, out = command(name if name == "mutool" else "pdfprobe", binary, pdf, page,
                                    dpi, fmt, scratch)
                runs[name].append(run_once(argv, out, scratch))
        return label, page, dpi, fmt, runs
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def geometric_mean(values):
    values = [v for v in values if v > 0 and not math.isnan(v)]
    if not values:
        return float("nan")
    return math.exp(sum(math.log(v) for v in values) / len(values))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--out", required=True)
    parser.add_argument("--pdfprobe", default=default_pdfprobe())
    parser.add_argument("--baseline", help="a second pdfprobe (the build before a change)")
    parser.add_argument("--dpi", default="72,150,288")
    parser.add_argument("--formats", default="ppm,png")
    parser.add_argument("--repeats", type=int, default=3)
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--extra", action="append", default=[])
    parser.add_argument("--only-extra", action="store_true", help="leave the page set out")
    args = parser.parse_args()
    for tool in ("mutool", "qpdf", TIME):
        if shutil.which(tool) is None:
            sys.exit("%s is not installed (scripts/setup installs it)" % tool)
    os.makedirs(args.out, exist_ok=True)
    tools = [("ours", os.path.abspath(args.pdfprobe))]
    if args.baseline:
        tools.append(("before", os.path.abspath(args.baseline)))
    tools.append(("mutool", "mutool"))
    names = [name for name, _ in tools]

    scratch = tempfile.mkdtemp(prefix="page_set_files_")
    pages = []  # (path, label, page)
    entries = [] if args.only_extra else PAGE_SET
    for entry, first, last in entries:
        path = prepare(entry, scratch)
        label = os.path.basename(entry.partition(":")[2]).replace(".gz", "")
        if path is None:
            print("left out (missing): %s" % entry)
            continue
        pages.extend((path, label, p) for p in range(first, last + 1))
    for text in args.extra:
        path, first, last = parse_extra(text)
        pages.extend((os.path.abspath(path), os.path.basename(path), p)
                     for p in range(first, last + 1))
    dpis = [int(d) for d in args.dpi.split(",")]
    formats = args.formats.split(",")
    print("%d pages; programs: %s; %d rounds; %d jobs" % (
        len(pages), ", ".join("%s=%s" % t for t in tools), args.repeats, args.jobs))

    raw = open(os.path.join(args.out, "raw.tsv"), "w")
    raw.write("file\tpage\tdpi\tformat\tprogram\tround\tcpu_s\tpeak_kb\tstatus\tbytes\n")
    summary = ["# Page set against mutool", "",
               "CPU time (user + system) medians of %d alternating rounds; ratios to mutool; "
               "peak resident memory from GNU time." % args.repeats, "",
               "programs: " + ", ".join("%s = `%s`" % t for t in tools), "",
               "| dpi | format | pages | " + " | ".join(
                   "%s/mu time" % n for n in names if n != "mutool") + " | " + " | ".join(
                   "%s/mu memory" % n for n in names if n != "mutool") +
               " | pages above 1.5 (ours) |",
               "|---|---|---|" + "---|" * (2 * (len(names) - 1) + 1)]
    try:
        for dpi in dpis:
            for fmt in formats:
                jobs = [(tools, path, label, page, dpi, fmt, args.repeats)
                        for path, label, page in pages]
                with concurrent.futures.ThreadPoolExecutor(max(1, args.jobs)) as pool:
                    results = list(pool.map(measure_page, jobs))
                lines = ["# %d dpi, %s" % (dpi, fmt.upper()), "",
                         "| page | " + " | ".join("%s ms" % n for n in names) + " | " +
                         " | ".join("%s/mu" % n for n in names if n != "mutool") + " | " +
                         " | ".join("%s MB" % n for n in names) + " | " +
                         " | ".join("%s KB out" % n for n in names) + " | status |",
                         "|---|" + "---|" * (4 * len(names) - 1 + 1)]
                ratios = {n: [] for n in names}
                memory = {n: [] for n in names}
                above = []
                for label, page, _, _, runs in results:
                    cpu = {n: statistics.median(r[0] for r in runs[n]) * 1000 for n in names}
                    peak = {n: max(r[1] for r in runs[n]) / 1024 for n in names}
                    size = {n: max(r[3] for r in runs[n]) / 1024 for n in names}
                    status = {n: max(r[2] for r in runs[n]) for n in names}
                    for n in names:
                        for k, r in enumerate(runs[n]):
                            raw.write("%s\t%d\t%d\t%s\t%s\t%d\t%.4f\t%d\t%d\t%d\n" % (
                                label, page, dpi, fmt, n, k, r[0], r[1], r[2], r[3]))
                    # pdfprobe exits 6 after warnings, mutool 1 after errors in
                    # a page it still drew: a page counts when it was written.
                    drawn = all(size[n] > 0 for n in names)
                    cells = []
                    for n in names:
                        if n == "mutool":
                            continue
                        r = cpu[n] / cpu["mutool"] if cpu["mutool"] > 0 else float("nan")
                        m = peak[n] / peak["mutool"] if peak["mutool"] > 0 else float("nan")
                        cells.append("%.2f" % r)
                        if drawn:
                            ratios[n].append(r)
                            memory[n].append(m)
                        if n == "ours" and drawn and r > 1.5:
                            above.append("%s p%d %.2f" % (label, page, r))
                    note = " ".join("%s:%d" % (n, status[n]) for n in names if status[n] != 0)
                    if not drawn:
                        note += " not drawn by all"
                    lines.append("| %s p%d | %s | %s | %s | %s | %s |" % (
                        label, page, " | ".join("%.1f" % cpu[n] for n in names),
                        " | ".join(cells), " | ".join("%.1f" % peak[n] for n in names),
                        " | ".join("%.0f" % size[n] for n in names), note))
                means = [geometric_mean(ratios[n]) for n in names if n != "mutool"]
                mems = [geometric_mean(memory[n]) for n in names if n != "mutool"]
                lines += ["", "geometric means over %d pages: time %s; peak memory %s" % (
                    len(ratios["ours"]),
                    ", ".join("%s %.3f" % (n, v) for n, v in
                              zip([n for n in names if n != "mutool"], means)),
                    ", ".join("%s %.3f" % (n, v) for n, v in
                              zip([n for n in names if n != "mutool"], mems)))]
                with open(os.path.join(args.out, "pages-%d-%s.md" % (dpi, fmt)), "w") as f:
                    f.write("\n".join(lines) + "\n")
                summary.append("| %d | %s | %d | %s | %s | %s |" % (
                    dpi, fmt, len(ratios["ours"]), " | ".join("%.3f" % v for v in means),
                    " | ".join("%.3f" % v for v in mems), "; ".join(above) or "none"))
                print(summary[-1], flush=True)
    finally:
        raw.close()
        shutil.rmtree(scratch, ignore_errors=True)
    with open(os.path.join(args.out, "summary.md"), "w") as f:
        f.write("\n".join(summary) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
