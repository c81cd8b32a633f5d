#!/usr/bin/env bash
# Fails when the option table and `veltrix-cli --help` name different options,
# so the completions cannot fall behind the program.
#   Usage: check-options.sh VELTRIX_CLI TABLE
set -euo pipefail
program="$1"
table="$2"

# Option lines of the help start with "-" after an indent of at most six
# columns (a wrapped description is indented further); the names come before
# the first run of two spaces, e.g. "  -x, --exclude=FOLDER     leave out ...".
from_help=$("$program" --help | sed -n 's/^ \{1,6\}\(-[^ ].*\)$/\1/p' | sed 's/  .*//' |
  grep -oE -- '(^|[ ,])--?[A-Za-z0-9][A-Za-z0-9-]*' | tr -d ' ,' | sort -u)
from_table=$(awk '!/^#/ && NF { if ($1 != "-") print $1; print $2 }' "$table" | sort -u)

if [[ "$from_help" != "$from_table" ]]; then
  echo "The option table $table and '$program --help' differ:" >&2
  diff <(echo "$from_table") <(echo "$from_help") | sed -n 's/^< /  only in the table: /p; s/^> /  only in --help:   /p' >&2
  exit 1
fi
echo "The completions cover the $(echo "$from_help" | wc -l) option names of --help."
