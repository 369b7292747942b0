#!/bin/sh
# Prints the current table of corpus pages that do not match pdftoppm, in the
# form of corpus_failures.txt: causes already in the table are kept, new
# failures read "unexplained: <figures>" until someone names their cause.
#   tests/corpus/corpus_table.sh [BUILD_DIR]    (default build/ci)
# LUMENO_CORPUS_PAGES and LUMENO_CORPUS_SET are passed on (see the test).
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build/ci}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
LUMENO_CORPUS=${LUMENO_CORPUS:-/work/shared/corpus} LUMENO_BUILD_DIR=$build \
  LUMENO_CORPUS_TABLE_OUT=$out ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} \
  "$build/tests/corpus/test_corpus" --gtest_brief=1 >/dev/null 2>&1 || true
sed -n '/^#/p' "$here/corpus_failures.txt"
cat "$out"/*.txt 2>/dev/null | sort -k1,1 -k2,2n
