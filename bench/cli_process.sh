#!/usr/bin/env bash
# A whole `tonestack-cli response --columns 1440 --format csv` process against
# a C++ program that only prints a line (bench_print_line), run in turns so
# that both see the same machine; the median of each and their ratio.
#
#   bench/cli_process.sh [build-dir] [runs] [tonestack-cli]
#
# The third argument times another tonestack-cli (an older build's, say)
# against this build's bench_print_line.
#
# Each run is timed from before its fork to after its exit, output to
# /dev/null; the shell's own cost of starting a process is in both. The same
# command run by tonestack-draw (the same main, linked with the toolkit for
# plot and print) shows what the tool cost when one program did everything.
set -euo pipefail

build=${1:-build}
runs=${2:-15}
here=$(cd "$(dirname "$0")" && pwd)
cli=${3:-"$here/../$build/cli/tonestack-cli"}
floor="$here/../$build/bench/bench_print_line"
draw="$here/../$build/cli/tonestack-draw"
[ -x "$cli" ] && [ -x "$floor" ] || { echo "build the tonestack-cli and bench_print_line targets in $build" >&2; exit 1; }

cli_times=() floor_times=() draw_times=()
"$cli" response --columns 1440 --format csv > /dev/null # the page cache warmed for both
"$floor" > /dev/null
for _ in $(seq "$runs"); do
    # Microseconds from bash's own clock: no process of its own to read it.
    t0=${EPOCHREALTIME/./}; "$floor" > /dev/null; t1=${EPOCHREALTIME/./}
    floor_times+=($((t1 - t0)))
    t0=${EPOCHREALTIME/./}; "$cli" response --columns 1440 --format csv > /dev/null; t1=${EPOCHREALTIME/./}
    cli_times+=($((t1 - t0)))
    if [ -x "$draw" ]; then
        t0=${EPOCHREALTIME/./}; "$draw" response --columns 1440 --format csv > /dev/null; t1=${EPOCHREALTIME/./}
        draw_times+=($((t1 - t0)))
    fi
done
python3 - "${#cli_times[@]}" "${cli_times[@]}" "${floor_times[@]}" "${draw_times[@]}" <<'PY'
import statistics, sys
n = int(sys.argv[1])
cli = [int(x) / 1000 for x in sys.argv[2:2 + n]]
floor = [int(x) / 1000 for x in sys.argv[2 + n:2 + 2 * n]]
draw = [int(x) / 1000 for x in sys.argv[2 + 2 * n:]]
c, f = statistics.median(cli), statistics.median(floor)
print(f"tonestack-cli response --columns 1440 --format csv: median {c:.2f} ms ({n} runs, {min(cli):.2f}..{max(cli):.2f})")
print(f"bench_print_line:                                   median {f:.2f} ms ({n} runs, {min(floor):.2f}..{max(floor):.2f})")
print(f"ratio {c / f:.1f} (goal: at most 4)")
if draw:
    d = statistics.median(draw)
    print(f"the same by tonestack-draw (with the toolkit): median {d:.2f} ms, ratio {d / f:.1f}")
PY
