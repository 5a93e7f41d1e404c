#!/usr/bin/env bash
# Installs what is missing, builds the program and tonestack-cli (no tests, no
# benchmarks), and starts the program. Without a display it draws the two plots
# of the default circuit into out/plots instead.
cd "$(dirname "$0")"
source scripts/common.sh
ensure_packages "${BASE_PACKAGES[@]}"
build_all -DTONESTACK_GUI=ON -DTONESTACK_TESTS=OFF -DTONESTACK_BENCH=OFF
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$BUILD_DIR/app/tonestack" "$@"
fi
echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): drawing the plots to files."
"$BUILD_DIR/cli/tonestack-cli" plot --out out/plots "$@" >/dev/null
echo "Magnitude plot: $(pwd)/out/plots/magnitude.png"
echo "Phase plot:     $(pwd)/out/plots/phase.png"
