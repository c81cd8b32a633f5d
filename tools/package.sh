#!/usr/bin/env bash
# Builds the Debian packages (veltrix-cli_VERSION_ARCH.deb, the command line
# without Qt, and veltrix_VERSION_ARCH.deb, the window) with CPack into
# build/package/ (or $VELTRIX_BUILD_DIR/package/). Installs what is needed and
# builds first; on a built tree only CPack runs. Run as root from a clone.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
bash tools/build.sh
build_dir="${VELTRIX_BUILD_DIR:-build}"
# Without these CPack writes an empty Depends or stops.
for tool in dpkg-shlibdeps file; do
  command -v "$tool" >/dev/null || { echo "package: $tool is missing (tools/install-deps.sh installs it)" >&2; exit 1; }
done
rm -f "$build_dir"/package/veltrix_*.deb "$build_dir"/package/veltrix-cli_*.deb
(cd "$build_dir" && cpack -G DEB)
echo "Packages:" "$build_dir"/package/veltrix-cli_*.deb "$build_dir"/package/veltrix_*.deb
