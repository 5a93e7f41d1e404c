#!/bin/bash
# The windows' places and stacking as a window manager shows them: a real X
# server (Xvfb) with openbox, the program driven by keys as a user drives it.
#   windows_x11.sh PATH/TO/tonestack
# Exits 77 (skipped) when the X tools are not installed.
set -u
program=$1
for tool in Xvfb openbox xdotool xwininfo xprop; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed (Debian: xvfb openbox xdotool x11-utils)"; exit 77; }
done

work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# A display of its own: tests run side by side. Its screen is kept in a file,
# to see whether a click changed anything.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -fbdir "$work" 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(cat "$work/display")"
openbox --sm-disable 2>"$work/openbox.log" &
pids+=($!)
for _ in $(seq 200); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.05; done

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# "x y width height" of a window's client area, and of the frame around it
# (the ancestor that is a child of the root).
client() { xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'; }
frame() {
    local w=$1 parent root
    while :; do
        parent=$(xwininfo -children -id "$w" | awk '/Parent window id/{print $4}')
        root=$(xwininfo -children -id "$w" | awk '/Root window id/{print $4}')
        [ "$parent" = "$root" ] && break
        w=$parent
    done
    client "$w"
}
window() {
    local id
    id=$(timeout 10 xdotool search --sync --onlyvisible --name "$1" | head -1)
    [ -n "$id" ] && echo "$id"
}
# Names of the managed windows, bottom to top.
stacking() {
    local id
    for id in $(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g'); do
        printf '%s|' "$(xdotool getwindowname "$((id))")"
    done
}
keys() { # window, keys...
    local w=$1
    shift
    timeout 5 xdotool windowactivate --sync "$w" >/dev/null 2>&1
    for k in "$@"; do
        xdotool key "$k"
        sleep 0.3
    done
}
# Waits for a condition (a command) for up to 5 s.
settle() { for _ in $(seq 50); do "$@" && return 0; sleep 0.1; done; return 1; }

# Under AddressSanitizer, Qt's X connection trips its strict string checks in
# libxkbcommon-x11 (a strndup over a keymap name that is not terminated), a
# system library's read and not the program's: that one check is off here.
asan=${ASAN_OPTIONS:+$ASAN_OPTIONS:strict_string_checks=0}
HOME="$work" XDG_RUNTIME_DIR="$work" QT_QPA_PLATFORM=xcb ASAN_OPTIONS="$asan" "$program" >"$work/program.log" 2>&1 &
pids+=($!)
range=$(window "Tracé de transmittance") || { echo "the range window did not show"; tail -40 "$work/program.log"; exit 1; }
keys "$range" Return
magnitude=$(window "Magnitude de la transmittance") || { echo "the magnitude window did not show"; tail -40 "$work/program.log"; exit 1; }
sleep 0.5

# The phase plot stays on the magnitude plot's place while the circuit changes
# under it ("SCHEMA", then one step of the bass pot by a click in its trough),
# and a resize by hand gives way to the magnitude plot's size and place. Each
# turn hides the magnitude window anew: the window manager's unmapping of it
# races the phase window's showing.
start=$(client "$magnitude")
same_place() { [ "$(client "$1")" = "$start" ]; }
for turn in 1 2 3 4; do
    keys "$magnitude" alt+p
    phase=$(window "Phase de la transmittance") || { fail "the phase window did not show"; break; }
    sleep 0.5
    same_place "$phase" || fail "turn $turn, shown: the phase plot at $(client "$phase"), the magnitude plot was at $start"
    # "SCHEMA" has no access key: the menu bar from the keyboard, sixth item.
    keys "$phase" alt Right Right Right Right Right Return
    schema=$(window "Schéma") || { fail "the schematic window did not show"; break; }
    sleep 0.3
    # ScrollBarB lies at 216, 168, 25 x 97; its thumb stays in the upper half.
    xdotool mousemove --window "$schema" 228 240
    sleep 0.3
    cp "$work/Xvfb_screen0" "$work/screen.before"
    xdotool click 1
    sleep 0.5
    cmp -s "$work/Xvfb_screen0" "$work/screen.before" && fail "turn $turn: the click in the bass pot's trough changed nothing on screen"
    same_place "$phase" || fail "turn $turn, bass pot stepped: the phase plot at $(client "$phase"), the magnitude plot was at $start"
    xdotool windowsize "$phase" 600 400
    sleep 0.5
    settle same_place "$phase" || fail "turn $turn, resized: the phase plot at $(client "$phase"), the magnitude plot was at $start"
    keys "$phase" alt+m
    magnitude=$(window "Magnitude de la transmittance") || { fail "the magnitude window did not come back"; break; }
    sleep 0.3
    same_place "$magnitude" || fail "turn $turn, back: the magnitude plot at $(client "$magnitude"), was at $start"
done

# The merge: the combined window's frame on its outer bounds, 247, 0, 720 x 780.
keys "$magnitude" alt+s Return
combined=$(window "Magnitude et phase") || { echo "the combined window did not show"; tail -40 "$work/program.log"; exit 1; }
bounds_met() { [ "$(frame "$combined")" = "247 0 720 780" ]; }
settle bounds_met || fail "combined window's frame at $(frame "$combined") instead of 247 0 720 780 (client $(client "$combined"))"

# Back to the magnitude window, then a second merge: the combined window in front.
keys "$combined" alt+r
on_top() { [[ "$(stacking)" == *"|$1|" ]]; }
settle on_top "Magnitude de la transmittance" || fail "\"Retour\" left the magnitude window behind: $(stacking)"
keys "$magnitude" alt+s Return
settle on_top "Magnitude et phase" || fail "a second merge left the combined window behind: $(stacking)"
keys "$combined" alt+r

# Phase and magnitude in turn: the plot stays where it was.
start=$(client "$magnitude")
for turn in 1 2 3; do
    keys "$magnitude" alt+p
    phase=$(window "Phase de la transmittance") || { fail "the phase window did not show"; break; }
    sleep 0.3
    [ "$(client "$phase")" = "$start" ] || fail "turn $turn: the phase plot at $(client "$phase"), the magnitude plot was at $start"
    keys "$phase" alt+m
    magnitude=$(window "Magnitude de la transmittance") || { fail "the magnitude window did not come back"; break; }
    sleep 0.3
    [ "$(client "$magnitude")" = "$start" ] || fail "turn $turn: the magnitude plot at $(client "$magnitude"), was at $start"
done

if [ "$failures" -ne 0 ]; then
    echo "$failures failures"
    exit 1
fi
echo "windows placed and stacked as expected"
