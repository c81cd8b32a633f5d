#!/usr/bin/env bash
# Writes the gzipped manual page of PROGRAM from its --help and --version and
# the hand-kept sections of INCLUDE (help2man), into OUTPUT (ending in .gz).
#   Usage: make-page.sh PROGRAM INCLUDE OUTPUT
# The exit statuses end --help for the terminal; the page has them in full in
# its EXIT STATUS section, so the short list is left out of its OPTIONS.
set -euo pipefail
program="$1"
include="$2"
output="$3"
page="${output%.gz}"
mkdir -p "$(dirname "$output")"
help2man --no-info --section 1 --include "$include" --output "$page.raw" "$program"
awk '
  /^\.SS "Exit status:"$/ { skipping = 1; next }
  skipping && /^\.S[HS] / { skipping = 0 }
  !skipping { print }
' "$page.raw" >"$page"
rm -f "$page.raw"
gzip -9nf "$page"
