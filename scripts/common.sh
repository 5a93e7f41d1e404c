# Shared by run.sh and test.sh: install what is missing, configure and build.
set -euo pipefail

# What the program and tonestack-cli need, and nothing more: run.sh stops here.
BASE_PACKAGES=(g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-svg-dev qt6-translations-l10n qt6-tools-dev qt6-l10n-tools libgl-dev fonts-dejavu-core
  libemf2svg-dev libwmf-dev libeigen3-dev libsndfile1-dev)
# What only the tests and benchmarks need: ngspice is the tests' second oracle,
# and gnucap, with its plugins (only recommended, so named), a second simulator
# that must read the exported deck too.
# poppler-utils renders the printed PDF pages that the tests measure; Xvfb,
# openbox and the X tools show where a window manager puts the windows.
# help2man writes the manual pages; the validators, dpkg-dev (cpack's
# dpkg-shlibdeps, with file) and lintian check the installed files and the
# Debian package.
TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev ngspice gnucap gnucap-default-plugins0 poppler-utils
  xvfb openbox xdotool x11-utils
  help2man desktop-file-utils appstream dpkg-dev file lintian)
# What package.sh adds to BASE_PACKAGES to make the Debian package: the
# manual pages, cpack's dependency reckoning, and the checks it runs.
PACKAGE_PACKAGES=(help2man dpkg-dev file lintian desktop-file-utils appstream)

# ensure_packages PACKAGE...: installs those not yet installed. Without root and
# without sudo there is nothing to install them with: one line says what to do.
ensure_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "Missing Debian packages: ${missing[*]}. Install them as root: apt-get install ${missing[*]}" >&2
      exit 1
    fi
    sudo="sudo"
  fi
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

BUILD_DIR=${BUILD_DIR:-build}

# build_all [CMAKE_ARGUMENT...]: configures BUILD_DIR and builds every target.
# The callers pass every option they care about each time, so run.sh and
# test.sh can take turns in the same folder without one inheriting the
# other's cached choices.
build_all() {
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$BUILD_DIR" --parallel "$(nproc)"
}
