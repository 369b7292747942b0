#!/usr/bin/python3
"""Times page rendering of pdfprobe against pdftoppm and mutool draw.

Renders each page at the same resolution with `pdfprobe render`, `pdftoppm`
and `mutool draw`, each REPEATS times, and prints per page the median wall
time and the peak resident memory (GNU time's %M) of each program, our ratios to mutool, and
the geometric means of the ratios over all pages.

  bench/render_compare.py [--dpi 96] [--repeats 5] [--pdfprobe PATH]
                          [--format png|ppm] [--set GROUP:KEY=VALUE]...
                          [--preset high|normal] [--ranges] FILE[:PAGES]...

PAGES is a page number, a range (2-5), a list of those (1,3,7-9) or "all";
the default is page 1.

With --ranges each FILE:FIRST-LAST (default: all pages) is drawn by each
program as one range in one process, and again as its first page alone; the
difference over the other pages is the cost of a page apart from start-up:

  page cost = (T(range) - T(first page)) / (pages - 1)
  start-up  = T(first page) - page cost
 --set passes a setting to pdfprobe; --preset high
stands for --set FontSystem:UseOwnT1=true (fonts without a program drawn by
our own substitutes), normal for the default settings. Build pdfprobe without sanitizers for figures that
mean something (cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release).
"""

import argparse
import math
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

TIME = "/usr/bin/time"
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def default_pdfprobe():
    for build in ("build/release", "build/ci"):
        path = os.path.join(ROOT, build, "tools", "pdfprobe")
        if os.path.exists(path):
            return path
    return "pdfprobe"


def page_count(path):
    out = subprocess.run(["pdfinfo", path], capture_output=True, text=True).stdout
    for line in out.splitlines():
        if line.startswith("Pages:"):
            return int(line.split()[1])
    return 0


def parse_pages(pages_text, path):
    if pages_text == "all":
        return list(range(1, page_count(path) + 1))
    pages = []
    for part in pages_text.split(","):
        if "-" in part:
            first, last = part.split("-", 1)
            pages.extend(range(int(first), int(last) + 1))
        else:
            pages.append(int(part))
    return pages


def run_measured(argv, scratch):
    """Runs a command; answers (seconds, peak resident KB, exit status).

    The peak comes from GNU time, whose small process forks the command: a
    child forked from this Python process would report Python's own resident
    size, which survives the exec."""
    report = os.path.join(scratch, "peak.txt")
    start = time.perf_counter()
    status = subprocess.run([TIME, "-f", "%M", "-o", report] + argv,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
    seconds = time.perf_counter() - start
    try:
        with open(report) as f:
            peak = int(f.read().split()[-1])
    except (OSError, ValueError, IndexError):
        peak = 0
    return seconds, peak, status


def commands(tool, pdf, page, dpi, fmt, out_dir, pdfprobe, settings=(), last=None):
    """The command that draws page PAGE, or the pages PAGE to LAST in one process."""
    last = page if last is None else last
    pages = str(page) if last == page else "%d-%d" % (page, last)
    out = os.path.join(out_dir, "%s-%%d.%s" % (tool, fmt))
    if tool == "pdfprobe":
        argv = [pdfprobe]
        for setting in settings:
            argv += ["--set", setting]
        return argv + [pdf, "render", pages, str(dpi), out]
    if tool == "pdftoppm":
        argv = ["pdftoppm", "-cropbox", "-r", str(dpi), "-f", str(page), "-l", str(last)]
        if fmt == "png":
            argv.append("-png")
        return argv + [pdf, os.path.join(out_dir, tool)]
    return ["mutool", "draw", "-q", "-r", str(dpi), "-o", out, pdf, pages]


TOOLS = ("pdfprobe", "pdftoppm", "mutool")


def geometric_mean(values):
    values = [v for v in values if v and v > 0]
    if not values:
        return float("nan")
    return math.exp(sum(math.log(v) for v in values) / len(values))


def measure(argv, repeats, scratch):
    """Median seconds over the runs and the worst exit status."""
    runs = [run_measured(argv, scratch) for _ in range(max(1, repeats))]
    return statistics.median(s for s, _, _ in runs), max(status for _, _, status in runs)


def picture_written(tool, scratch, page, fmt):
    """Whether the tool wrote its picture of the page (mutool exits 1 after
    errors in a page that it still drew, pdfprobe 6 after warnings)."""
    if tool == "pdftoppm":  # pdftoppm pads the number to the digits of the page count
        pattern = re.compile(r"pdftoppm-0*%d\.%s$" % (page, fmt))
        return any(pattern.match(name) for name in os.listdir(scratch))
    return os.path.exists(os.path.join(scratch, "%s-%d.%s" % (tool, page, fmt)))


def compare_ranges(args, settings, scratch):
    """Per-page cost and start-up of each program over page ranges."""
    header = "%-32s %5s %9s %9s %9s %9s %9s %9s %7s %7s" % (
        "file:pages", "n", "ours/pg", "ppm/pg", "mu/pg", "ours st", "ppm st", "mu st",
        "pg/mu", "all/mu")
    print("per page and start-up in ms; pg/mu: our page cost over mutool's; all/mu: whole runs")
    print(header)
    print("-" * len(header))
    page_ratios, whole_ratios = [], []
    for item in args.pages:
        path, _, pages_text = item.partition(":")
        count = page_count(path)
        first, last = 1, count
        if pages_text and pages_text != "all":
            first_text, _, last_text = pages_text.partition("-")
            first = int(first_text)
            last = int(last_text) if last_text else first
        last = min(last, count)
        n = last - first + 1
        if n < 2:
            print("%-32s needs a range of two pages or more" % item[-32:])
            continue
        cost, startup, whole, failed, warned = {}, {}, {}, [], []
        for tool in TOOLS:
            for name in os.listdir(scratch):
                os.remove(os.path.join(scratch, name))
            all_argv = commands(tool, path, first, args.dpi, args.format, scratch, args.pdfprobe,
                                settings, last)
            one_argv = commands(tool, path, first, args.dpi, args.format, scratch, args.pdfprobe,
                                settings)
            t_all, status_all = measure(all_argv, args.repeats, scratch)
            drawn = picture_written(tool, scratch, last, args.format)
            t_one, status_one = measure(one_argv, args.repeats, scratch)
            if not drawn or not picture_written(tool, scratch, first, args.format):
                failed.append(tool)
            elif status_all or status_one:
                warned.append(tool)
            cost[tool] = max(0.0, (t_all - t_one) / (n - 1)) * 1000
            startup[tool] = max(0.0, t_one * 1000 - cost[tool])
            whole[tool] = t_all * 1000
        page_ratio = cost["pdfprobe"] / cost["mutool"] if cost["mutool"] else float("nan")
        whole_ratio = whole["pdfprobe"] / whole["mutool"] if whole["mutool"] else float("nan")
        if "pdfprobe" not in failed and "mutool" not in failed:
            page_ratios.append(page_ratio)
            whole_ratios.append(whole_ratio)
        name = "%s:%d-%d" % (os.path.basename(path), first, last)
        note = "  failed: " + ",".join(failed) if failed else ""
        note += "  warned: " + ",".join(warned) if warned else ""
        print("%-32s %5d %9.1f %9.1f %9.1f %9.1f %9.1f %9.1f %7.2f %7.2f%s" % (
            name[-32:], n, cost["pdfprobe"], cost["pdftoppm"], cost["mutool"],
            startup["pdfprobe"], startup["pdftoppm"], startup["mutool"], page_ratio,
            whole_ratio, note))
    print("-" * len(header))
    print("geometric mean of our ratio to mutool over %d ranges: per page %.2f, whole runs %.2f" % (
        len(page_ratios), geometric_mean(page_ratios), geometric_mean(whole_ratios)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("pages", nargs="+", metavar="FILE[:PAGES]")
    parser.add_argument("--dpi", type=int, default=96)
    parser.add_argument("--repeats", type=int, default=5)
    parser.add_argument("--pdfprobe", default=default_pdfprobe())
    parser.add_argument("--format", choices=("png", "ppm"), default="png")
    parser.add_argument("--set", action="append", default=[], metavar="GROUP:KEY=VALUE",
                        help="a setting for pdfprobe (Quality:ImageShowMode=2 draws images)")
    parser.add_argument("--preset", choices=("high", "normal"), default="normal")
    parser.add_argument("--ranges", action="store_true",
                        help="page cost apart from start-up, each range drawn in one process")
    args = parser.parse_args()
    settings = list(args.set)
    if args.preset == "high":
        settings.insert(0, "FontSystem:UseOwnT1=true")

    for tool in ("pdftoppm", "mutool", "pdfinfo", TIME):
        if shutil.which(tool) is None:
            sys.exit("%s is not installed (scripts/setup installs it)" % tool)
    print("pdfprobe: %s; %d dpi, %s, median of %d runs; settings: %s" % (
        args.pdfprobe, args.dpi, args.format, args.repeats, " ".join(settings) or "defaults"))
    if args.ranges:
        scratch = tempfile.mkdtemp(prefix="render_compare_")
        try:
            compare_ranges(args, settings, scratch)
        finally:
            shutil.rmtree(scratch, ignore_errors=True)
        return 0
    header = "%-40s %9s %9s %9s %8s %8s %8s %7s %7s" % (
        "page", "ours ms", "ppm ms", "mu ms", "ours MB", "ppm MB", "mu MB", "t/mu", "m/mu")
    print(header)
    print("-" * len(header))
    time_ratios, memory_ratios = [], []
    scratch = tempfile.mkdtemp(prefix="render_compare_")
    try:
        for item in args.pages:
            path, _, pages_text = item.partition(":")
            for page in parse_pages(pages_text or "1", path):
                times, peaks, failed, warned = {}, {}, [], []
                for tool in TOOLS:
                    argv = commands(tool, path, page, args.dpi, args.format, scratch, args.pdfprobe,
                                    settings)
                    runs = [run_measured(argv, scratch) for _ in range(max(1, args.repeats))]
                    # pdfprobe exits 6 when it drew the page with warnings.
                    ok = (0, 6) if tool == "pdfprobe" else (0,)
                    if any(status not in ok for _, _, status in runs):
                        failed.append(tool)
                    elif any(status != 0 for _, _, status in runs):
                        warned.append(tool)
                    times[tool] = statistics.median(s for s, _, _ in runs) * 1000
                    peaks[tool] = max(kb for _, kb, _ in runs) / 1024
                t_ratio = times["pdfprobe"] / times["mutool"] if times["mutool"] else float("nan")
                m_ratio = peaks["pdfprobe"] / peaks["mutool"] if peaks["mutool"] else float("nan")
                if "pdfprobe" not in failed and "mutool" not in failed:
                    time_ratios.append(t_ratio)
                    memory_ratios.append(m_ratio)
                name = "%s:%d" % (os.path.basename(path), page)
                note = "  failed: " + ",".join(failed) if failed else ""
                note += "  warned: " + ",".join(warned) if warned else ""
                print("%-40s %9.1f %9.1f %9.1f %8.1f %8.1f %8.1f %7.2f %7.2f%s" % (
                    name[-40:], times["pdfprobe"], times["pdftoppm"], times["mutool"],
                    peaks["pdfprobe"], peaks["pdftoppm"], peaks["mutool"], t_ratio, m_ratio, note))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print("-" * len(header))
    print("geometric mean of our ratio to mutool over %d pages: time %.2f, peak memory %.2f" % (
        len(time_ratios), geometric_mean(time_ratios), geometric_mean(memory_ratios)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
