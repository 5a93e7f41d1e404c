#!/usr/bin/env bash
# debian_package.sh plain|sanitized BUILD_DIR SOURCE_DIR BUILT_CLI VERSION:
# makes the Debian package from the build tree as it stands (cpack, no second
# build), checks its fields, unpacks it into a scratch root outside the build
# tree and runs the unpacked tonestack-cli there: its response and its plot,
# pictures included, must be those of the build's own program. lintian then
# must report no error; its warnings are listed.
set -uo pipefail
kind=$1
build=$2
source=$3
built_cli=$4
version=$5
if [ "$kind" = sanitized ]; then
  echo "SKIP: a sanitizer build's programs are not what a package ships; the plain build (./test.sh) checks the package"
  exit 77
fi
for tool in cpack dpkg-deb dpkg-shlibdeps lintian; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is missing (cmake, dpkg-dev, lintian: ./test.sh installs them)"
    exit 77
  fi
done

work="$build/tests/package/deb"
rm -rf "$work"
mkdir -p "$work"
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack"
  exit 1
fi
debs=("$work"/tonestack_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  cat "$work/cpack.log"
  echo "FAIL: cpack made no single tonestack_*.deb: ${debs[*]}"
  exit 1
fi
deb=${debs[0]}
echo "package: $deb"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tonestack ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), the project is $version"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Section)" ] || fail "no Section"
# The libraries come from dpkg-shlibdeps: Qt's widgets and the metafile
# players among them, with versions.
depends=$(field Depends)
echo "Depends: $depends"
for library in libqt6widgets6 libqt6svg6 libc6 libemf2svg1 libwmflite; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library"
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root="$scratch/root"
dpkg -x "$deb" "$root" || fail "dpkg -x"
cli="$root/usr/bin/tonestack-cli"
[ -x "$cli" ] || { fail "no usr/bin/tonestack-cli in the package"; exit 1; }

# Run from a folder of their own, as a user would, with nothing of the
# source tree around them.
mkdir -p "$scratch/user"
cd "$scratch/user" || exit 1
args=(--freq 10,100,1000,10000 --bass 4.5 --switch closed --format csv)
"$cli" response "${args[@]}" >unpacked.csv 2>unpacked.err || fail "unpacked response: $(cat unpacked.err)"
"$built_cli" response "${args[@]}" >built.csv || fail "built response"
cmp -s unpacked.csv built.csv || fail "the unpacked response differs from the build's"
[ "$(wc -l <unpacked.csv)" -eq 5 ] || fail "response: $(cat unpacked.csv)"

# Both pictures go through the picture reader, which the unpacked program
# must find in its own tree: the build's reader serves only the build's
# programs.
plot=(--equation-picture "$source/docs/equation.svg"
      --schematic-picture "$root/usr/share/tonestack/images/Morvalis_son.bmp"
      --title-block "Paquet" --bass 4.5)
"$cli" plot --out unpacked "${plot[@]}" >/dev/null 2>unpacked.err || fail "unpacked plot: $(cat unpacked.err)"
"$built_cli" plot --out built "${plot[@]}" >/dev/null || fail "built plot"
for picture in magnitude.png phase.png; do
  [ -s "unpacked/$picture" ] || fail "unpacked plot wrote no $picture"
  cmp -s "unpacked/$picture" "built/$picture" || fail "the unpacked $picture differs from the build's"
done
"$cli" plot --out plain --bass 4.5 >/dev/null || fail "unpacked plot without pictures"
cmp -s plain/magnitude.png unpacked/magnitude.png && fail "the pictures left the magnitude plot as it was"
# And it was that reader: without it the unpacked program finds none, rather
# than the build's.
reader="$root/usr/libexec/tonestack/tonestack-picture-reader"
[ -x "$root/usr/libexec/tonestack/tonestack-draw" ] || fail "no usr/libexec/tonestack/tonestack-draw in the package"
mv "$reader" "$root/usr/libexec/reader-elsewhere"
"$cli" plot --out without "${plot[@]}" >/dev/null 2>without.err && fail "a plot with pictures was drawn without the package's reader"
grep -q introuvable without.err || fail "without the package's reader: $(cat without.err)"
mv "$root/usr/libexec/reader-elsewhere" "$reader"

# lintian: no error. It is slow to start; one run, every tag shown.
lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1
status=$?
grep -E '^[WIP]: ' "$work/lintian.log" | sed 's/^/lintian /'
if grep -q '^E: ' "$work/lintian.log" || [ $status -ge 2 ]; then
  cat "$work/lintian.log"
  fail "lintian reports errors (status $status)"
fi

[ $failures -eq 0 ] || exit 1
echo "package checked: $deb"
