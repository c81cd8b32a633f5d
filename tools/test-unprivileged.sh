#!/usr/bin/env bash
# Runs, as an unprivileged user (nobody by default), the tests whose subject is
# a permission bit: root reads and writes everything, so they skip when the
# suite runs as root. tools/test.sh calls this after the root run, so one CI
# run covers both sides. Each test named here must run and pass; a skip fails.
#
#   tools/test-unprivileged.sh            # as root, with a built tree
#   VELTRIX_TEST_USER=someone tools/test-unprivileged.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="$(cd "${VELTRIX_BUILD_DIR:-build}" && pwd)"
user="${VELTRIX_TEST_USER:-nobody}"

if [[ "$(id -u)" != 0 ]]; then
  echo "test-unprivileged: not root; these tests already ran as $(id -un)" >&2
  exit 0
fi

# "binary test[:test...]": the tests that skip as root.
runs=(
  "veltrix_cli_tests Cli.UnreadableFoldersAreCountedOnStderr:CliRefusals.AnOutputFolderThatCantBeWrittenIsKnownBeforeTheScan"
  "veltrix_settings_tests SaveIni.FailedWriteInReadOnlyFolderKeepsTheOldFile"
  "veltrix_actions_tests ExportListTest.ReadOnlyTargetFolderReportsTheError"
  "veltrix_scan_tests FolderWalk.TheTableIsTheSameHoweverManyThreadsListTheFolders"
)

as_user=(setpriv --reuid="$(id -u "$user")" --regid="$(id -g "$user")" --clear-groups
         env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin QT_QPA_PLATFORM=offscreen TMPDIR=/tmp)

status=0
for run in "${runs[@]}"; do
  binary="$build_dir/tests/${run%% *}"
  filter="${run#* }"
  if ! (cd / && "${as_user[@]}" test -x "$binary"); then
    echo "test-unprivileged: $user cannot run $binary; make the build tree readable (chmod -R o+rX)" >&2
    exit 1
  fi
  expected=$(tr ':' '\n' <<<"$filter" | wc -l)
  echo "== as $user: ${run%% *} --gtest_filter=$filter"
  output=$(cd /tmp && "${as_user[@]}" "$binary" --gtest_filter="$filter" 2>&1) || status=1
  printf '%s\n' "$output"
  if grep -q '^\[  SKIPPED \]' <<<"$output"; then
    echo "test-unprivileged: a test skipped as $user" >&2
    status=1
  fi
  if ! grep -q "^\[  PASSED  \] $expected test" <<<"$output"; then
    echo "test-unprivileged: expected $expected passing tests from ${run%% *}" >&2
    status=1
  fi
done
exit "$status"
