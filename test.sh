#!/usr/bin/env bash
# Installs what is missing, builds everything (benchmarks included) and runs the
# whole test suite. With --sanitize, the same suite built with AddressSanitizer,
# LeakSanitizer and UndefinedBehaviorSanitizer, in a folder of its own
# (build-sanitize, or SANITIZE_BUILD_DIR).
# Any further arguments go to ctest (e.g. -R RangeWindow).
cd "$(dirname "$0")"
source scripts/common.sh

sanitize=0
if [ "${1:-}" = "--sanitize" ]; then
  sanitize=1
  shift
fi

ensure_packages "${BASE_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
options=(-DTONESTACK_GUI=ON -DTONESTACK_TESTS=ON -DTONESTACK_BENCH=ON)
if [ $sanitize -eq 1 ]; then
  BUILD_DIR=${SANITIZE_BUILD_DIR:-build-sanitize}
  flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
  # -O1 rather than -O2: a shorter build on two cores, and stacks that stay
  # close to the source.
  options+=("-DCMAKE_CXX_FLAGS=$flags" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g -DNDEBUG"
    "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined")
  # Exported before the build too: test discovery runs the test programs.
  # Every report ends the program with a failure status; leaks are checked at
  # exit. Only leaks of system libraries are suppressed, each one explained in
  # the file.
  export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:print_stacktrace=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
  export LSAN_OPTIONS="suppressions=$(pwd)/tests/sanitizer/lsan.supp:print_suppressions=0"
fi
build_all "${options[@]}"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
ctest --test-dir "$BUILD_DIR" --output-on-failure --timeout 300 -j "$(nproc)" "$@"
