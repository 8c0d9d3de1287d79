#!/usr/bin/env bash
# The same update on both platforms: the sample update package runs once
# with the Linux programs (the stand-in) and once with the Windows programs
# under wine64, each on a fresh copy of the same Wine prefix with the sample
# game installed, for several editions and languages of the game and both
# of its old versions (1.1 and 1.0). Both must end with the same exit code,
# the same message boxes, the same output of patchcon, the same files
# (names, bytes and read-only marks) and the same
# registry values, read back with Wine's reg command in both prefixes; a
# second run of each, on the updated game, must end in the same way. Some
# cases run the packages from folders whose paths hold blanks, or with the
# script saved with LF line ends.
#
#   both_platforms_test.sh LINUX_PACKAGE WINDOWS_PACKAGE GAME BOX_ANSWERER
#                          WINE64 WINESERVER
#
# LINUX_PACKAGE and WINDOWS_PACKAGE are package folders with the programs of
# each platform, GAME the folder that make_sample_game wrote, BOX_ANSWERER
# the Windows tool that runs a program and answers its message boxes.
#
# Message boxes: the Linux side answers the question with y on standard
# input. Under Wine without a display a box cannot be shown: MessageBoxA
# returns -1 at once, which updater rightly takes as no answer, so the
# update would stop at its question. The prefix therefore uses Wine's null
# graphics driver, with which a box is a window that waits for its answer,
# and the Windows side runs updater through BOX_ANSWERER, which clicks Yes.
# What each box said is read from Wine's relay trace of MessageBoxA.
set -u
export LC_ALL=C

linux_package=$(cd "$1" && pwd) || exit 1
windows_package=$(cd "$2" && pwd) || exit 1
game=$(cd "$3" && pwd) || exit 1
box_answerer=$(cd "$(dirname "$4")" && pwd)/${4##*/} || exit 1
wine64=$5
wineserver=$6
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_root=$(cd "$here/.." && pwd)
# shellcheck source=../sample/game-state.sh
source "$source_root/sample/game-state.sh"


unset DISPLAY WAYLAND_DISPLAY
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
readonly key='HKLM\Software\Sample Maker\Brightvale'

source "$source_root/testing/e2e.sh"
prefixes=()
cleanup() {
  local prefix
  for prefix in "${prefixes[@]}"; do
    WINEPREFIX=$prefix "$wineserver" -k 2>/dev/null
  done
  for prefix in "${prefixes[@]}"; do
    WINEPREFIX=$prefix "$wineserver" -w 2>/dev/null
  done
  remove_sandbox
}
trap cleanup EXIT

# start_wine PREFIX: a Wine server for PREFIX that stays while the test
# runs, warmed with wineboot (which also makes the prefix when it is new);
# all with streams of their own, so that no server or service holds a pipe
# of the test.
start_wine() {
  prefixes+=("$1")
  mkdir -p "$1"
  WINEPREFIX=$1 "$wineserver" -p60 </dev/null >/dev/null 2>&1
  WINEPREFIX=$1 timeout 120 "$wine64" wineboot </dev/null >/dev/null 2>&1
}

# stop_wine PREFIX: stops its server and waits until it has written the
# registry and gone. The stand-in refuses to write a registry that a
# running server holds.
stop_wine() {
  WINEPREFIX=$1 "$wineserver" -k 2>/dev/null
  WINEPREFIX=$1 "$wineserver" -w 2>/dev/null
}

# copy_prefix FROM TO: a fresh copy. Wine's own files are linked, not
# copied (Wine replaces the files it changes, the registry among them);
# the registry and the game are copied.
copy_prefix() {
  cp -al "$1" "$2" && rm -f "$2"/*.reg && cp -p "$1"/*.reg "$2"/ &&
    rm -rf "$2/drive_c/Program Files" &&
    cp -a "$1/drive_c/Program Files" "$2/drive_c/Program Files"
}

# The registry values of the game's key, as Wine's reg command lists them.
# The key exists in every prefix listed, so a failure is Wine's own: on a
# busy machine wine64 now and then fails to start reg.exe at all ("Application
# could not be started ... ShellExecuteEx failed"). Such a try is made again,
# up to three times, and the last output is what counts.
registry_listing() {
  local try listing=$sandbox/listing
  for try in 1 2 3; do
    WINEPREFIX=$1 timeout 60 "$wine64" reg query "$key" /s </dev/null >"$listing" 2>&1 && break
    echo "note: reg query failed in $1 (try $try):" >&2
    cat "$listing" >&2
  done
  tr -d '\r' <"$listing"
}

# Linux boxes: the stand-in's dialogue without the answers.
linux_boxes() {
  grep -v '^\[y/n\]? ' "$1"
}

# Windows boxes: every MessageBoxA call of Wine's relay trace, written as
# the stand-in writes a box.
windows_boxes() {
  awk -f "$here/message-boxes.awk" "$1"
}

# compare WHAT LINUX_FILE WINDOWS_FILE
compare() {
  diff -u --label "$1 (Linux)" --label "$1 (Windows)" "$2" "$3" >"$sandbox/diff" ||
    fail "$variant: $1 differ:
$(cat "$sandbox/diff")"
}

# The base prefix: Wine's null graphics driver, and the calls of MessageBoxA
# traced.
base=$sandbox/base
start_wine "$base"
WINEPREFIX=$base "$wine64" reg add 'HKCU\Software\Wine\Drivers' /v Graphics \
  /d null /f </dev/null >/dev/null 2>&1
WINEPREFIX=$base "$wine64" reg add 'HKCU\Software\Wine\Debug' /v RelayInclude \
  /d user32.MessageBoxA /f </dev/null >/dev/null 2>&1
stop_wine "$base"
[[ -f $base/system.reg ]] || { echo "FAIL: wine64 made no prefix" >&2; exit 1; }

while IFS='|' read -r variant language sku folder packages version; do
  [[ -n $variant ]] || continue
  failures_before=$failures
  here_now=$sandbox/${variant// /-}
  mkdir -p "$here_now"

  # The packages where this case runs them: as built, or copies in folders
  # with blanks, or copies whose script has LF line ends.
  linux_here=$linux_package
  windows_here=$windows_package
  if [[ -n $packages ]]; then
    linux_here="$here_now/Ana Lima/Linux Update"
    windows_here="$here_now/Ana Lima/Windows Update"
    mkdir -p "$linux_here" "$windows_here" &&
      cp -R "$linux_package/." "$linux_here/" &&
      cp -R "$windows_package/." "$windows_here/" ||
      { fail "$variant: cannot copy the packages"; continue; }
    if [[ $packages == lf ]]; then
      sed -i 's/\r$//' "$linux_here/script.txt" "$windows_here/script.txt"
    fi
  fi

  # The game installed by Wine's reg command, in a copy of the base.
  installed=$here_now/installed
  copy_prefix "$base" "$installed" || { fail "$variant: cannot copy the prefix"; continue; }
  start_wine "$installed"
  # The installed files of 1.1, or of the version that the case names.
  installed_files=$game/installed
  [[ -z $version ]] || installed_files+=-$version
  "$source_root/sample/install-sample-game" --wine "$wine64" --language "$language" \
    --sku "$sku" --folder "$folder" --version "${version:-1.1}" "$installed_files" "$installed" ||
    fail "$variant: the game was not installed"
  registry_before=$here_now/registry.before
  registry_listing "$installed" >"$registry_before"
  stop_wine "$installed"

  linux=$here_now/linux
  windows=$here_now/windows
  copy_prefix "$installed" "$linux" && copy_prefix "$installed" "$windows" ||
    { fail "$variant: cannot copy the prefix"; continue; }

  # Linux: no Wine server holds the prefix while the programs run; one
  # comes for reading the registry back.
  prefixes+=("$linux")
  for run in 1 2; do
    (cd "$linux_here" && printf 'y\n' |
       WINEPREFIX=$linux timeout 120 ./updater >"$here_now/linux.out$run" 2>"$here_now/linux.err$run")
    echo $? >"$here_now/linux.code$run"
    linux_boxes "$here_now/linux.err$run" >"$here_now/linux.boxes$run"
  done

  # Windows, under wine64, its boxes answered Yes.
  start_wine "$windows"
  for run in 1 2; do
    (cd "$windows_here" && WINEPREFIX=$windows WINEDEBUG=-all,+relay \
       timeout 120 "$wine64" "$box_answerer" "Z:${windows_here//\//\\}\\updater.exe" </dev/null \
       >"$here_now/windows.out$run" 2>"$here_now/windows.trace$run")
    echo $? >"$here_now/windows.code$run"
    windows_boxes "$here_now/windows.trace$run" >"$here_now/windows.boxes$run"
  done

  for run in 1 2; do
    compare "exit codes of run $run" "$here_now/linux.code$run" "$here_now/windows.code$run"
    compare "message boxes of run $run" "$here_now/linux.boxes$run" "$here_now/windows.boxes$run"
    tr -d '\r' <"$here_now/windows.out$run" >"$here_now/windows.lines$run"
    compare "patchcon's output of run $run" "$here_now/linux.out$run" "$here_now/windows.lines$run"
  done
  [[ $(cat "$here_now/linux.code1") == 0 && $(cat "$here_now/linux.code2") == 0 ]] ||
    fail "$variant: exit codes $(cat "$here_now/linux.code1") and $(cat "$here_now/linux.code2"), expected 0, then 0"

  for side in linux windows; do
    prefix=$here_now/$side
    game_files "$prefix/drive_c/Program Files/$folder" >"$here_now/$side.files"
    (cd "$prefix/drive_c/Program Files" && find . -type d | sort) >"$here_now/$side.folders"
    registry_listing "$prefix" >"$here_now/$side.registry"
  done
  compare "files" "$here_now/linux.files" "$here_now/windows.files"
  compare "folders" "$here_now/linux.folders" "$here_now/windows.folders"
  compare "registry values" "$here_now/linux.registry" "$here_now/windows.registry"

  # The update did happen: the program was patched, the version recorded.
  cmp -s "$linux/drive_c/Program Files/$folder/Brightvale.exe" "$game/program-1.2/Brightvale.exe" ||
    fail "$variant: Brightvale.exe is not that of version 1.2"
  grep -q 'Version    REG_SZ    1\.2$' "$here_now/linux.registry" ||
    fail "$variant: no version 1.2 in the registry:
$(cat "$here_now/linux.registry")"
  ! cmp -s "$registry_before" "$here_now/linux.registry" ||
    fail "$variant: the registry did not change"
  for side in linux windows; do
    stop_wine "$here_now/$side"
  done
  ((failures > failures_before)) || echo "ok: $variant"
done <<'EOF'
US English|USEnglish|1|Brightvale|
French, from package folders with blanks|French|2|Brightvale|blanks
UK edition recorded as US English, a script with LF line ends|USEnglish|3|Brightvale|lf
Traditional Chinese in its own folder|TraditionalChinese|6|Qorvanel|
Version 1.0|USEnglish|1|Brightvale||1.0
EOF

finish "the same update on both platforms: every case passed"
