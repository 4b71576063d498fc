#!/usr/bin/env bash
# Starts the player on a Wayland compositor and on an X server and checks what its window
# tells the desktop: on Wayland the app_id must be the desktop entry's name, on X11 the
# window class the entry's StartupWMClass. Through them the desktop finds the entry and
# the icon of the running player.
# Usage: windowentry.sh <player> <desktop entry> <application id>
set -euo pipefail
player=$1
entry=$2
id=$3

work=$(mktemp -d)
servers=()
cleanup() {
    for pid in "${servers[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Waits up to 20 s for a command to succeed.
await() {
    for _ in $(seq 200); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

[ "$(basename "$entry" .desktop)" = "$id" ] || fail "the desktop entry $entry is not named after $id"
class=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ -n "$class" ] || fail "$entry has no StartupWMClass"

# Wayland: the app_id as the player sends it to the compositor.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
weston --backend=headless-backend.so --socket=wayland-tavrel --idle-time=0 >"$work/weston.log" 2>&1 &
servers+=($!)
await test -S "$XDG_RUNTIME_DIR/wayland-tavrel" || { cat "$work/weston.log"; fail "weston did not start"; }
WAYLAND_DISPLAY=wayland-tavrel QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client "$player" 2>"$work/wayland.log" &
player_pid=$!
sent=$(await grep -q 'set_app_id(' "$work/wayland.log" && grep -o 'set_app_id("[^"]*")' "$work/wayland.log" | head -n 1) || true
kill "$player_pid" 2>/dev/null || true
wait "$player_pid" 2>/dev/null || true
[ "$sent" = "set_app_id(\"$id\")" ] || { tail -n 20 "$work/wayland.log"; fail "Wayland app_id: got '${sent:-nothing}', expected $id"; }
echo "Wayland: $sent"

# X11: a window of the entry's class. xdotool matches classes without regard to case, and
# the desktop compares them exactly, so the class is read back and compared here.
Xvfb -displayfd 3 -screen 0 1280x800x24 3>"$work/display" 2>"$work/xvfb.log" &
servers+=($!)
await test -s "$work/display" || { cat "$work/xvfb.log"; fail "Xvfb did not start"; }
export DISPLAY=:$(cat "$work/display")
QT_QPA_PLATFORM=xcb "$player" 2>"$work/x11.log" &
player_pid=$!
windows=$(timeout 20 xdotool search --sync --class "^$class\$") || true
classes=()
for window in $windows; do
    # WM_CLASS(STRING) = "<instance>", "<class>"
    classes+=("$(xprop -id "$window" WM_CLASS | sed -n 's/^WM_CLASS([A-Z_]*) = "[^"]*", "\([^"]*\)"$/\1/p')")
done
kill "$player_pid" 2>/dev/null || true
wait "$player_pid" 2>/dev/null || true
[ -n "$windows" ] || { tail -n 20 "$work/x11.log"; fail "X11: no window of class $class"; }
for got in "${classes[@]}"; do
    if [ "$got" = "$class" ]; then
        echo "X11: a window of class $got"
        exit 0
    fi
done
fail "X11: the window's class is ${classes[*]:-unknown}, not exactly $class"
