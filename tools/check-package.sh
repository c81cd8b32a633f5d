#!/usr/bin/env bash
# Checks the two packages tools/package.sh built: their control fields and
# contents, that veltrix-cli needs no Qt (its Depends and its binary's NEEDED
# entries), and lintian's verdict (any error fails). Then, as root, installs
# them with dpkg, tries the installed programs, manual pages, desktop entry
# and AppStream metadata, and removes them again, checking that nothing they
# added is left. A veltrix package already installed here is left alone and
# the install part is skipped.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${VELTRIX_BUILD_DIR:-build}"

fail() {
  echo "check-package: $*" >&2
  exit 1
}

shopt -s nullglob
cli_debs=("$build_dir"/package/veltrix-cli_*.deb)
gui_debs=("$build_dir"/package/veltrix_*.deb)
((${#cli_debs[@]} == 1 && ${#gui_debs[@]} == 1)) ||
  fail "expected one veltrix-cli and one veltrix package in $build_dir/package/ (run tools/package.sh)"
cli_deb="${cli_debs[0]}"
gui_deb="${gui_debs[0]}"
desktop_files=(packaging/*.desktop)
id="$(basename "${desktop_files[0]}" .desktop)"

# ---- Control fields -----------------------------------------------------------
version="$(dpkg-deb -f "$gui_deb" Version)"
upstream="${version%-*}"  # the programs' own version, without the Debian revision
[[ "$(dpkg-deb -f "$cli_deb" Version)" == "$version" ]] || fail "the two packages' versions differ"
for deb in "$cli_deb" "$gui_deb"; do
  for field in Version Maintainer Section Description Depends; do
    [[ -n "$(dpkg-deb -f "$deb" "$field")" ]] || fail "$(basename "$deb"): $field is empty"
  done
done

cli_depends="$(dpkg-deb -f "$cli_deb" Depends)"
# libc6 only comes from dpkg-shlibdeps.
[[ "$cli_depends" == *libc6* ]] || fail "veltrix-cli's Depends was not computed: $cli_depends"
if grep -qi 'qt' <<<"$cli_depends"; then fail "veltrix-cli depends on Qt: $cli_depends"; fi
[[ "$(dpkg-deb -f "$cli_deb" Recommends)" == *bash-completion* ]] || fail "veltrix-cli does not recommend bash-completion"
echo "veltrix-cli Depends: $cli_depends"

gui_depends="$(dpkg-deb -f "$gui_deb" Depends)"
[[ "$gui_depends" == *libqt6widgets6* ]] || fail "veltrix's Depends was not computed: $gui_depends"
[[ "$gui_depends" == *qt6-image-formats-plugins* && "$gui_depends" == *xdg-utils* ]] ||
  fail "veltrix's Depends lacks the run-time plugins: $gui_depends"
[[ "$gui_depends" == *"veltrix-cli (= $version)"* ]] || fail "veltrix does not depend on veltrix-cli $version: $gui_depends"
echo "veltrix Depends: $gui_depends"

# ---- Contents -----------------------------------------------------------------
contents() { dpkg-deb -c "$1" | awk '{print $6}' | sed 's|^\.||; s|/$||' | grep -v '^$'; }
mapfile -t cli_paths < <(contents "$cli_deb")
mapfile -t gui_paths < <(contents "$gui_deb")
expect() {  # expect DEB_LABEL PATH...; the paths are checked against the named list
  local label="$1"
  shift
  local -n listed="$label"
  for file in "$@"; do
    # A here-string, not a pipe: grep -q stops at the first match, and the
    # writer's SIGPIPE would fail the pipe under pipefail.
    grep -qxF "$file" <<<"$(printf '%s\n' "${listed[@]}")" || fail "the package's contents ($label) lack $file"
  done
}
expect cli_paths /usr/bin/veltrix-cli /usr/share/man/man1/veltrix-cli.1.gz \
  /usr/share/bash-completion/completions/veltrix-cli /usr/share/zsh/vendor-completions/_veltrix-cli \
  /usr/share/fish/vendor_completions.d/veltrix-cli.fish \
  /usr/share/doc/veltrix-cli/copyright /usr/share/doc/veltrix-cli/changelog.Debian.gz
expect gui_paths /usr/bin/veltrix "/usr/share/applications/$id.desktop" \
  "/usr/share/icons/hicolor/scalable/apps/$id.svg" "/usr/share/metainfo/$id.metainfo.xml" \
  /usr/share/man/man1/veltrix.1.gz /usr/share/doc/veltrix/guide.html \
  /usr/share/doc/veltrix/copyright /usr/share/doc/veltrix/changelog.Debian.gz
if grep -qx '/usr/bin/veltrix' <<<"$(printf '%s\n' "${cli_paths[@]}")"; then fail "veltrix-cli holds the window"; fi

# ---- No Qt in veltrix-cli ---------------------------------------------------------
unpacked="$(mktemp -d)"
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$cli_deb" "$unpacked"
needed="$(objdump -p "$unpacked/usr/bin/veltrix-cli" | awk '$1 == "NEEDED" {print $2}')"
[[ -n "$needed" ]] || fail "objdump found no NEEDED entries in veltrix-cli"
if grep -qi 'qt' <<<"$needed"; then fail "veltrix-cli links Qt: $needed"; fi
echo "veltrix-cli NEEDED: $(echo $needed)"
zcat "$unpacked/usr/share/doc/veltrix-cli/changelog.Debian.gz" | head -1 | grep -qF "($version)" ||
  fail "the changelog does not name version $version"

# ---- lintian ------------------------------------------------------------------
command -v lintian >/dev/null || fail "lintian is missing (tools/install-deps.sh installs it)"
# Errors and hardening warnings fail the check; every other tag is shown.
lintian_out="$(lintian --tag-display-limit 0 "$cli_deb" "$gui_deb" 2>&1 || true)"
[[ -z "$lintian_out" ]] || echo "$lintian_out"
if grep -q '^E: ' <<<"$lintian_out"; then fail "lintian reports errors"; fi
if grep -q 'hardening-' <<<"$lintian_out"; then fail "lintian reports missing hardening"; fi
echo "lintian: no errors and no hardening warnings"

if [[ "$(id -u)" != 0 ]]; then
  echo "check-package: not root; install check skipped"
  exit 0
fi
for package in veltrix veltrix-cli; do
  if dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null | grep -q '^.i'; then
    echo "check-package: $package is installed on this machine; install check skipped to leave it as it is"
    exit 0
  fi
done

# ---- Install, try, remove -------------------------------------------------------
added=()
for path in "${cli_paths[@]}" "${gui_paths[@]}"; do
  [[ -e "$path" || -L "$path" ]] || added+=("$path")
done
remove() {
  dpkg -r veltrix >/dev/null 2>&1 || true
  dpkg -r veltrix-cli >/dev/null 2>&1 || true
  rm -rf "$unpacked"
}
trap remove EXIT
# Minimal images may keep manual pages and documents out; ours go in.
include=(--path-include='/usr/share/man/man1/veltrix*' --path-include='/usr/share/doc/veltrix*')

# veltrix-cli alone installs without the window.
dpkg -i "${include[@]}" "$cli_deb"
[[ "$(veltrix-cli --version)" == "veltrix-cli $upstream" ]] || fail "veltrix-cli --version: $(veltrix-cli --version)"
[[ "$(man -w veltrix-cli)" == "/usr/share/man/man1/veltrix-cli.1.gz" ]] || fail "man -w veltrix-cli: $(man -w veltrix-cli 2>&1)"

dpkg -i "${include[@]}" "$gui_deb"
shown="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM veltrix --version)"
[[ "$shown" == "veltrix $upstream" ]] || fail "veltrix --version without a display: $shown"
[[ "$(man -w veltrix)" == "/usr/share/man/man1/veltrix.1.gz" ]] || fail "man -w veltrix: $(man -w veltrix 2>&1)"
desktop-file-validate "/usr/share/applications/$id.desktop"
appstreamcli validate --no-net "/usr/share/metainfo/$id.metainfo.xml"
grep -q "<release version=\"$upstream\"" "/usr/share/metainfo/$id.metainfo.xml" ||
  fail "the AppStream metadata has no release $upstream"

dpkg -r veltrix
dpkg -r veltrix-cli
trap 'rm -rf "$unpacked"' EXIT
for package in veltrix veltrix-cli; do
  status="$(dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null || true)"
  [[ -z "$status" || "$status" == un* ]] || fail "after dpkg -r $package its status is '$status'"
done
for path in "${added[@]}"; do
  [[ ! -e "$path" && ! -L "$path" ]] || fail "dpkg -r left $path behind"
done
echo "check-package: $(basename "$cli_deb") and $(basename "$gui_deb") install, work and remove cleanly" \
  "(${#added[@]} paths added and removed)"
