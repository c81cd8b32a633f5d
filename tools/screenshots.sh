#!/usr/bin/env bash
# Builds veltrix-screenshots and runs it under a virtual X display, saving PNG
# pictures of the window's steps into the folder given (default
# /tmp/veltrix-shots). With --readme it also renews the README's picture,
# docs/screenshot.png, from step3-wide.png.
set -euo pipefail
cd "$(dirname "$0")/.."
readme=false
if [[ "${1:-}" == --readme ]]; then
  readme=true
  shift
fi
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
if $readme; then
  cp "$output/step3-wide.png" docs/screenshot.png
  echo "saved docs/screenshot.png"
fi
