#!/usr/bin/env bash
# Every drawing measurement against mutool in one run, written as tables.
#
#   bench/measure_against_mutool.sh OUT_DIR [BEFORE_BUILD] [REPEATS]
#
# Uses the Release build in build/release (pdfprobe, bench_controller), built
# here first. BEFORE_BUILD, a Release build folder of an earlier
# commit, is measured alongside (alternating runs) and its pictures compared
# with ours. OUT_DIR receives:
#   pages/       the page set at 72, 150 and 288 dpi, PPM and PNG (summary.md)
#   std14/       a page of standard-14 text (bench/make_standard14_pdf.py)
#   images/      a page of images (bench/make_image_page_pdf.py)
#   controller*.txt  the viewer's paging and zooms (bench/controller_compare.py)
#   pixels.txt   every corpus page at 96 dpi against BEFORE_BUILD's, byte for byte
#   REPORT.md    the summaries together
# CPU times are medians of alternating runs; peak memory comes from GNU time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?usage: bench/measure_against_mutool.sh OUT_DIR [BEFORE_BUILD] [REPEATS]}
before=${2:-}
repeats=${3:-3}
jobs=${LUMENO_JOBS:-2}
mkdir -p "$out"
out=$(cd "$out" && pwd)
build=$root/build/release
# Brought up to date every time: a stale program would measure old code.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMENO_BENCH=ON > /dev/null
cmake --build "$build" -j "$jobs" --target pdfprobe bench_controller > /dev/null
baseline=()
if [ -n "$before" ]; then baseline=(--baseline "$before/tools/pdfprobe"); fi
fixtures=$(mktemp -d)
trap 'rm -rf "$fixtures"' EXIT
python3 "$root/bench/make_standard14_pdf.py" "$fixtures/standard14.pdf" 1
python3 "$root/bench/make_image_page_pdf.py" "$fixtures/images.pdf"

cd "$root"
python3 bench/page_set_compare.py --out "$out/pages" --pdfprobe "$build/tools/pdfprobe" \
  "${baseline[@]}" --repeats "$repeats" --jobs "$jobs"
python3 bench/page_set_compare.py --out "$out/std14" --pdfprobe "$build/tools/pdfprobe" \
  "${baseline[@]}" --repeats $((repeats * 2 + 1)) --jobs 1 --only-extra \
  --extra "$fixtures/standard14.pdf" --formats ppm
python3 bench/page_set_compare.py --out "$out/images" --pdfprobe "$build/tools/pdfprobe" \
  "${baseline[@]}" --repeats $((repeats * 2 + 1)) --jobs 1 --only-extra \
  --extra "$fixtures/images.pdf" --formats ppm
python3 bench/controller_compare.py --bench "$build/bench/bench_controller" \
  --repeats $((repeats + 2)) > "$out/controller.txt"
if [ -n "$before" ]; then
  python3 bench/controller_compare.py --bench "$before/bench/bench_controller" \
    --repeats $((repeats + 2)) > "$out/controller-before.txt"
  rm -rf "$out/pixels-before" "$out/pixels-after"
  python3 bench/corpus_pixels.py render --pdfprobe "$before/tools/pdfprobe" \
    --out "$out/pixels-before" --jobs "$jobs" > /dev/null
  python3 bench/corpus_pixels.py render --pdfprobe "$build/tools/pdfprobe" \
    --out "$out/pixels-after" --jobs "$jobs" > /dev/null
  python3 bench/corpus_pixels.py compare "$out/pixels-before" "$out/pixels-after" \
    > "$out/pixels.txt" || true
  rm -rf "$out/pixels-before" "$out/pixels-after"
fi

{
  echo "# Drawing against mutool ($(date -u +%F), $(git rev-parse --short HEAD))"
  echo
  cat "$out/pages/summary.md"
  echo
  echo "## Standard-14 text page"
  tail -n 3 "$out/std14/summary.md"
  echo
  echo "## Page of images"
  tail -n 3 "$out/images/summary.md"
  echo
  echo "## Viewer (controller_compare.py)"
  echo '```'
  cat "$out/controller.txt"
  if [ -f "$out/controller-before.txt" ]; then
    echo "--- before"
    cat "$out/controller-before.txt"
  fi
  echo '```'
  if [ -f "$out/pixels.txt" ]; then
    echo
    echo "## Corpus pages at 96 dpi against the build before"
    echo '```'
    cat "$out/pixels.txt"
    echo '```'
  fi
} > "$out/REPORT.md"
echo "written: $out/REPORT.md"
