#!/usr/bin/env bash
# The setup's whole page sequence on an X server (run under xvfb-run), driven with xdotool as a
# user drives it: accept the licence, look at the folder dialog, try a folder without its full path
# (refused, the page stays), type a folder with a blank, install, type an address and skip, close
# the completion panel with the keyboard (Tab must not reach the widgets it covers). Then the
# installed product is checked from the outside. A second run with a large package is cancelled
# during the copy and must leave nothing behind. With PICTURE_DIR, each page's picture is kept there.
# usage: xvfb_pages.sh VEXSETUP SCREENSHOT [PICTURE_DIR]
set -euo pipefail
# The programs must reach the X server, whatever platform the caller chose for other tests.
export QT_QPA_PLATFORM=xcb
vexsetup=$1
screenshot=$2
pictures=${3:-}

# A quiet parent folder, so that the folder tree in the pictures shows the chosen folder.
sandbox=$(mktemp -d /var/tmp/vexsetup-xvfb-XXXXXX)
pid=
cleanup() {
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
    if [ -z "${KEEP_SANDBOX:-}" ]; then rm -rf "$sandbox"; else echo "sandbox kept: $sandbox" >&2; fi
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    [ -s "$sandbox/out" ] && sed 's/^/vexsetup: /' "$sandbox/out" >&2
    exit 1
}

export HOME=$sandbox/home
export XDG_DATA_HOME=$HOME/.local/share XDG_CONFIG_HOME=$HOME/.config
export REGISTRY_DIR=$sandbox/registry TMP=$sandbox/extract WINDIR=$sandbox/windows
unset TEMP TMPDIR
mkdir -p "$HOME/.local/opt" "$TMP" "$WINDIR" "$sandbox/bin"

# The package: every product file, the product and Notepad as programs that say they were started,
# and the desktop's opener recording what it was asked to open.
for name in file_id.diz readme.txt pelnorhelp.chm unVexclean.exe Reseller.txt PelnorNews.htm Bt01.exe \
    ndn01.exe Image01.gif Image02.gif Image03.gif Image04.gif Image05.gif icon_adware.gif \
    icon_adwarecookie.gif icon_memoryspy.gif icon_modemdialer.gif icon_registrykey.gif icon_spyfile.gif \
    icon_spyfolder.gif icon_systemmonitor.gif icon_trojan.gif icon_worm.gif masters.mst version.ver; do
    echo "$name" >"$TMP/$name"
done
printf 'web\r\n' >"$TMP/Reseller.txt"
printf '#!/bin/sh\necho "started $*" >"%s/product"\n' "$sandbox" >"$TMP/Vexclean.exe"
printf '#!/bin/sh\necho "$*" >"%s/notepad"\n' "$sandbox" >"$WINDIR/notepad.exe"
printf '#!/bin/sh\necho "$*" >>"%s/opened"\n' "$sandbox" >"$sandbox/bin/xdg-open"
chmod +x "$WINDIR/notepad.exe" "$sandbox/bin/xdg-open"
export PATH=$sandbox/bin:$PATH

picture() {
    sleep 0.7  # let the page paint
    local file=${pictures:-$sandbox}/vexsetup-$1.png
    "$screenshot" "$file" || fail "no picture of $1"
}
# The page's window once it is shown (a loaded machine may take long to start the program).
page() {
    timeout 60 xdotool search --sync --onlyvisible --name "^$1\$" | head -1 || fail "page \"$1\" not shown"
}
# A click, then time for the page to act on it.
click() {
    xdotool mousemove --window "$1" "$2" "$3" click 1
    sleep 0.5
}
# Typing goes to the window that has the keyboard (there is no window manager to give it).
type_into() {
    xdotool windowfocus --sync "$1"
    xdotool key --clearmodifiers ctrl+a BackSpace
    xdotool type --delay 5 "$2"
}

"$vexsetup" >"$sandbox/out" 2>&1 &
pid=$!

win=$(page "License Agreement & Disclaimer")
picture license
click "$win" 307 388  # Accept

win=$(page "Installation Options")
picture options
click "$win" 371 408  # Browse
dir=$(page "Installation Directory")
picture folder
click "$dir" 451 370  # Cancel

win=$(page "Installation Options")
# A folder without its full path is refused; the page stays for another try.
click "$win" 335 246  # the install-folder field
type_into "$win" "relative dir"
click "$win" 249 408  # Install
box=$(timeout 20 xdotool search --sync --onlyvisible --name "^Information" | head -1) ||
    fail "no message for a relative folder"
xdotool windowfocus --sync "$box" key Return
sleep 0.5
[ ! -e "relative dir" ] && [ ! -e "$HOME/relative dir" ] || fail "installed into a relative folder"
kill -0 "$pid" 2>/dev/null || fail "the setup ended after a relative folder"

win=$(page "Installation Options")
target="$sandbox/Quillon Vexclean"
click "$win" 335 246  # the install-folder field
type_into "$win" "$target"
click "$win" 249 408  # Install

email=$(page "Activate Software")
click "$email" 220 190  # the address field
type_into "$email" "ann@example.de"
picture email
click "$email" 383 268  # Skip

sleep 1
picture completed
# Six Tab stops on the panel (five boxes and Close): six Tabs come back to Close, which Space
# presses. A hidden widget that still took a stop would get the Space instead.
xdotool windowfocus --sync "$win"
xdotool key --delay 50 Tab Tab Tab Tab Tab Tab space

status=0
timeout 20 tail --pid="$pid" -f /dev/null || fail "the setup did not end after Close"
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "exit code $status: $(cat "$sandbox/out")"

# What the user now has.
[ "$(cat "$target/readme.txt")" = readme.txt ] || fail "readme.txt not installed"
[ -x "$target/Vexclean.exe" ] || fail "the product is not executable"
for launcher in "$HOME/Desktop/Vexclean.desktop" "$XDG_DATA_HOME"/applications/Vexclean/*.desktop \
    "$XDG_CONFIG_HOME/autostart/Vexclean.desktop"; do
    desktop-file-validate "$launcher" || fail "$launcher does not validate"
done
[ "$(ls "$XDG_DATA_HOME/applications/Vexclean" | wc -l)" -eq 4 ] || fail "not four menu entries"
for i in $(seq 50); do [ -e "$sandbox/product" ] && [ -e "$sandbox/notepad" ] && break; sleep 0.1; done
[ "$(cat "$sandbox/product" 2>/dev/null)" = "started " ] || fail "the product was not started"
[ "$(cat "$sandbox/notepad" 2>/dev/null)" = "$target/readme.txt" ] || fail "the release notes were not shown"
grep -q '&oc=11&ps=F$' "$sandbox/opened" || fail "the closing page was not opened"

# The uninstall on the desktop: it asks in a message box, removes, and says so.
echo "mine" >"$target/Temp/notes.txt"
"$vexsetup" --uninstall "$target" >"$sandbox/out" 2>&1 &
pid=$!
box=$(timeout 20 xdotool search --sync --onlyvisible --name "^Vexclean Uninstall" | head -1) ||
    fail "the uninstall did not ask"
xdotool windowfocus --sync "$box" key Return  # Yes
sleep 1
box=$(timeout 20 xdotool search --sync --onlyvisible --name "^Vexclean Uninstall" | head -1) ||
    fail "the uninstall did not say it was done"
xdotool windowfocus --sync "$box" key Return
status=0
timeout 20 tail --pid="$pid" -f /dev/null || fail "the uninstall did not end"
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "uninstall exit code $status: $(cat "$sandbox/out")"
[ "$(cd "$target" && find . | sort | tr '\n' ' ')" = ". ./Temp ./Temp/notes.txt " ] ||
    fail "the uninstall left $(cd "$target" && find .)"
[ ! -e "$XDG_DATA_HOME/applications/Vexclean" ] && [ ! -e "$HOME/Desktop/Vexclean.desktop" ] &&
    [ ! -e "$XDG_CONFIG_HOME/autostart/Vexclean.desktop" ] || fail "the uninstall left launchers"

# A second run with a large package, cancelled during the copy: nothing of it may stay.
for name in file_id.diz readme.txt unVexclean.exe masters.mst version.ver; do echo "$name" >"$TMP/$name"; done
head -c 700M /dev/zero >"$TMP/Vexclean.exe"
# The package's own files, each with its size, time to the nanosecond and mode: a listing with
# "." and ".." would see the sandbox change around it, and at a minute boundary only.
package_state() { find "$TMP" -mindepth 1 -printf '%P %s %T@ %m\n' | sort; }
before=$(package_state)
"$vexsetup" >"$sandbox/out" 2>&1 &
pid=$!
win=$(page "License Agreement & Disclaimer")
click "$win" 307 388  # Accept
win=$(page "Installation Options")
second="$sandbox/Cancelled Vexclean"
click "$win" 335 246
type_into "$win" "$second"
xdotool mousemove --window "$win" 249 408 click 1  # Install
sleep 0.2
# The page paints its progress meanwhile (the picture only when pictures are kept: it takes time).
if [ -n "$pictures" ]; then picture copying; fi
xdotool mousemove --window "$win" 493 408 click 1  # Cancel, while the copy runs
box=$(timeout 30 xdotool search --sync --onlyvisible --name "^Information" | head -1) ||
    fail "no message after Cancel"
xdotool windowfocus --sync "$box" key Return
status=0
timeout 20 tail --pid="$pid" -f /dev/null || fail "the setup did not end after Cancel"
wait "$pid" || status=$?
pid=
[ "$status" -eq 1 ] || fail "exit code $status after Cancel: $(cat "$sandbox/out")"
[ ! -e "$second" ] || fail "the cancelled install left $(ls -A "$second")"
[ "$(package_state)" = "$before" ] || fail "the package changed"
echo "the whole page sequence ran"
