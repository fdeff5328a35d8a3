#!/usr/bin/env bash
# Starts the program itself in a new home, and waits for its window to appear on $DISPLAY. The
# program must say nothing meanwhile: a warning there is one that every user sees.
set -eu
export HOME=$(mktemp -d) QT_QPA_PLATFORM=xcb
export XDG_CONFIG_HOME=$HOME XDG_RUNTIME_DIR=$HOME DBUS_SESSION_BUS_ADDRESS=unix:path=$HOME/bus
cd "$HOME"
"$1" 2>said &
program=$!
trap 'kill $program; wait; rm -rf "$HOME"' EXIT

for _ in {1..600}; do
    kill -0 $program
    window=$(xwininfo -root -tree | awk '/"Vexlo: [0-9]+"/ { print $1 }')
    if [[ $window ]] && xwininfo -id "$window" | grep -q IsViewable; then
        sleep 0.5  # for what it says once the window is up
        if [[ -s said ]]; then
            echo "The program said on starting:" >&2
            cat said >&2
            exit 1
        fi
        exit 0
    fi
    sleep 0.1
done
echo "No window came up." >&2
exit 1
