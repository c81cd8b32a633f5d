#!/usr/bin/env bash
# Checks the package tools/package.sh built: its control fields and contents;
# then, as root, installs it with dpkg, tries the installed programs, manual
# pages, desktop entry and AppStream metadata, and removes it again, checking
# that nothing it added is left. A veltrix package already installed here is
# left alone and the install part is skipped.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${VELTRIX_BUILD_DIR:-build}"

fail() {
  echo "check-package: $*" >&2
  exit 1
}

shopt -s nullglob
debs=("$build_dir"/package/veltrix_*.deb)
((${#debs[@]} == 1)) || fail "expected one package in $build_dir/package/ (run tools/package.sh)"
deb="${debs[0]}"
desktop_files=(packaging/*.desktop)
id="$(basename "${desktop_files[0]}" .desktop)"

# ---- Control fields -----------------------------------------------------------
version="$(dpkg-deb -f "$deb" Version)"
for field in Version Maintainer Section Description Depends; do
  [[ -n "$(dpkg-deb -f "$deb" "$field")" ]] || fail "the package's $field is empty"
done
depends="$(dpkg-deb -f "$deb" Depends)"
# libc6 and Qt only come from dpkg-shlibdeps; the hand-added names alone would
# make Depends look filled.
[[ "$depends" == *libc6* && "$depends" == *libqt6widgets6* ]] || fail "Depends was not computed: $depends"
[[ "$depends" == *qt6-image-formats-plugins* && "$depends" == *xdg-utils* ]] || fail "Depends lacks the run-time plugins: $depends"
echo "Depends: $depends"

# ---- Contents -----------------------------------------------------------------
mapfile -t paths < <(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\.||; s|/$||' | grep -v '^$')
expected=(
  /usr/bin/veltrix /usr/bin/veltrix-cli
  "/usr/share/applications/$id.desktop"
  "/usr/share/icons/hicolor/scalable/apps/$id.svg"
  "/usr/share/metainfo/$id.metainfo.xml"
  /usr/share/man/man1/veltrix.1.gz /usr/share/man/man1/veltrix-cli.1.gz
  /usr/share/bash-completion/completions/veltrix-cli
  /usr/share/zsh/vendor-completions/_veltrix-cli
  /usr/share/fish/vendor_completions.d/veltrix-cli.fish
  /usr/share/doc/veltrix/guide.html
)
for file in "${expected[@]}"; do
  printf '%s\n' "${paths[@]}" | grep -qxF "$file" || fail "the package lacks $file"
done

if [[ "$(id -u)" != 0 ]]; then
  echo "check-package: not root; install check skipped"
  exit 0
fi
if dpkg-query -W -f='${db:Status-Abbrev}' veltrix 2>/dev/null | grep -q '^.i'; then
  echo "check-package: veltrix is installed on this machine; install check skipped to leave it as it is"
  exit 0
fi

# ---- Install, try, remove -------------------------------------------------------
added=()
for path in "${paths[@]}"; do
  [[ -e "$path" || -L "$path" ]] || added+=("$path")
done
remove() { dpkg -r veltrix >/dev/null 2>&1 || true; }
trap remove EXIT
# Minimal images may keep manual pages and documents out; ours go in.
dpkg -i --path-include='/usr/share/man/man1/veltrix*' --path-include='/usr/share/doc/veltrix/*' "$deb"

[[ "$(veltrix-cli --version)" == "veltrix-cli $version" ]] || fail "veltrix-cli --version: $(veltrix-cli --version)"
shown="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM veltrix --version)"
[[ "$shown" == "veltrix $version" ]] || fail "veltrix --version without a display: $shown"
for page in veltrix-cli veltrix; do
  [[ "$(man -w "$page")" == "/usr/share/man/man1/$page.1.gz" ]] || fail "man -w $page: $(man -w "$page" 2>&1)"
done
desktop-file-validate "/usr/share/applications/$id.desktop"
appstreamcli validate --no-net "/usr/share/metainfo/$id.metainfo.xml"
grep -q "<release version=\"$version\"" "/usr/share/metainfo/$id.metainfo.xml" ||
  fail "the AppStream metadata has no release $version"

dpkg -r veltrix
trap - EXIT
status="$(dpkg-query -W -f='${db:Status-Abbrev}' veltrix 2>/dev/null || true)"
[[ -z "$status" || "$status" == un* ]] || fail "after dpkg -r the package's status is '$status'"
for path in "${added[@]}"; do
  [[ ! -e "$path" && ! -L "$path" ]] || fail "dpkg -r left $path behind"
done
echo "check-package: $(basename "$deb") installs, works and removes cleanly (${#added[@]} paths added and removed)"
