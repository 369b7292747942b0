#!/usr/bin/python3
"""Prints the current table of corpus pages that do not match pdftoppm.

  tests/corpus/corpus_table.py [--build DIR] [--hints] > tests/corpus/corpus_failures.txt

Runs the whole-corpus comparison (build/ci/tests/corpus/test_corpus by
default) and prints its rows in the form of corpus_failures.txt: causes
already in the table are kept, new failures read "unexplained: <figures>".
With --hints each unexplained row also names what the page holds (fonts by
kind and embedding, images by filter, shadings, patterns, transparency in
the file), from mutool, to help name the cause. LUMENO_CORPUS_PAGES and
LUMENO_CORPUS_SET are passed on to the test.
"""

import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def page_features(corpus, name, page):
    path = os.path.join(corpus, name)
    info = subprocess.run(["mutool", "info", path, str(page)], capture_output=True, text=True,
                          errors="replace").stdout
    found, section = [], None
    fonts, images, shadings = set(), set(), set()
    for line in info.splitlines():
        head = re.match(r"^(\w[\w ]*?) \(\d+\):", line)
        if head:
            section = head.group(1)
            continue
        if not line.startswith("\t"):
            section = None
            continue
        if section == "Fonts":
            m = re.search(r"\):\s+(\S+) '([^']*)'", line)
            if m:
                fonts.add(m.group(1))
        elif section == "Images":
            m = re.search(r"\[ (\S+) \]", line)
            images.add(m.group(1) if m else "?")
        elif section == "Shading patterns":
            m = re.search(r"\):\s+(\S+)", line)
            shadings.add(m.group(1) if m else "?")
        elif section == "Patterns":
            found.append("patterns")
    if fonts:
        embedded = subprocess.run(["pdffonts", "-f", str(page), "-l", str(page), path],
                                  capture_output=True, text=True, errors="replace").stdout
        kinds = set()
        for line in embedded.splitlines()[2:]:
            fields = line.split()
            if len(fields) >= 7:
                kinds.add("%s%s" % (" ".join(fields[1:-6]) if len(fields) > 7 else fields[1],
                                    "" if fields[-5] == "yes" else " not embedded"))
        found.insert(0, "fonts: " + ", ".join(sorted(kinds or fonts)))
    if images:
        found.append("images: " + ", ".join(sorted(images)))
    if shadings:
        found.append("shadings: " + ", ".join(sorted(shadings)))
    with open(path, "rb") as f:
        data = f.read()
    if re.search(rb"/SMask\s*[^/N\s]|/ca\s+0?\.\d|/CA\s+0?\.\d|/BM\s*/(?!Normal)", data):
        found.append("transparency in the file")
    return "; ".join(dict.fromkeys(found))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "ci"))
    parser.add_argument("--hints", action="store_true")
    args = parser.parse_args()
    corpus = os.environ.get("LUMENO_CORPUS", "/work/shared/corpus")
    program = os.path.join(args.build, "tests", "corpus", "test_corpus")
    if not os.path.exists(program):
        sys.exit("%s is not built (cmake --build %s --target test_corpus)" % (program, args.build))
    out = tempfile.mkdtemp(prefix="corpus_table_")
    try:
        env = dict(os.environ, LUMENO_CORPUS=corpus, LUMENO_BUILD_DIR=args.build,
                   LUMENO_CORPUS_TABLE_OUT=out)
        env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
        subprocess.run([program, "--gtest_brief=1"], env=env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        rows = []
        for part in glob.glob(os.path.join(out, "*.txt")):
            with open(part) as f:
                rows += [line.rstrip("\n") for line in f if line.strip()]
    finally:
        shutil.rmtree(out, ignore_errors=True)
    with open(os.path.join(HERE, "corpus_failures.txt")) as f:
        for line in f:
            if line.startswith("#"):
                sys.stdout.write(line)

    def key(row):
        name, page = row.split(" ", 2)[:2]
        return name, int(page)

    for row in sorted(rows, key=key):
        name, page, cause = row.split(" ", 2)
        if args.hints and cause.startswith("unexplained:"):
            cause = re.sub(r" \(ours .*\)$", "", cause)
            cause += " [page has " + (page_features(corpus, name, int(page)) or "paths only") + "]"
        print(name, page, cause)
    return 0


if __name__ == "__main__":
    sys.exit(main())
