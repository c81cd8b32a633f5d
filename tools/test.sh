#!/usr/bin/env bash
# Installs what is needed, builds, runs every test (as root, then the
# permission tests again as an unprivileged user), then builds the Debian
# package and checks it (installs it, tries it, removes it).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
bash tools/check-layers.sh
bash tools/build.sh
build_dir="${VELTRIX_BUILD_DIR:-build}"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" --timeout 600
bash tools/test-unprivileged.sh
bash tools/package.sh
bash tools/check-package.sh
