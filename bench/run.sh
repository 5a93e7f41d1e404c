#!/usr/bin/env bash
# The speed figures of the README's Performance table, each ratio taken
# within one run of its benchmark:
#   - bench_circuit: the floor (a bare direct solve of the 1441 columns in
#     double), CalcXmit, FastXmit and the archiving sweep;
#   - bench_redraw: a step of the bass pot on the real windows (magnitude
#     plot; magnitude and phase plots; the middle pot's family), in floor sweeps;
#   - cli_process.sh: a whole tonestack-cli process against one that prints a line.
#
#   bench/run.sh [build-dir] [repetitions]
#
# Medians of the repetitions, CPU time. Run it on a quiet machine: the ratios
# hold up under load better than the times, but not entirely.
set -euo pipefail

build=${1:-build}
reps=${2:-9}
here=$(cd "$(dirname "$0")" && pwd)
bin="$here/../$build/bench"
for b in bench_circuit bench_redraw; do
    [ -x "$bin/$b" ] || { echo "build the $b target in $build" >&2; exit 1; }
done
export QT_QPA_PLATFORM=offscreen
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

"$bin/bench_circuit" --benchmark_filter='BM_DirectFloor|BM_CalcXmit$|BM_FastXmit$|BM_ArchiveSweep' \
    --benchmark_repetitions="$reps" --benchmark_format=json > "$tmp/circuit.json" 2> /dev/null
"$bin/bench_redraw" --benchmark_repetitions="$reps" --benchmark_format=json > "$tmp/redraw.json" 2> /dev/null

python3 - "$tmp/circuit.json" "$tmp/redraw.json" <<'PY'
import json, sys

def medians(path):
    out = {}
    for b in json.load(open(path))["benchmarks"]:
        if b.get("aggregate_name") == "median":
            t = b["cpu_time"] * {"ns": 1e-3, "us": 1, "ms": 1e3}[b["time_unit"]]
            out[b["run_name"]] = t  # microseconds
    return out

circuit, redraw = medians(sys.argv[1]), medians(sys.argv[2])
floor = circuit["BM_DirectFloor"]
print(f"bench_circuit: BM_DirectFloor {floor:.1f} us ({floor / 1441 * 1000:.0f} ns a column)")
print(f"  BM_CalcXmit   {circuit['BM_CalcXmit'] * 1000:.0f} ns = {circuit['BM_CalcXmit'] / (floor / 1441):.0f} floor columns")
print(f"  BM_FastXmit   {circuit['BM_FastXmit'] * 1000:.1f} ns = {circuit['BM_FastXmit'] / (floor / 1441):.2f} floor columns")
print(f"  BM_ArchiveSweep {circuit['BM_ArchiveSweep']:.1f} us = {circuit['BM_ArchiveSweep'] / floor:.2f} floors (goal: at most 1.0)")
floor = redraw["BM_DirectFloor"]
print(f"bench_redraw: BM_DirectFloor {floor:.1f} us")
goals = {"BM_PotStepRedraw/1440": 25, "BM_PotStepRedrawBoth/1440": 40, "BM_FamilyPotStepRedraw/1440": 80}
for name, t in redraw.items():
    if name == "BM_DirectFloor":
        continue
    goal = f" (goal: at most {goals[name]})" if name in goals else ""
    print(f"  {name} {t / 1000:.2f} ms = {t / floor:.1f} floor sweeps{goal}")
PY
if [ -x "$here/../$build/bench/bench_print_line" ]; then
    "$here/cli_process.sh" "$build" 15
fi
