#!/usr/bin/env bash
# The content cache against the same build without it, on trees of several
# shapes (the sweep's), warm page cache, runs alternating:
#   walk      veltrix-cli --walk-only (the floor of a rescan)
#   no-cache  veltrix-cli --no-cache (a scan as without the cache)
#   first     a scan with an empty cache (it is emptied before each run)
#   rescan    a scan of the unchanged tree with the cache filled
#   changed   a rescan after 1% of the files were rewritten (same sizes)
# Prints the medians, the ratios the goals name, files read, and the cache's
# size per file.
#
#   bench/cache_bench.sh [--repeats R] [--count N] [--out DIR] [--no-build]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-bench"
out="$root/bench/out-cache"
repeats=5
count=100000
do_build=1
while (($#)); do
  case "$1" in
    --repeats) repeats="$2"; shift 2 ;;
    --count) count="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    --no-build) do_build=0; shift ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
if ((do_build)); then
  [[ -f "$build/build.ninja" ]] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVELTRIX_BUILD_TESTS=OFF -DVELTRIX_BUILD_GUI=OFF >/dev/null
  ninja -C "$build" -j2 veltrix-cli veltrix-bench-corpus >/dev/null
fi
cli="$build/veltrix-cli"
generator="$build/bench/veltrix-bench-corpus"
shapes=(
  "--folders 12000 --depth 12 --median-size 2048 --duplicates 0.2"
  "--folders 1000 --depth 12 --median-size 2048 --duplicates 0.2"
  "--folders 50000 --depth 12 --median-size 2048 --duplicates 0.2"
  "--folders 12000 --depth 3 --median-size 2048 --duplicates 0.2"
  "--folders 12000 --depth 12 --median-size 2048 --duplicates 0.6"
  "--folders 12000 --depth 12 --median-size 65536 --duplicates 0.2"
)
mkdir -p "$out"
export VELTRIX_DATA_DIR="$out/data"
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
seconds() { local s e; s=$(date +%s.%N); "$@" >/dev/null 2>&1; e=$(date +%s.%N); echo "$e - $s" | bc -l; }

printf '%-62s %7s %7s %7s %7s %7s %7s %7s %9s\n' shape walk nocache first rescan r/walk f/nocache changed bytes/file
for shape in "${shapes[@]}"; do
  n=$count
  [[ "$shape" == *65536* ]] && n=$((count * 3 / 10))
  tree="$out/tree"
  rm -rf "$tree" "$VELTRIX_DATA_DIR"
  # shellcheck disable=SC2086
  "$generator" "$tree" "$n" 7 --profile shape $shape --manifest-dir "$out/manifests" >/dev/null
  sleep 2.1  # the racy-clean margin: files this new are not kept
  scan=("$cli" -r --hidden --read-only "$tree")
  "${scan[@]}" >/dev/null 2>&1  # warms the page cache and fills the cache
  declare -A times=() m=()
  for ((r = 0; r < repeats; r++)); do
    times[walk]+="$(seconds "${scan[@]}" --walk-only) "
    times[nocache]+="$(seconds "${scan[@]}" --no-cache) "
    rm -rf "$VELTRIX_DATA_DIR"
    times[first]+="$(seconds "${scan[@]}") "
    sleep 2.1
    "${scan[@]}" >/dev/null 2>&1
    times[rescan]+="$(seconds "${scan[@]}") "
  done
  for k in walk nocache first rescan; do
    m[$k]=$(tr ' ' '\n' <<<"${times[$k]}" | grep . | median)
  done
  # 1% of the files rewritten in place, same sizes.
  mapfile -t some < <(find "$tree" -type f | awk 'NR % 100 == 0')
  for f in "${some[@]}"; do printf 'Z' | dd of="$f" bs=1 seek=0 conv=notrunc status=none; done
  changed=$(seconds "${scan[@]}")
  read_json=$("${scan[@]}" --json 2>/dev/null | python3 -c 'import json,sys; c=json.load(sys.stdin)["counters"]; print(c["files_read"])')
  bytes=$(stat -c %s "$VELTRIX_DATA_DIR/cache.db")
  entries=$("$cli" --cache-stats | awk '/^Entries/ {print $2}')
  printf '%-62s %7.3f %7.3f %7.3f %7.3f %7.2f %9.2f %7.3f %9.0f  (%d rewritten, then %s files read)\n' "$shape" \
    "${m[walk]}" "${m[nocache]}" "${m[first]}" "${m[rescan]}" \
    "$(echo "${m[rescan]} / ${m[walk]}" | bc -l)" "$(echo "${m[first]} / ${m[nocache]}" | bc -l)" \
    "$changed" "$(echo "$bytes / ($entries + 1)" | bc -l)" "${#some[@]}" "$read_json"
done
