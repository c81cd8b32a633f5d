#!/usr/bin/env bash
# Fails unless the gzipped manual page PAGE has each section once, no
# subsection named like a section, and its options in bold (OPTION names a
# long option that must be there, e.g. --recursive).
#   Usage: check-page.sh PAGE OPTION
set -euo pipefail
page="$1"
option="$2"
text="$(zcat "$page")"
repeated="$(grep -E '^\.S[HS] ' <<<"$text" | sed 's/^\.S[HS] //; s/"//g; s/:$//' | tr '[:lower:]' '[:upper:]' | sort | uniq -d)"
if [[ -n "$repeated" ]]; then
  echo "$page: repeated sections: $repeated" >&2
  exit 1
fi
grep -q '^\.SH OPTIONS$' <<<"$text" || { echo "$page: no OPTIONS section" >&2; exit 1; }
bold="\\fB${option//-/\\-}\\fR"
grep -qF -- "$bold" <<<"$text" || { echo "$page: $option is not in bold" >&2; exit 1; }
echo "$page: every section once, options in bold"
