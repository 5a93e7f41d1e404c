#!/usr/bin/env bash
# Installs what is missing, builds the program for release (no tests, no
# benchmarks) in build-package (or PACKAGE_BUILD_DIR), makes the Debian
# package with cpack and prints its path. Install it with
#   sudo apt-get install ./build-package/tonestack_*.deb
cd "$(dirname "$0")"
source scripts/common.sh
ensure_packages "${BASE_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"
BUILD_DIR=${PACKAGE_BUILD_DIR:-build-package}
# Debian's hardening flags, as its own packages are built with.
cflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DTONESTACK_GUI=ON -DTONESTACK_TESTS=OFF -DTONESTACK_BENCH=OFF \
  "-DCMAKE_CXX_FLAGS=$cflags" "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
rm -f "$BUILD_DIR"/tonestack_*.deb
if ! (cd "$BUILD_DIR" && cpack -G DEB) >"$BUILD_DIR/cpack.log" 2>&1; then
  cat "$BUILD_DIR/cpack.log" >&2
  echo "cpack failed (log above, kept in $BUILD_DIR/cpack.log)" >&2
  exit 1
fi
debs=("$BUILD_DIR"/tonestack_*.deb)
echo "Package: $(realpath "${debs[0]}")"
