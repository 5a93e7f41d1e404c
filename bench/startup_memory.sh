#!/usr/bin/env bash
# Start-up to the range window, and the memory held with the windows open,
# under offscreen Qt.
#
#   bench/startup_memory.sh [build-dir] [runs]
#
# bench_startup starts as main.cpp does and stops once the range window has
# painted, printing the time since the launch stamp taken here; with
# "windows" it also confirms the range and opens the schematic and the phase
# plot, printing the resident memory. The program itself is started too, and
# its resident memory read once its range window is up, to show that
# bench_startup holds what the program holds. The page cache is as the
# previous runs left it: a first start after a reboot reads more from disk.
set -euo pipefail

build=${1:-build-speed}
runs=${2:-9}
here=$(cd "$(dirname "$0")" && pwd)
startup="$here/../$build/bench/bench_startup"
program="$here/../$build/app/tonestack"
[ -x "$startup" ] && [ -x "$program" ] || { echo "build the bench_startup and tonestack targets in $build" >&2; exit 1; }
export QT_QPA_PLATFORM=offscreen

times=()
for _ in $(seq "$runs"); do
    out=$(TONESTACK_LAUNCH_NS=$(date +%s%N) "$startup" 2> /dev/null)
    times+=("$(sed -n 's/^range window painted \([0-9.]*\) ms.*/\1/p' <<< "$out")")
done
echo "launch to the range window painted (ms), $runs runs: ${times[*]}"
python3 -c "import statistics, sys; v = [float(x) for x in sys.argv[1:]]; print(f'median {statistics.median(v):.1f} ms, slowest {max(v):.1f} ms (goal: under 300 ms)')" "${times[@]}"

report=$(mktemp)
trap 'rm -f "$report"' EXIT
/usr/bin/time -v -o "$report" "$startup" windows 2> /dev/null | sed 's/^/bench_startup windows: /'
grep -E "Maximum resident set size|Elapsed \(wall clock\)" "$report" | sed 's/^[[:space:]]*/\/usr\/bin\/time -v: /'

# The program, left at its range window for a second.
"$program" 2> /dev/null & pid=$!
sleep 1
echo "tonestack at its range window: $(grep VmRSS /proc/$pid/status)"
kill "$pid"
wait "$pid" 2> /dev/null || true
