#!/usr/bin/env bash
# installed_files.sh BUILD_DIR SOURCE_DIR: installs the build under /usr in a
# scratch DESTDIR of the build tree and checks what a desktop reads there: the
# menu entry and the AppStream metadata pass their validators, and what they
# name (program, icon, entry, screenshot) is there; every program has its
# manual page, the schematic pictures and the picture reader are in place.
set -uo pipefail
build=$1
source=$2
for tool in desktop-file-validate appstreamcli; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is missing (desktop-file-utils, appstream: ./test.sh installs them)"
    exit 77
  fi
done

root="$build/tests/package/installed"
rm -rf "$root"
if ! DESTDIR="$root" cmake --install "$build" --prefix /usr >"$build/tests/package/install.log" 2>&1; then
  cat "$build/tests/package/install.log"
  echo "FAIL: cmake --install"
  exit 1
fi

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

id=org.tonestack.Tonestack
desktop="$root/usr/share/applications/$id.desktop"
metainfo="$root/usr/share/metainfo/$id.metainfo.xml"
[ -f "$desktop" ] || fail "no menu entry at ${desktop#"$root"}"
[ -f "$metainfo" ] || fail "no AppStream metadata at ${metainfo#"$root"}"
if [ -f "$desktop" ]; then
  # Its hints count too: one is that a second main category lists the entry twice.
  said=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate"
  [ -z "$said" ] || fail "desktop-file-validate: $said"
  exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
  [ -x "$root/usr/bin/$exec_name" ] || fail "Exec=$exec_name is not an installed program"
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  [ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "Icon=$icon has no icon in hicolor"
  grep -q '^Name=..*' "$desktop" && grep -q '^Comment=..*' "$desktop" || fail "the entry has no name or comment"
  grep -qx 'Categories=Science;Electronics;' "$desktop" || fail "categories: $(grep Categories "$desktop")"
fi
if [ -f "$metainfo" ]; then
  appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "the metadata does not launch $id.desktop"
  shots=$(sed -n 's:.*<image>.*/\([^/<]*\)</image>.*:\1:p' "$metainfo")
  [ -n "$shots" ] || fail "the metadata has no screenshot"
  for shot in $shots; do
    [ -f "$source/docs/$shot" ] || fail "screenshot $shot is not in docs/"
  done
fi

for program in "$root"/usr/bin/*; do
  name=$(basename "$program")
  [ -f "$root/usr/share/man/man1/$name.1.gz" ] || fail "$name has no manual page"
done
for picture in Morvalis_soff.bmp Morvalis_son.bmp; do
  [ -f "$root/usr/share/tonestack/images/$picture" ] || fail "$picture is not in share/tonestack/images"
done
[ -x "$root/usr/libexec/tonestack/tonestack-picture-reader" ] || fail "no picture reader in libexec/tonestack"
[ -f "$root/usr/share/doc/tonestack/copyright" ] || fail "no copyright file"

[ $failures -eq 0 ] || exit 1
echo "installed tree under $root: all checks passed"
