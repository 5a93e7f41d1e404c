#!/bin/bash
# Builds the libFuzzer targets of fuzz/ with clang-14 (AddressSanitizer and
# UndefinedBehaviorSanitizer) into build-fuzz/ and runs each for SECONDS on
# its seed corpus. A crash, a sanitizer report, a failed check or an input
# taking over 10 s stops that target, leaves the input in build-fuzz/artifacts/
# and makes the exit status 1.
#
#   ./fuzz.sh [SECONDS]      default 60 per target
set -u
cd "$(dirname "$0")"

seconds=${1:-60}
case $seconds in
'' | *[!0-9]*) echo "fuzz.sh: SECONDS must be a whole number, not '$seconds'" >&2; exit 2 ;;
esac
if [ "${#seconds}" -gt 7 ] || [ "$seconds" -lt 1 ]; then
    echo "fuzz.sh: SECONDS must be from 1 to 9999999" >&2
    exit 2
fi

# What the build needs, as Debian packages: the command each one provides, or
# for the runtime the fuzzer library it installs.
fuzzer_lib() { compgen -G '/usr/lib/llvm-14/lib/clang/14*/lib/linux/libclang_rt.fuzzer-x86_64.a' >/dev/null; }
missing=()
command -v clang++-14 >/dev/null || missing+=(clang-14)
fuzzer_lib || missing+=(libclang-rt-14-dev)
command -v cmake >/dev/null || missing+=(cmake)
command -v ninja >/dev/null || missing+=(ninja-build)
# The picture targets: Qt with its SVG module, and the two metafile libraries.
command -v pkg-config >/dev/null || missing+=(pkg-config)
pkg-config --exists Qt6Svg 2>/dev/null || missing+=(qt6-svg-dev)
pkg-config --exists libwmf 2>/dev/null || missing+=(libwmf-dev)
[ -f /usr/include/emf2svg.h ] || missing+=(libemf2svg-dev)
if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" -eq 0 ]; then
        sudo=()
    elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
        sudo=(sudo)
    else
        echo "fuzz.sh: missing ${missing[*]}; install them as root: apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
    echo "fuzz.sh: installing ${missing[*]}"
    "${sudo[@]}" apt-get update -qq && "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null || {
        echo "fuzz.sh: could not install ${missing[*]}" >&2
        exit 1
    }
fi

cmake -S fuzz -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null &&
    cmake --build build-fuzz || exit 1

status=0
# The picture targets run on Qt, whose font database leaves fontconfig's
# memory allocated at exit: fuzz/lsan.supp names it.
export LSAN_OPTIONS="suppressions=$(pwd)/fuzz/lsan.supp:print_suppressions=0"
for target in number_text cli picture_raster picture_svg picture_emf picture_wmf description; do
    # New inputs go to build-fuzz/; the committed seeds stay as they are.
    mkdir -p "build-fuzz/corpus/$target" build-fuzz/artifacts
    echo "== fuzz_$target, $seconds s"
    UBSAN_OPTIONS=print_stacktrace=1 \
        "build-fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="build-fuzz/artifacts/$target-" "build-fuzz/corpus/$target" "fuzz/corpus/$target" \
        2>"build-fuzz/fuzz_$target.log"
    rc=$?
    grep -E '^#[0-9]+[[:space:]]+DONE|^stat::number_of_executed_units|^stat::peak_rss' "build-fuzz/fuzz_$target.log"
    if [ $rc -ne 0 ]; then
        echo "fuzz_$target: finding (exit $rc), see build-fuzz/fuzz_$target.log and build-fuzz/artifacts/" >&2
        tail -n 30 "build-fuzz/fuzz_$target.log" >&2
        status=1
    fi
done
exit $status
