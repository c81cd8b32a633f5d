#!/usr/bin/env bash
# Kills veltrix-cli with SIGKILL at random moments while it trashes, deletes,
# moves (on one file system and across two) and hard-links duplicates, then
# starts it again with --recover, and checks after each run that:
#   - no private name (.veltrix-*) is left in the tree, the move target or the trash;
#   - every file's content still exists (nothing was lost);
#   - every act that happened is in the journal as done.
# Usage: kill-and-recover.sh VELTRIX_CLI [RUNS_PER_METHOD] [PAIRS]
set -euo pipefail

cli=$1
runs=${2:-10}
pairs=${3:-300}
work=$(mktemp -d)
other=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'rm -rf "$work" "$other"' EXIT
export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share XDG_CONFIG_HOME=$work/home/.config
export VELTRIX_DATA_DIR=$work/data/
mkdir -p "$HOME" "$VELTRIX_DATA_DIR"
journal=$VELTRIX_DATA_DIR/actions.log
failures=0
total=0

fail() {
  echo "FAIL ($1, run $2): $3"
  run_failed=1
}

make_tree() {
  rm -rf "$work/t" "$work/moved" "$other/moved"
  mkdir -p "$work/t/a" "$work/t/b"
  for ((k = 0; k < pairs; k++)); do
    printf 'pair %d %*s' "$k" "$k" '' > "$work/t/a/f$k"
    cp -p "$work/t/a/f$k" "$work/t/b/f$k"
  done
}

# True when the journal has a done entry for PATH (read once per run into done.txt).
journaled_done() {
  grep -qF "\"path\":\"$1\"," "$work/done.txt"
}

check_run() {
  local method=$1 run=$2 target=$3
  grep -F '"type":"done"' "$journal" > "$work/done.txt" 2>/dev/null || true
  local leftovers
  leftovers=$(find "$work/t" "$target" "$XDG_DATA_HOME" -name '.veltrix-*' 2>/dev/null | head -3 || true)
  [[ -z $leftovers ]] || fail "$method" "$run" "private names left: $leftovers"
  for ((k = 0; k < pairs; k++)); do
    local a=$work/t/a/f$k b=$work/t/b/f$k
    # The kept copy stays whatever happened.
    [[ -f $a ]] || { fail "$method" "$run" "kept file $a is gone"; continue; }
    local happened=0
    case $method in
      hardlink) [[ $(stat -c %i "$a") == $(stat -c %i "$b" 2>/dev/null) ]] && happened=1 ;;
      *) [[ -e $b ]] || happened=1 ;;
    esac
    if ((happened)); then
      journaled_done "$b" || fail "$method" "$run" "$b was acted on but the journal has no done entry"
      if [[ $method == move* ]] && ! cmp -s "$a" "$target/b/f$k"; then
        fail "$method" "$run" "the moved copy of $b is not at $target/b/f$k"
      fi
    elif ! cmp -s "$a" "$b"; then
      fail "$method" "$run" "$b changed"
    fi
  done
}

for method in delete trash move-same move-other hardlink; do
  for ((run = 0; run < runs; run++)); do
    make_tree
    target=$work/moved
    case $method in
      delete) action=(--delete) ;;
      trash) action=(--trash) ;;
      move-same) action=(--move-to "$target") ;;
      move-other) target=$other/moved; action=(--move-to "$target") ;;
      hardlink) action=(--hardlink) ;;
    esac
    "$cli" -r --no-progress "${action[@]}" "$work/t" > /dev/null 2>&1 &
    pid=$!
    sleep "0.$(printf '%03d' $((RANDOM % 400)))"
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    if ! "$cli" --recover > "$work/recover.out" 2>&1; then
      fail "$method" "$run" "--recover failed: $(cat "$work/recover.out")"
    fi
    run_failed=0
    check_run "$method" "$run" "$target"
    total=$((total + 1))
    failures=$((failures + run_failed))
  done
done

echo "$((total - failures)) passed, $failures failed"
((failures == 0))
