#!/usr/bin/env bash
# Checks the #include lines under src/ against the layers written down in
# docs/architecture.md: a module includes only modules of its own layer or
# below; a Qt-free module includes neither a Qt header nor a "qt/" module; and
# only the operating-system door (platform/posix) and the front ends that build
# the real services (app, cli) include platform/posix. Run by tools/test.sh.
#
#   tools/check-layers.sh    # prints each breach; exits 1 when there is one
set -euo pipefail
cd "$(dirname "$0")/.."

# Lowest first. A module's "qt/" folder sits just above it: it may include its
# own module and anything below, Qt or not.
declare -A rank=(
  [paths]=0
  [platform]=1
  [platform/posix]=2
  [formats]=3
  [scan]=4
  [pictures]=4
  [window]=5
  [settings]=6
  [results]=7
  [cache]=7
  [actions]=8
  [app]=9
  [cli]=9
)

# Breaches of today's code, each with its reason. Remove a line once its
# breach is mended; a line that no longer matches anything fails the check,
# so the list never outlives what it excuses.
exceptions=(
  # file -> included module: reason
)

# The module a path below src/ belongs to: "scan", "results/qt", "platform/posix".
module_of() {
  local rel="$1" first rest second
  first="${rel%%/*}"
  rest="${rel#*/}"
  if [[ "$rest" == */* ]]; then
    second="${rest%%/*}"
    echo "$first/$second"
  else
    echo "$first"
  fi
}

is_qt() { [[ "$1" == */qt || "$1" == app ]]; }
base_of() { echo "${1%/qt}"; }

declare -A used_exception=()
breaches=0
breach() {
  local file="$1" target="$2" why="$3" line
  for line in "${exceptions[@]}"; do
    if [[ "$line" == "$file -> $target:"* ]]; then
      used_exception["$file -> $target"]=1
      return
    fi
  done
  echo "$file includes $target: $why"
  breaches=$((breaches + 1))
}

while IFS= read -r file; do
  rel="${file#src/}"
  [[ "$rel" == */* ]] || continue  # BuildInfo.h.in and the like
  own="$(module_of "$rel")"
  own_base="$(base_of "$own")"
  [[ -n "${rank[$own_base]+x}" ]] || { echo "$file: module $own_base has no layer in tools/check-layers.sh"; breaches=$((breaches + 1)); continue; }
  own_rank="${rank[$own_base]}"
  seen=""
  while IFS= read -r included; do
    if [[ "$included" == \<Q* ]]; then
      is_qt "$own" || breach "$file" "Qt" "a Qt-free module includes a Qt header"
      continue
    fi
    [[ "$included" == */* ]] || continue
    target="$(module_of "$included")"
    [[ "$target" == "$own" ]] && continue
    target_base="$(base_of "$target")"
    [[ -n "${rank[$target_base]+x}" ]] || continue  # generated or system headers
    [[ " $seen " == *" $target "* ]] && continue
    seen="$seen $target"
    if is_qt "$target" && ! is_qt "$own"; then
      breach "$file" "$target" "a Qt-free module includes a Qt module"
    elif ((${rank[$target_base]} > own_rank)); then
      breach "$file" "$target" "a lower layer includes a higher one"
    elif [[ "$target_base" == platform/posix && "$own_base" != platform/posix && "$own" != app && "$own" != cli ]]; then
      breach "$file" "$target" "only the front ends build the operating system's implementations"
    fi
  done < <(sed -n -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^">]+)[">].*/\1/p; s/^[[:space:]]*#[[:space:]]*include[[:space:]]*(<Q[^>]*>).*/\1/p' "$file" |
           sed -E 's/^(Q[A-Za-z]*)$/<\1/')
done < <(find src -name '*.h' -o -name '*.cpp' | sort)

for line in "${exceptions[@]}"; do
  key="${line%%:*}"
  if [[ -z "${used_exception[$key]+x}" ]]; then
    echo "tools/check-layers.sh: the exception \"$key\" matches nothing any more; remove it"
    breaches=$((breaches + 1))
  fi
done

if ((breaches > 0)); then
  echo "check-layers: $breaches breach(es) of the layers in docs/architecture.md" >&2
  exit 1
fi
echo "check-layers: every #include keeps to its layer (${#exceptions[@]} listed exceptions)"
