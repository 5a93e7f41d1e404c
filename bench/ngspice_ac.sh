#!/usr/bin/env bash
# ngspice's own AC analysis of the default circuit at the archiving sweep's
# 1441 points (400 a decade, 10 Hz to 40 kHz), against BM_ArchiveSweep and
# BM_DirectFloor of bench_circuit, run right after on the same machine.
#
#   bench/ngspice_ac.sh [build-dir] [processes] [analyses-per-process]
#
# ngspice reports the time of its analyses alone ("Total analysis time",
# .options acct), without reading the netlist or starting up; each process
# runs the analysis several times so that its millisecond clock resolves it.
# Medians over the processes and over the benchmark repetitions.
set -euo pipefail

build=${1:-build-speed}
processes=${2:-7}
analyses=${3:-10}
here=$(cd "$(dirname "$0")" && pwd)
bench="$here/../$build/bench/bench_circuit"
[ -x "$bench" ] || { echo "no $bench: build the bench_circuit target first" >&2; exit 1; }
command -v ngspice > /dev/null || { echo "ngspice not found" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The network of the default circuit; the treble pot's upper leg is 0 ohm,
# a 0 V source for ngspice.
{
    echo "tone stack, default circuit"
    echo "Vin in 0 DC 0 AC 1"
    echo "R1 in slope 100000"
    echo "C2 in top 2.5e-10"
    echo "Va1 top wiper DC 0"
    echo "Ra2 wiper bass 250000"
    echo "C3 slope bass 1e-7"
    echo "C4 slope mid 4.7e-8"
    echo "R5 mid 0 100000"
    echo "R6 bass 0 265000"
    echo ".options acct"
    echo ".control"
    for _ in $(seq "$analyses"); do echo "ac dec 400 10 40000"; done
    echo "let points = length(frequency)"
    echo "print points"
    echo "rusage"
    echo "quit 0"
    echo ".endc"
    echo ".end"
} > "$tmp/ac.cir"

per_point=()
for _ in $(seq "$processes"); do
    out=$(ngspice -b "$tmp/ac.cir" 2>&1)
    points=$(sed -n 's/^points = \([0-9.e+]*\).*/\1/p' <<< "$out")
    seconds=$(sed -n 's/^Total analysis time (seconds) = \([0-9.]*\).*/\1/p' <<< "$out")
    [ -n "$points" ] && [ -n "$seconds" ] || { echo "unexpected ngspice output:" >&2; echo "$out" >&2; exit 1; }
    per_point+=("$(python3 -c "print(round($seconds / ($analyses * $points) * 1e9))")")
done
echo "ngspice $(ngspice --version 2>/dev/null | sed -n 's/.*\(ngspice-[0-9]*\).*/\1/p' | head -1): " \
     "$(python3 -c "print(int(float('${points}')))") points, analysis time per point (ns) over $processes runs: ${per_point[*]}"

"$bench" --benchmark_filter='BM_ArchiveSweep|BM_DirectFloor' --benchmark_repetitions=7 \
    --benchmark_format=json > "$tmp/bench.json" 2> /dev/null

python3 - "$tmp/bench.json" "${per_point[@]}" <<'EOF'
import json, statistics, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
spice = statistics.median(float(v) for v in sys.argv[2:])
def per_item(name):
    # CPU time per column of the median repetition, in ns.
    times = [r["cpu_time"] * {"ns": 1, "us": 1e3, "ms": 1e6}[r["time_unit"]] / 1441
             for r in runs if r["run_name"] == name and r["run_type"] == "iteration"]
    return statistics.median(times)
sweep, floor = per_item("BM_ArchiveSweep"), per_item("BM_DirectFloor")
print(f"ngspice AC analysis: {spice:.0f} ns per point (median)")
print(f"BM_ArchiveSweep:     {sweep:.1f} ns per column, BM_DirectFloor: {floor:.1f} ns per column")
print(f"ngspice / archiving sweep: {spice / sweep:.0f}x per point (goal: at least 25x)")
EOF
