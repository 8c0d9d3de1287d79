#!/usr/bin/env bash
# End-to-end under wine64: an update whose patch meets a program of the
# game that is running. Windows gives the file its new version at its next
# start (patchcon's file line sRB, its exit code 3010), and the updater
# ends with the box that says so instead of the closing message of a
# complete update, with exit code 4. And updater.exe --help prints its
# usage.
#
#   restart_under_wine_test.sh BUNDLE PATCHBUILD BOX_ANSWERER WINE64 WINESERVER
#
# BUNDLE is a package folder with this build's Windows programs and the
# sample's message file; PATCHBUILD the native patch builder.
set -u
export LC_ALL=C

bundle=$(cd "$1" && pwd) || exit 1
patchbuild=$2
box_answerer=$3
wine64=$4
wineserver=$5
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_root=$(cd "$here/.." && pwd)
source "$source_root/testing/e2e.sh"

unset DISPLAY WAYLAND_DISPLAY
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINE64=$wine64 WINESERVER=$wineserver
prefix=$sandbox/prefix
export WINEPREFIX=$prefix
game_pid=
cleanup() {
  [[ -z $game_pid ]] || kill "$game_pid" 2>/dev/null
  "$wineserver" -k 2>/dev/null
  "$wineserver" -w 2>/dev/null
  remove_sandbox
}
trap cleanup EXIT

# The game: Game.exe, a Windows program (patchcon's copy, which waits at
# its prompt for a patch file that is not there), and the update that
# changes it.
old=$sandbox/old new=$sandbox/new package=$sandbox/package
mkdir -p "$old" "$new" "$package"
cp "$bundle/patchcon.exe" "$old/Game.exe"
cp "$bundle/DELTAENG.dll" "$old/"
cp "$old/"* "$new/"
printf 'version 1.2' >>"$new/Game.exe"
"$patchbuild" --quiet --product "Game 1.2" --registry-key 'SOFTWARE\Maker\Game' \
  --registry-value 'Install Dir' "$old" "$new" "$package/game.patch" >/dev/null ||
  fail "the patch was not made"
cp "$bundle/updater.exe" "$bundle/patchcon.exe" "$bundle/DELTAENG.dll" \
  "$bundle/Strings.iff" "$package/"
printf '%s\r\n' "[set] '%%GAME_PATH%%' 'C:\\Game'" \
  "[execorstop] 'patchcon game.patch \"%%GAME_PATH%%\"'" >"$package/script.txt"

# The prefix, made and set up for boxes without a display by a first run
# (which restarts its Wine server: the game must start after it); then
# the game installed.
"$source_root/package/run-under-wine" --box-answerer "$box_answerer" \
  "$package" "$prefix" updater.exe --help >/dev/null 2>&1
[[ -d $prefix/drive_c ]] || fail "wine64 made no prefix"
"$wineserver" -p60 </dev/null >/dev/null 2>&1
cp -R "$old" "$prefix/drive_c/Game"

# The game runs while the update does, its prompt fed by a pipe that this
# shell holds open until it ends.
mkfifo "$sandbox/game.in"
"$wine64" 'C:\Game\Game.exe' missing.patch <"$sandbox/game.in" >/dev/null 2>"$sandbox/game.err" &
game_pid=$!
exec 3>"$sandbox/game.in"
for _ in $(seq 300); do
  grep -q 'Could not find Patch File' "$sandbox/game.err" 2>/dev/null && break
  sleep 0.1
done
grep -q 'Could not find Patch File' "$sandbox/game.err" || fail "the game did not start"

"$source_root/package/run-under-wine" --box-answerer "$box_answerer" \
  "$package" "$prefix" >"$sandbox/out" 2>"$sandbox/boxes"
status=$?
[[ $status -eq 4 ]] || fail "exit code $status, expected 4
$(cat "$sandbox/out" "$sandbox/boxes")"
expected='[info] Game Update
The update finishes when Windows restarts. Please restart your computer.'
[[ $(cat "$sandbox/boxes") == "$expected" ]] || fail "boxes
$(cat "$sandbox/boxes")
expected
$expected"
grep -q 'Game.exe -> C:\\Game\\Game.exe (srB)' "$sandbox/out" ||
  fail "patchcon did not leave Game.exe for the next start:
$(cat "$sandbox/out")"
cmp -s "$old/Game.exe" "$prefix/drive_c/Game/Game.exe" ||
  fail "Game.exe changed while it ran"

# Asked for help, the Windows program prints its usage too.
usage=$(cd "$package" && "$wine64" updater.exe --help </dev/null 2>&1)
status=$?
[[ $status -eq 0 && $usage == "Usage: updater [SCRIPT]"* ]] ||
  fail "updater.exe --help: exit code $status, output
$usage"

finish "restart under wine: passed"
