#!/usr/bin/env bash
# Benchmarks veltrix-cli against jdupes and rdfind on a generated corpus.
#
#   bench/run.sh [--profile P] [--out DIR] [--count N] [--seed S] [--repeats R]
#                [--cold] [--strace] [--no-build]
#   bench/run.sh --shape "GENERATOR OPTIONS" [--count N] ...
#   bench/run.sh --sweep [--repeats R] [--out DIR] [--no-build]
#
#   --profile P   default (the mixed corpus), many (300,000 mostly small files,
#                 hidden folders), large (files of 100-160 MiB) or tiny
#   --shape OPTS  a tree of the given shape (the generator's shape profile:
#                 --folders N --depth D --fanout F --median-size B
#                 --duplicates P); times Exact, Low, jdupes and the floor
#   --sweep       runs --shape --strace on each shape of the sweep (below) and
#                 prints their table (kept in DIR/sweep-<time>.md)
#   --out DIR     where the corpus and the results go (default bench/out;
#                 env VELTRIX_BENCH_OUT)
#   --count N     files in the corpus (default by profile: 100000, 300000, 20,
#                 3000000; env VELTRIX_BENCH_COUNT)
#   --seed S      corpus seed (default 1; env VELTRIX_BENCH_SEED)
#   --repeats R   timed runs per command, the median is reported (default 5)
#   --cold        also time Exact and jdupes once each on a cold page cache
#                 (drops the caches: needs root)
#   --strace      also count Exact's system calls once (strace -c -f): the
#                 opens per regular file
#   --no-build    use the binaries already in build-bench
#
# veltrix-cli runs with --hidden --read-only, so it sees the files jdupes and
# rdfind see, and with --no-cache, so every run compares the files afresh as
# the peers do (bench/cache_bench.sh measures the content cache). Ratios are taken pair by pair within a round (the commands run
# in turn, round after round) and the median of those is reported.
#
# It builds veltrix-cli and the corpus generator (Release) in build-bench/,
# generates the corpus unless it is there already, runs every command once
# untimed to warm the cache and keep its output, then times them round-robin.
# The report (markdown) is printed and kept in DIR/results-<time>/report.md.
# The floor (bench/floor.cpp) walks, groups by size and reads every candidate
# whole on two threads: Exact / floor is how close Veltrix comes to the least
# any exact finder must do.

set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="$root/build-bench"

out="${VELTRIX_BENCH_OUT:-$here/out}"
profile=default
count="${VELTRIX_BENCH_COUNT:-}"
seed="${VELTRIX_BENCH_SEED:-1}"
repeats=5
cold=0
count_calls=0
do_build=1
shape=""
sweep=0

usage() { sed -n '2,40s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"; }
die() { echo "run.sh: $*" >&2; exit 2; }

while (($#)); do
  case "$1" in
    --profile) [[ $# -ge 2 ]] || die "--profile needs a name"; profile="$2"; shift 2 ;;
    --out) [[ $# -ge 2 ]] || die "--out needs a folder"; out="$2"; shift 2 ;;
    --count) [[ $# -ge 2 ]] || die "--count needs a number"; count="$2"; shift 2 ;;
    --seed) [[ $# -ge 2 ]] || die "--seed needs a number"; seed="$2"; shift 2 ;;
    --repeats) [[ $# -ge 2 ]] || die "--repeats needs a number"; repeats="$2"; shift 2 ;;
    --cold) cold=1; shift ;;
    --strace) count_calls=1; shift ;;
    --no-build) do_build=0; shift ;;
    --shape) [[ $# -ge 2 ]] || die "--shape needs the generator's shape options"; profile=shape; shape="$2"; shift 2 ;;
    --sweep) sweep=1; shift ;;
    -h|--help) usage; exit 0 ;;
    *) usage >&2; die "unknown argument: $1" ;;
  esac
done
case "$profile" in
  default) : "${count:=100000}"; prefix=corpus ;;
  many) : "${count:=300000}"; prefix=many ;;
  large) : "${count:=20}"; prefix=large ;;
  tiny) : "${count:=3000000}"; prefix=tiny ;;
  shape)
    : "${count:=100000}"
    prefix="shape$(tr -s ' -' '_' <<<"$shape")" ;;
  *) die "unknown profile: $profile (default, many, large or tiny)" ;;
esac
[[ "$count" =~ ^[0-9]+$ && "$count" -gt 0 ]] || die "--count must be a positive number"
[[ "$seed" =~ ^[0-9]+$ ]] || die "--seed must be a non-negative number"
[[ "$repeats" =~ ^[0-9]+$ && "$repeats" -gt 0 ]] || die "--repeats must be a positive number"

missing=()
for tool in jdupes rdfind python3 find; do command -v "$tool" >/dev/null || missing+=("$tool"); done
[[ -x /usr/bin/time ]] || missing+=("time")
((count_calls)) && ! command -v strace >/dev/null && missing+=("strace")
((${#missing[@]} == 0)) || die "missing: ${missing[*]} (apt-get install -y jdupes rdfind time python3 strace)"
if ((cold)) && [[ ! -w /proc/sys/vm/drop_caches ]]; then
  die "--cold drops the page cache and needs root"
fi

# ---- Build ------------------------------------------------------------------
if ((do_build)); then
  if [[ ! -f "$build/build.ninja" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DVELTRIX_BUILD_TESTS=OFF -DVELTRIX_BUILD_GUI=OFF >/dev/null
  fi
  ninja -C "$build" -j2 veltrix-cli veltrix-bench-corpus veltrix-bench-floor
fi
cli="$build/veltrix-cli"
generator="$build/bench/veltrix-bench-corpus"
floor="$build/bench/veltrix-bench-floor"
[[ -x "$cli" && -x "$generator" && -x "$floor" ]] || die "veltrix-cli, veltrix-bench-corpus or veltrix-bench-floor is not built in $build"

# ---- Sweep ------------------------------------------------------------------
# Each shape varies one thing from the first: folders (1k, 12k, 50k), depth
# (3, 12), median size (2 KB, 64 KB) and the share of duplicates (20%, 60%).
# The 64 KB shape has fewer files so its corpus stays near 4 GiB.
if ((sweep)); then
  shapes=(
    "100000|--folders 12000 --depth 12 --median-size 2048 --duplicates 0.2"
    "100000|--folders 1000 --depth 12 --median-size 2048 --duplicates 0.2"
    "100000|--folders 50000 --depth 12 --median-size 2048 --duplicates 0.2"
    "100000|--folders 12000 --depth 3 --median-size 2048 --duplicates 0.2"
    "100000|--folders 12000 --depth 12 --median-size 2048 --duplicates 0.6"
    "30000|--folders 12000 --depth 12 --median-size 65536 --duplicates 0.2"
  )
  table="$out/sweep-$(date +%Y%m%d-%H%M%S).md"
  mkdir -p "$out"
  {
    echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
    echo
    echo "| files | folders | depth | median size | duplicates | Exact / floor, wall | Exact / floor, CPU | Exact / jdupes, wall | Exact / jdupes, CPU | Low / Exact, wall | Low / Exact, CPU | opens per file (goal) | peak RSS, MiB: Veltrix / jdupes | bytes per file | Exact's groups |"
    echo "|---:|---:|---:|---:|---:|---|---|---|---|---|---|---|---|---:|---|"
  } >"$table"
  for entry in "${shapes[@]}"; do
    files="${entry%%|*}"
    "${BASH_SOURCE[0]}" --shape "${entry#*|}" --count "$files" --repeats "$repeats" --out "$out" --strace --no-build
    row="$(ls -td "$out"/results-* | head -1)/sweep-row.md"
    [[ -f "$row" ]] && cat "$row" >>"$table"
  done
  echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)" >>"$table"
  echo
  cat "$table"
  exit 0
fi

# ---- Corpus -----------------------------------------------------------------
mkdir -p "$out"
out="$(cd "$out" && pwd -P)"
corpus="$out/$prefix-$count-$seed"
manifests="$out/$prefix-$count-$seed.expected"
if [[ ! -d "$corpus" ]]; then
  if [[ -e "$corpus.partial" ]]; then
    echo "Removing the unfinished corpus $corpus.partial left by an interrupted run"
    rm -rf -- "$corpus.partial"
  fi
  echo "Generating the corpus ($profile, $count files, seed $seed) in $corpus"
  # shellcheck disable=SC2086 # the shape is a list of options
  "$generator" "$corpus" "$count" "$seed" --profile "$profile" $shape --manifest-dir "$manifests"
  sync
fi

# ---- Runs -------------------------------------------------------------------
run_dir="$out/results-$(date +%Y%m%d-%H%M%S)"
mkdir -p "$run_dir/time"
timings="$run_dir/timings.tsv"
: >"$timings"

labels=(veltrix-low veltrix-exact jdupes rdfind veltrix-walk find floor)
[[ "$profile" == shape ]] && labels=(veltrix-low veltrix-exact jdupes floor veltrix-walk)

# prepare LABEL KEEP: sets cmd (the command of LABEL) and sink (where its
# standard output goes). KEEP=1 (the warm-up) keeps the duplicate list for
# the comparison; timed runs write theirs to a scratch file, and rdfind's
# results file to /dev/null.
prepare() {
  local label="$1" keep="$2"
  sink="$run_dir/$label.scratch"
  ((keep)) && sink="$run_dir/$label.list"
  case "$label" in
    veltrix-low) cmd=("$cli" -r -a low --hidden --read-only --no-progress --no-cache "$corpus") ;;
    veltrix-exact) cmd=("$cli" -r -a exact --hidden --read-only --no-progress --no-cache "$corpus") ;;
    veltrix-walk) cmd=("$cli" -r --walk-only --hidden --read-only --no-progress --no-cache "$corpus") ;;
    jdupes) cmd=(jdupes -r -q "$corpus") ;;
    rdfind)
      local results=/dev/null
      ((keep)) && results="$sink"
      cmd=(rdfind -dryrun true -outputname "$results" "$corpus")
      sink="$run_dir/rdfind.log" ;;
    find) cmd=(find "$corpus" -type f -printf '%s\n'); sink=/dev/null ;;
    floor) cmd=("$floor" "$corpus" 2) ;;
  esac
}

warm_up() {
  local label="$1" status=0
  prepare "$label" 1
  "${cmd[@]}" >"$sink" 2>>"$run_dir/$label.err" || status=$?
  ((status == 0)) || echo "run.sh: warning: $label exited with $status (see $run_dir/$label.err)" >&2
}

# timed LABEL PHASE INDEX: one measured run, appended to timings.tsv.
timed() {
  local label="$1" phase="$2" index="$3"
  local time_file="$run_dir/time/$label-$phase-$index.txt"
  local start end status=0
  prepare "$label" 0
  start=$EPOCHREALTIME
  /usr/bin/time -v -o "$time_file" "${cmd[@]}" >"$sink" 2>>"$run_dir/$label.err" || status=$?
  end=$EPOCHREALTIME
  printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$label" "$phase" "$index" "$start" "$end" "$status" >>"$timings"
}

drop_caches() { sync; echo 3 >/proc/sys/vm/drop_caches; }

cat >"$run_dir/environment.txt" <<EOF
date: $(date -Iseconds)
machine: $(nproc) cores, $(awk '/MemTotal/ {printf "%.0f GiB", $2/1048576}' /proc/meminfo), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')
kernel: $(uname -r)
file system: $(df -T "$corpus" | awk 'NR==2 {print $2 " on " $1}')
veltrix-cli: $("$cli" --version)
jdupes: $(jdupes -v | head -1)
rdfind: $(rdfind -v)
profile: $profile $shape
corpus: $corpus ($count files, seed $seed, $(du -sh "$corpus" | cut -f1), $(find "$corpus" -type d | wc -l) folders)
repeats: $repeats
load before: $(cut -d' ' -f1-3 /proc/loadavg)
EOF

echo "Warm-up runs (untimed; their lists are compared)"
for label in "${labels[@]}"; do
  echo "  $label"
  warm_up "$label"
done

for ((i = 1; i <= repeats; i++)); do
  echo "Timed round $i of $repeats"
  for label in "${labels[@]}"; do
    echo "  $label"
    timed "$label" warm "$i"
  done
done

if ((cold)); then
  for label in veltrix-exact jdupes; do
    echo "Cold cache: $label"
    drop_caches
    timed "$label" cold 1
  done
fi
if ((count_calls)); then
  echo "System calls of Exact (strace -c -f)"
  strace -c -f -o "$run_dir/strace-exact.txt" "$cli" -r -a exact --hidden --read-only --no-progress --no-cache "$corpus" >/dev/null
  find "$corpus" -type f | wc -l >"$run_dir/regular-files.txt"
fi
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)" >>"$run_dir/environment.txt"
rm -f "$run_dir"/*.scratch

python3 "$here/report.py" "$run_dir" "$manifests" "$profile" | tee "$run_dir/report.md"
echo
echo "Results kept in $run_dir"
