#!/usr/bin/env bash
# popquell on a real X display with a real notification area (trayer), driven with xdotool as a
# user drives it: the first start's agreement, hide-on-start, the icon's double-click, "Hide",
# the icon's right-click menu and "Exit", a second copy, and SIGTERM.
# Usage: desktop_test.sh BIN_DIR   (the folder holding popquell and its icons)
set -uo pipefail
# The programs must reach the X server, whatever platform the caller chose for other tests.
export QT_QPA_PLATFORM=xcb

bin=$1
for tool in Xvfb trayer xdotool xwininfo; do
    command -v "$tool" > /dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null; done
    wait 2> /dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    xwininfo -root -tree 2> /dev/null | grep -v '^$' | head -30
    [ -s "$work/popquell.log" ] && sed 's/^/popquell: /' "$work/popquell.log"
    exit 1
}

# Polls a command for up to $2 seconds (default 10).
waitFor() {
    local what=$1 limit=${2:-10} i
    for ((i = 0; i < limit * 10; i++)); do
        eval "$what" > /dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

# A display of our own; Xvfb picks its number and tells it on fd 3.
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
pids+=($!)
waitFor '[ -s "$work/display" ]' || fail "Xvfb did not start"
export DISPLAY=":$(head -1 "$work/display")"

trayer --edge top --align right --widthtype request --height 24 --transparent false \
    > "$work/trayer.log" 2>&1 &
pids+=($!)
waitFor 'xdotool search --name "^panel$"' || fail "trayer did not start"

# The program in a folder of its own, with a home, settings, registry and runtime folder.
prog="$work/Program Files/Popquell"
mkdir -p "$prog" "$work/home" "$work/run"
chmod 700 "$work/run"
cp "$bin/popquell" "$bin/Enabled5.ico" "$bin/Disabled1.ico" "$bin/Popquell.ico" "$prog/"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" REGISTRY_DIR="$work/home/registry"
export XDG_RUNTIME_DIR="$work/run"

start() {
    "$prog/popquell" --browser-port 1 "$@" > "$work/popquell.log" 2>&1 &
    popquell=$!
    pids+=($popquell)
}
visible() { xdotool search --onlyvisible --name "^$1\$"; }
# Clicks at a point of a window given in pixels from its top-left corner.
clickIn() {
    local id geometry x y
    id=$(visible "$1" | head -1) || return 1
    eval "$(xdotool getwindowgeometry --shell "$id")"
    xdotool mousemove $((X + $2)) $((Y + $3)) click "${4:-1}"
}
ended() { ! kill -0 "$popquell" 2> /dev/null; }

# --- a first start: the agreement, declined ------------------------------------------------
start
# A first start on a loaded machine may take long: the program is not yet warm in the page cache.
waitFor 'visible "Popquell Licensing Agreement"' 40 || fail "the first start shows no agreement"
# "Disagree" stands at 2640, 5400 twips, 1575 by 375: its middle is at 228, 372 pixels.
clickIn "Popquell Licensing Agreement" 228 372 || fail "no agreement to click"
waitFor ended || fail "Disagree did not end the program"
[ "$(cat "$prog/system.dat")" = $'0,0,1,1\r' ] || fail "system.dat after Disagree: $(cat "$prog/system.dat")"

# --- a later start: the window, the icon, its menu -----------------------------------------
# The declined first start stored its new options, "hide on start" among them: the window shows
# and disappears into the icon at once.
printf '3,0,0,0\r\n' > "$prog/system.dat"
start
# The icon sits in trayer's panel, the only window embedded there.
waitFor 'xwininfo -root -tree | grep -A6 "\"panel\"" | grep -q "\"popquell\""' \
    || fail "no icon in the notification area"
read -r ix iy < <(xwininfo -root -tree | grep -A6 '"panel"' | grep '"popquell"' \
    | sed -E 's/.* +\+(-?[0-9]+)\+(-?[0-9]+) *$/\1 \2/')
ix=$((ix + 8)); iy=$((iy + 8))
waitFor 'xdotool search --name "^Popquell IE PopUp Killer\$"' || fail "no main window"
sleep 1
visible "Popquell IE PopUp Killer" && fail "hide on start left the window shown"

# A double-click on the icon brings the window back; "Hide" (4440, 4440 twips, 1575 by 375)
# hides it again.
showByIcon() {
    xdotool mousemove "$ix" "$iy" click --repeat 2 --delay 80 1
    waitFor 'visible "Popquell IE PopUp Killer"' || fail "a double-click on the icon did not show the window"
}
showByIcon
clickIn "Popquell IE PopUp Killer" 348 308 || fail "no main window to click"
waitFor '! visible "Popquell IE PopUp Killer"' || fail "Hide left the window shown"
ended && fail "Hide ended the program"
showByIcon

# A right-click pops the menu up at the icon: five items, the last of them "Exit".
windows() { xdotool search --onlyvisible --classname '^popquell$' | sort; }
before=$(windows)
xdotool mousemove "$ix" "$iy" click 3
waitFor '[ "$(windows)" != "$before" ]' || fail "a right-click on the icon showed no menu"
menu=$(comm -13 <(echo "$before") <(windows) | head -1)
eval "$(xdotool getwindowgeometry --shell "$menu")"
[ "$HEIGHT" -ge 60 ] || fail "the menu is $HEIGHT pixels high, too low for four items"
# The menu opens with its first item, "Show Options", under the pointer, where a click meant for
# another item can land while the menu still settles. So the pointer leaves the menu (far from
# the icon at the top right), and "Exit" is chosen by keyboard: Up from no item is the last one.
xdotool mousemove 10 700
sleep 0.3
xdotool key Up Return
waitFor ended || fail "Exit did not end the program"
wait "$popquell"
code=$?
[ "$code" = 0 ] || fail "popquell ended with $code: $(cat "$work/popquell.log")"
[ "$(cat "$prog/system.dat")" = $'4,0,0,0\r' ] || fail "system.dat after Exit: $(cat "$prog/system.dat")"
xwininfo -root -tree | grep -A6 '"panel"' | grep -q '"popquell"' && fail "the icon stayed after Exit"
# --- one copy only; SIGTERM ends the program as "Exit" does ----------------------------------------------
start --chromium "$work/no-such-browser"
waitFor 'xwininfo -root -tree | grep -A6 "\"panel\"" | grep -q "\"popquell\""' || fail "no icon on the third start"
# "Start browser" asked for with no browser program to start (the launcher's road: a second
# start hands it to the running copy): a box tells the user so; nothing passes for a started
# browser.
"$prog/popquell" --start-browser > "$work/second.log" 2>&1 || fail "the launcher's start failed: $(cat "$work/second.log")"
waitFor 'visible Popquell' || fail "a failed browser start showed no box"
xdotool key --window "$(visible Popquell | head -1)" Return
waitFor '! visible Popquell' || fail "the box about the failed start stayed"
ended && fail "a failed browser start ended the program"
# A second copy while this one runs saves, ends at once, and leaves the first running.
"$prog/popquell" --browser-port 1 > "$work/second.log" 2>&1 &
second=$!
pids+=($second)
waitFor '! kill -0 "$second"' 15 || fail "a second copy kept running"
wait "$second" || fail "the second copy ended with $?"
ended && fail "the second copy ended the first"
[ "$(cat "$prog/system.dat")" = $'6,0,0,0\r' ] || fail "system.dat after a second copy: $(cat "$prog/system.dat")"
kill -TERM "$popquell"
waitFor ended || fail "SIGTERM did not end the program"
wait "$popquell"
code=$?
[ "$code" = 0 ] || fail "popquell ended on SIGTERM with $code"
[ "$(cat "$prog/system.dat")" = $'5,0,0,0\r' ] || fail "system.dat after SIGTERM: $(cat "$prog/system.dat")"

# --- a browser popquell started ends with it ---------------------------------------------------
if command -v chromium > /dev/null && command -v pgrep > /dev/null; then
    printf '#!/bin/sh\nexec chromium --headless --no-sandbox --disable-gpu --no-first-run --user-data-dir="%s" "$@" about:blank 2> /dev/null\n' \
        "$work/profile" > "$work/browser"
    chmod +x "$work/browser"
    browserRuns() { pgrep -f -- "--user-data-dir=$work/profile" > /dev/null; }
    "$prog/popquell" --chromium "$work/browser" > "$work/popquell.log" 2>&1 &
    popquell=$!
    pids+=($popquell)
    waitFor 'xwininfo -root -tree | grep -A6 "\"panel\"" | grep -q "\"popquell\""' 40 || fail "no icon for the browser's start"
    "$prog/popquell" --start-browser > "$work/second.log" 2>&1 || fail "the launcher's start failed: $(cat "$work/second.log")"
    waitFor browserRuns 30 || fail "the launcher's start started no browser"
    sleep 1
    visible Popquell && fail "a browser that started was told as a failure"
    # Logging out or SIGTERM ends it unasked ("Exit" asks first).
    kill -TERM "$popquell"
    waitFor ended 20 || fail "SIGTERM did not end the program"
    wait "$popquell" || fail "popquell ended with $?"
    waitFor '! browserRuns' 15 || fail "the browser popquell started runs on after popquell ended"
fi

# --- under a window manager that offers minimise to every window -----------------------------
if command -v openbox > /dev/null && command -v xprop > /dev/null; then
    openbox --sm-disable > "$work/openbox.log" 2>&1 &
    pids+=($!)
    waitFor 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "openbox did not start"
    # Hide on start off, so the window comes up and stays.
    settings=$(find "$XDG_CONFIG_HOME" -name '*.ini' | head -1)
    [ -n "$settings" ] || fail "no settings file"
    sed -i 's/^HideOnStart=.*/HideOnStart=0/' "$settings"
    start
    waitFor 'xwininfo -root -tree | grep -A6 "\"panel\"" | grep -q "\"popquell\""' 40 || fail "no icon under openbox"
    read -r ix iy < <(xwininfo -root -tree | grep -A6 '"panel"' | grep '"popquell"' \
        | sed -E 's/.* +\+(-?[0-9]+)\+(-?[0-9]+) *$/\1 \2/')
    ix=$((ix + 8)); iy=$((iy + 8))
    waitFor 'visible "Popquell IE PopUp Killer"' 40 || fail "no main window under openbox"
    main=$(visible "Popquell IE PopUp Killer" | head -1)
    # The window asks for neither minimise nor maximise (functions are the second field).
    functions=$(xprop -id "$main" _MOTIF_WM_HINTS | sed -E 's/.*= *[^,]+, *([^,]+),.*/\1/')
    (((functions & 0x18) == 0)) || fail "the window asks for minimise or maximise: $functions"
    xprop -id "$main" _NET_WM_ALLOWED_ACTIONS | grep -q MAXIMIZE && fail "openbox offers maximise"
    # openbox offers minimise anyway: using it hides the window into the icon, not the task bar.
    xdotool windowminimize "$main"
    waitFor '! visible "Popquell IE PopUp Killer"' || fail "minimise left the window shown"
    waitFor '! xprop -id "$main" WM_STATE | grep -q Iconic' 5 || fail "minimise left the window iconified"
    ended && fail "minimise ended the program"
    showByIcon
    waitFor '! xprop -id "$main" _NET_WM_STATE | grep -q HIDDEN' 5 || fail "the window came back minimised"
    kill -TERM "$popquell"
    waitFor ended || fail "SIGTERM did not end the program under openbox"
    wait "$popquell" || fail "popquell ended under openbox with $?"
fi
echo "PASS"
