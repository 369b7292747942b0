#!/usr/bin/python3
"""Prints the current table of corpus pages that do not match pdftoppm.

  tests/corpus/corpus_table.py [--build DIR] [--hints] [--jobs N] > tests/corpus/corpus_failures.txt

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


# User passwords of the corpus files that need one (as the test has them).
PASSWORDS = {
    "pdfium__encrypted_hello_world_r2.pdf": "h\xf4tel",
    "pdfminer__rc4-40.pdf": "baz",
    "qpdf__enc-R2_V1_U-view_O-master.pdf": "view",
    "qpdf__enc-R3_V2_U-view_O-master.pdf": "view",
    "qpdf__encrypted-40-bit-R3.pdf": "623",
}


def run(argv):
    """Output of a command as text; bytes arguments go as they are."""
    return subprocess.run(argv, capture_output=True).stdout.decode("latin-1")


def columns(table):
    """Rows of a pdffonts table as lists of fields, cut where its dashes are."""
    lines = table.splitlines()
    if len(lines) < 2:
        return []
    spans = [(m.start(), m.end()) for m in re.finditer(r"-+", lines[1])]
    return [[line[a:b + 1].strip() for a, b in spans] for line in lines[2:]]


def page_features(corpus, name, page):
    path = os.path.join(corpus, name)
    password = PASSWORDS.get(name)
    # mutool takes the password as UTF-8 and converts it; pdftoppm's tools take raw bytes.
    mutool_pw = ["-p", password] if password else []
    info = run(["mutool", "info"] + mutool_pw + [path, str(page)])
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
        upw = ["-upw", password.encode("latin-1")] if password else []
        kinds = set()
        for fields in columns(run(["pdffonts", "-f", str(page), "-l", str(page)] + upw + [path])):
            if len(fields) >= 4:
                kinds.add(fields[1] + ("" if fields[3] == "yes" else " not embedded"))
        found.insert(0, "fonts: " + ", ".join(sorted(kinds or fonts)))
    if images:
        found.append("images: " + ", ".join(sorted(images)))
    if shadings:
        found.append("shadings: " + ", ".join(sorted(shadings)))
    objects = run(["mutool", "show"] + mutool_pw + [path, "grep"])
    if re.search(r"/SMask\s*[^/N\s]|/SMask/(?!None)|/ca\s*0?\.\d|/CA\s*0?\.\d|/BM\s*/(?!Normal)",
                 objects):
        found.append("transparency in the file")
    return "; ".join(dict.fromkeys(found))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "ci"))
    parser.add_argument("--hints", action="store_true")
    parser.add_argument("--jobs", type=int, default=2, help="test shards run at once")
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
        jobs = max(1, args.jobs)
        shards = [subprocess.Popen([program, "--gtest_brief=1"],
                                   env=dict(env, GTEST_TOTAL_SHARDS=str(jobs),
                                            GTEST_SHARD_INDEX=str(i)),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                  for i in range(jobs)]
        for shard in shards:
            shard.wait()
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
