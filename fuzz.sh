#!/bin/bash
# Builds the libFuzzer targets of fuzz/ with clang-14 (AddressSanitizer and
# UndefinedBehaviorSanitizer) into build-fuzz/ and runs each for SECONDS on
# its seed corpus. A crash, a sanitizer report, a failed check, an input
# taking more processor time or memory than the picture reader's own limits stops
# that target, leaves the input in build-fuzz/artifacts/ and makes the exit
# status 1.
#
# The metafile libraries are built from Debian's sources with the same
# instrumentation, so that what they do wrong on a file is seen where it
# happens: their source packages are fetched once, checked against the
# checksums of their .dsc (whose own checksum is pinned here) and kept in
# build-fuzz/sources/, so a later run needs no network. A library whose
# source cannot be had is taken from the system, uninstrumented, with a
# warning.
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
command -v make >/dev/null || missing+=(make)
# Fetching and unpacking the libraries' sources.
command -v curl >/dev/null || missing+=(curl)
command -v dpkg-source >/dev/null || missing+=(dpkg-dev)
command -v sha256sum >/dev/null || missing+=(coreutils)
# The picture targets: Qt with its SVG module, zlib, the two metafile
# libraries, and what libemf2svg is built on.
command -v pkg-config >/dev/null || missing+=(pkg-config)
pkg-config --exists Qt6Svg 2>/dev/null || missing+=(qt6-svg-dev)
pkg-config --exists zlib 2>/dev/null || missing+=(zlib1g-dev)
pkg-config --exists libwmf 2>/dev/null || missing+=(libwmf-dev)
[ -f /usr/include/emf2svg.h ] || missing+=(libemf2svg-dev)
pkg-config --exists libpng 2>/dev/null || missing+=(libpng-dev)
pkg-config --exists freetype2 2>/dev/null || missing+=(libfreetype-dev)
pkg-config --exists fontconfig 2>/dev/null || missing+=(libfontconfig-dev)
# The sound file target.
pkg-config --exists sndfile 2>/dev/null || missing+=(libsndfile1-dev)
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

# ---- the metafile libraries from source ------------------------------------

pool=http://deb.debian.org/debian/pool/main
sources=build-fuzz/sources
mkdir -p "$sources"

# fetch_source NAME VERSION POOL_DIR DSC_SHA256: the unpacked source's
# directory on stdout, or nothing (and the reason on stderr) when it cannot
# be had. Every file is checked against its checksum before use.
fetch_source() {
    local name=$1 version=$2 dir=$3 pinned=$4
    local dsc="${name}_${version}.dsc"
    local unpacked="$sources/$name-${version%-*}"
    if [ -f "$unpacked/.fuzz-verified" ]; then
        echo "$unpacked"
        return 0
    fi
    rm -rf "$unpacked"
    get() { # a file of the pool into $sources, unless there and correct
        local file=$1 sum=$2
        if [ -f "$sources/$file" ] && echo "$sum  $sources/$file" | sha256sum -c --status; then return 0; fi
        curl -fsS --retry 2 --connect-timeout 20 -o "$sources/$file.download" "$pool/$dir/$file" || {
            rm -f "$sources/$file.download"
            echo "fuzz.sh: cannot download $pool/$dir/$file" >&2
            return 1
        }
        if ! echo "$sum  $sources/$file.download" | sha256sum -c --status; then
            rm -f "$sources/$file.download"
            echo "fuzz.sh: $file does not match its checksum" >&2
            return 1
        fi
        mv "$sources/$file.download" "$sources/$file"
    }
    get "$dsc" "$pinned" || return 1
    # The .dsc lists its tarballs with their SHA-256 sums.
    local listed=0 sum size file
    while read -r sum size file; do
        get "$file" "$sum" || return 1
        listed=$((listed + 1))
    done < <(sed -n '/^Checksums-Sha256:/,/^[^ ]/{/^ /p}' "$sources/$dsc")
    if [ "$listed" -eq 0 ]; then
        echo "fuzz.sh: $dsc lists no files" >&2
        return 1
    fi
    dpkg-source --no-copy -x "$sources/$dsc" "$unpacked" >"$sources/$name.unpack.log" 2>&1 || {
        echo "fuzz.sh: dpkg-source could not unpack $dsc (see $sources/$name.unpack.log)" >&2
        rm -rf "$unpacked"
        return 1
    }
    touch "$unpacked/.fuzz-verified"
    echo "$unpacked"
}

warn_system() {
    echo "fuzz.sh: WARNING: $1 is not built from source: the fuzz targets use the system's" \
        "uninstrumented library, whose faults show only as crashes, hangs or allocations." >&2
}

# libemf2svg is packaged without its copy of libUEMF: Debian builds it on the
# libuemf source package, which is built here too.
emf2svg_source=$(fetch_source libemf2svg 1.1.0+ds-3 libe/libemf2svg \
    f8453883b9402dfb00a1f44f78ed4c441de417711f9e89d5592383505518242c)
uemf_source=$(fetch_source libuemf 0.2.8+ds-3 libu/libuemf \
    50ba4ce61bbb7faca82f1ad4c1318f8f496824b8bab0f60e5adeb9afd8a2b6b3)
if [ -z "$emf2svg_source" ] || [ -z "$uemf_source" ]; then
    warn_system "libemf2svg with libUEMF"
    emf2svg_source= uemf_source=
fi

# libwmf's player alone (its "lite" library), built static by its own
# configure script with clang and the fuzzers' instrumentation.
wmflite_static=
wmf_source=$(fetch_source libwmf 0.2.12-5.1 libw/libwmf \
    00d1c77e1a97ac04a962fd167b88e905b7b1ae590a0b3b6634c8fce24f4a52a1)
if [ -n "$wmf_source" ]; then
    wmf_build=build-fuzz/libwmf-lite
    instrumented="-g -O1 -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
    if [ -f "$wmf_build/src/.libs/libwmflite.a" ] || {
        rm -rf "$wmf_build" && cp -a "$wmf_source" "$wmf_build" &&
            (cd "$wmf_build" && CC=clang-14 CFLAGS="$instrumented -w" ./configure --disable-heavy \
                --disable-shared --enable-static >configure.log 2>&1 &&
                make -C src -j2 libwmflite.la >make.log 2>&1)
    }; then
        wmflite_static=$(pwd)/$wmf_build/src/.libs/libwmflite.a
    else
        echo "fuzz.sh: libwmf's source did not build (see $wmf_build/configure.log, $wmf_build/make.log)" >&2
    fi
fi
[ -n "$wmflite_static" ] || warn_system "libwmf"

cmake -S fuzz -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DEMF2SVG_SOURCE="${emf2svg_source:+$(pwd)/$emf2svg_source}" \
    -DUEMF_SOURCE="${uemf_source:+$(pwd)/$uemf_source}" \
    -DWMFLITE_STATIC="$wmflite_static" >build-fuzz/configure.log 2>&1 || {
    tail -n 30 build-fuzz/configure.log >&2
    exit 1
}
cmake --build build-fuzz -- -j2 || exit 1

# ---- the runs ----------------------------------------------------------------

# The picture targets run under the limits the reader runs under (in
# Pictures.h): an input over its memory, or over its processor time (checked
# by the target itself), is a finding; libFuzzer's timeout, on the wall clock,
# is the reader's wall-clock limit.
limit() { sed -n "s/.*inline constexpr int $1 = \([0-9]*\);.*/\1/p" pictures/Pictures.h; }
wall_ms=$(limit WallLimitMs)
memory_mib=$(limit MemoryLimitMiB)
if [ -z "$wall_ms" ] || [ -z "$memory_mib" ]; then
    echo "fuzz.sh: cannot read WallLimitMs and MemoryLimitMiB from pictures/Pictures.h" >&2
    exit 1
fi
picture_limits=(-timeout=$(((wall_ms + 999) / 1000)) -rss_limit_mb="$memory_mib" -malloc_limit_mb="$memory_mib")

# The picture fixtures of the tests seed their target, under a name of their
# own so that they are replaced as the fixtures change; the raster target's
# first byte picks the kind.
for target in picture_raster picture_svg picture_emf picture_wmf; do
    mkdir -p "build-fuzz/corpus/$target"
    rm -f "build-fuzz/corpus/$target"/fixture-*
done
for fixture in tests/fixtures/pictures/*; do
    [ -f "$fixture" ] || continue
    name=$(basename "$fixture")
    extension=$(echo "${name##*.}" | tr '[:upper:]' '[:lower:]')
    case $extension in
    bmp) kind='\x00' ;;
    ico) kind='\x01' ;;
    png) kind='\x02' ;;
    jpg | jpeg) kind='\x03' ;;
    gif) kind='\x04' ;;
    svg | emf | wmf)
        cp "$fixture" "build-fuzz/corpus/picture_$extension/fixture-$name"
        continue
        ;;
    *) continue ;;
    esac
    { printf "$kind"; cat "$fixture"; } >"build-fuzz/corpus/picture_raster/fixture-$name"
done

# The real metafiles the libraries' own sources test themselves on seed the
# metafile targets too, when those sources are here (the small ones: a
# large seed slows every run).
for source in "$emf2svg_source" "$uemf_source" "${wmf_source:-}"; do
    [ -n "$source" ] || continue
    while IFS= read -r -d '' file; do
        extension=$(echo "${file##*.}" | tr '[:upper:]' '[:lower:]')
        cp "$file" "build-fuzz/corpus/picture_$extension/fixture-$(basename "$source")-$(basename "$file")"
    done < <(find "$source" -type f \( -iname '*.emf' -o -iname '*.wmf' \) -size -256k -print0)
done

status=0
# The picture targets run on Qt, whose font database leaves fontconfig's
# memory allocated at exit: fuzz/lsan.supp names it.
export LSAN_OPTIONS="suppressions=$(pwd)/fuzz/lsan.supp:print_suppressions=0"
for target in number_text cli circuit_file netlist_reader measured sound_file \
    picture_raster picture_svg picture_emf picture_wmf description; do
    # New inputs go to build-fuzz/; the committed seeds stay as they are.
    mkdir -p "build-fuzz/corpus/$target" build-fuzz/artifacts
    limits=(-timeout=10)
    case $target in picture_*) limits=("${picture_limits[@]}") ;; esac
    echo "== fuzz_$target, $seconds s ${limits[*]}"
    UBSAN_OPTIONS=print_stacktrace=1 \
        "build-fuzz/fuzz_$target" -max_total_time="$seconds" "${limits[@]}" -print_final_stats=1 \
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
