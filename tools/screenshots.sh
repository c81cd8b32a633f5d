#!/usr/bin/env bash
# Builds veltrix-screenshots and runs it under a virtual X display, saving PNG
# pictures of the window's steps into the folder given (default
# /tmp/veltrix-shots).
set -euo pipefail
cd "$(dirname "$0")/.."
output="${1:-/tmp/veltrix-shots}"
build_dir="${VELTRIX_BUILD_DIR:-build}"
if ! command -v xvfb-run >/dev/null || ! command -v xauth >/dev/null; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends xvfb xauth
fi
[[ -f "$build_dir/build.ninja" || -f "$build_dir/Makefile" ]] || cmake -S . -B "$build_dir" -G Ninja
cmake --build "$build_dir" --target veltrix-screenshots
mkdir -p "$output"
xvfb-run -a -s "-screen 0 1600x1000x24" "$build_dir/tools/screenshots/veltrix-screenshots" "$output"
