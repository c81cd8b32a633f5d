#!/usr/bin/env bash
# Installs what is needed, builds, and starts Veltrix. Without a display (or
# before the window is built) it runs veltrix-cli on the folder given, or on
# the home folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
bash tools/build.sh
build_dir="${VELTRIX_BUILD_DIR:-build}"
if [[ -x "$build_dir/veltrix" && -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  exec "$build_dir/veltrix" "$@"
fi
exec "$build_dir/veltrix-cli" -r --progress "${1:-$HOME}"
