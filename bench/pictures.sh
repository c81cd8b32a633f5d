#!/usr/bin/env bash
# The similar-pictures benchmark (bench/pictures_bench.cpp); figures in
# bench/RESULTS.md, "Similar pictures".
#
#   bench/pictures.sh [--sources N] [--out DIR] [--no-build]
#
# Builds veltrix-pictures-bench in build/ (or $VELTRIX_BUILD_DIR), then:
#  1. draws N sources of each generator (default 500) with their nine
#     variants, hashes them, and prints recall and precision at every
#     distance and at the four levels (tuning set, then held-out set);
#  2. groups 100,000 hashes at each level;
#  3. writes 40 photos of 12 MP and times hashing them against TurboJPEG
#     alone at the same scale, on 1 and 2 threads;
#  4. scans 10, 40 and 120 such photos in the similar-pictures mode: photos
#     per second and peak RSS.
set -euo pipefail
cd "$(dirname "$0")/.."
sources=500
out=bench/out/pictures
build=true
while (($#)); do
  case "$1" in
    --sources) sources="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    --no-build) build=false; shift ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
build_dir="${VELTRIX_BUILD_DIR:-build}"
if $build; then
  cmake -S . -B "$build_dir" -G Ninja >/dev/null
  cmake --build "$build_dir" -j2 --target veltrix-pictures-bench
fi
bench="$build_dir/bench/veltrix-pictures-bench"
export QT_QPA_PLATFORM=offscreen
mkdir -p "$out"

for set in tuning heldout; do
  [[ -s "$out/$set.tsv" ]] || "$bench" fingerprints "$set" "$sources" "$out/$set.tsv" 2
  echo "## $set"
  "$bench" levels "$out/$set.tsv"
  echo
done

echo "## grouping"
"$bench" group 100000

echo "## speed"
"$bench" make-photos "$out/photos" 40
"$bench" speed "$out/photos" 1 3
"$bench" speed "$out/photos" 2 3

echo "## scan and memory"
for n in 10 40 120; do
  dir="$out/scan-$n"
  if [[ ! -d "$dir" ]]; then
    mkdir -p "$dir"
    i=0
    while ((i < n)); do
      for photo in "$out"/photos/*.jpg; do
        ((i < n)) || break
        cp "$photo" "$dir/$i-$(basename "$photo")"
        i=$((i + 1))
      done
    done
  fi
  "$bench" scan "$dir" 2
done
