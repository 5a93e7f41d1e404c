#!/usr/bin/env bash
# Installs what is missing, builds everything (benchmarks included) and runs the
# whole test suite. Any arguments go to ctest (e.g. -R RangeWindow).
cd "$(dirname "$0")"
source scripts/common.sh
ensure_packages "${BASE_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
build_all -DTONESTACK_GUI=ON -DTONESTACK_TESTS=ON -DTONESTACK_BENCH=ON
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
ctest --test-dir "$BUILD_DIR" --output-on-failure --timeout 300 -j "$(nproc)" "$@"
