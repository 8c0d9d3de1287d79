#!/bin/sh
# End-to-end: the real updatecheck program on copies of the sample update
# package: the package as built checks clean; a script with typical
# mistakes gives its exact report and exit code 2; warnings alone give 0,
# or 1 with --strict; the preview's command line; the usage.
#
#   updatecheck_e2e.sh UPDATECHECK SAMPLE_PACKAGE
set -u
LC_ALL=C
export LC_ALL
tool=$1
sample=$2

. "$(dirname "$0")/../../testing/e2e.sh"
cd "$sandbox" || exit 1
cp -R "$sample" pkg || exit 1

# Runs the tool; sets $status and $out (standard output and error).
run() {
  "$tool" "$@" >out.txt 2>&1 </dev/null
  status=$?
  out=$(cat out.txt)
}

# expect WHAT STATUS OUT
expect() {
  [ "$status" -eq "$2" ] || fail "$1: exit code $status, expected $2"
  [ "$out" = "$3" ] || fail "$1: output
$out
expected
$3"
}

# script LINE...: writes pkg/script.txt with CR LF line ends.
script() {
  printf '%s\r\n' "$@" >pkg/script.txt
}

# The sample package is clean; while it runs its two patches one after
# the other, it is warned of that.
run pkg
[ "$status" -eq 0 ] || fail "the sample package: exit code $status, expected 0"
case $out in
  "pkg: no problems found") ;;
  "script.txt:"*": warning: patchcon runs again here: "*"
pkg: 0 errors, 1 warning") ;;
  *) fail "the sample package: $out" ;;
esac

# Without the engine library beside patchcon, no player's update runs.
cp -R pkg no-engine && rm no-engine/libDELTAENG.so
run no-engine
[ "$status" -eq 2 ] || fail "no engine library: exit code $status, expected 2"
case $out in
  *": error: patchcon needs libDELTAENG.so beside it, which the package lacks: patchcon does not start (exit code 127), and every player's update fails"*) ;;
  *) fail "no engine library: $out" ;;
esac

script "[readreg] '%%GAME_PATH%%' 'SOFTWARE\\Sample Maker\\Brightvale' 'Install Dir'" \
  "[10readreg] '%%VERSION%%' 'SOFTWARE\\Sample Maker\\Brightvale' 'Version'" \
  "[genericversionquitifnotequal] '%%VERSION%%'" \
  "  '1.1'" \
  "[begn]" \
  "[copy] 'files\\ReadMe_1.2.txt' '%%GAME_PTH%%\\ReadMe_1.2.txt'" \
  "[writreg] 'SOFTWARE\\Sample Maker\\Brightvale' 'Version' '1.2'"
run pkg
expect "a faulty script" 2 "script.txt:4:3: error: the list of [genericversionquitifnotequal] continues on line 4: a list must stand on the command's own line, so these items are skipped
  '1.1'
  ^
script.txt:5:2: error: unknown command [begn]: updater skips it; did you mean [begin]?
[begn]
 ^
script.txt:6:2: warning: [copy] changes the game before any [begin] asks the user: the script has none
[copy] 'files\\ReadMe_1.2.txt' '%%GAME_PTH%%\\ReadMe_1.2.txt'
 ^
script.txt:6:32: error: %%GAME_PTH%% is never set: the update shows \"Token GAME_PTH not found!\" and [copy] gets the text as written; did you mean %%GAME_PATH%%?
[copy] 'files\\ReadMe_1.2.txt' '%%GAME_PTH%%\\ReadMe_1.2.txt'
                               ^
script.txt:7:2: error: unknown command [writreg]: updater skips it; did you mean [writereg]?
[writreg] 'SOFTWARE\\Sample Maker\\Brightvale' 'Version' '1.2'
 ^
pkg: 4 errors, 1 warning"

script "[readreg] '%%GAME_PATH%%' 'SOFTWARE\\Sample Maker\\Brightvale' 'Install Dir'" \
  "[del] '%%GAME_PATH%%\\ReadMe_1.1.txt'" "[begin]"
warned="script.txt:2:2: warning: [del] changes the game before [begin] asks the user
[del] '%%GAME_PATH%%\\ReadMe_1.1.txt'
 ^
pkg: 0 errors, 1 warning"
run pkg
expect "warnings only" 0 "$warned"
run --strict pkg
expect "warnings only, strict" 1 "$warned"

rm pkg/Strings.iff pkg/script.txt
run pkg
[ "$status" -eq 2 ] || fail "an empty package: exit code $status, expected 2"
case $out in
  "script.txt: error: the package has no script to run: cannot read pkg\\script.txt"*) ;;
  *) fail "an empty package: $out" ;;
esac

# The preview's command line: a prefix that is not there, a folder that is
# no prefix (the package named first), an answer that is neither yes nor
# no, and an answer without a preview.
run --preview "$sandbox/no-prefix" pkg
expect "a missing prefix" 2 "updatecheck: the prefix $sandbox/no-prefix does not exist: name the folder of a Wine prefix with the game installed"
run --preview pkg
expect "a folder that is no prefix" 2 "updatecheck: pkg is no Wine prefix: it has neither system.reg nor dosdevices; name the folder of a Wine prefix with the game installed"
run pkg --answer no
[ "$status" -eq 2 ] || fail "--answer without --preview: exit code $status, expected 2"
case $out in
  "updatecheck: --answer goes with --preview"*) ;;
  *) fail "--answer without --preview: $out" ;;
esac
run --preview "$sandbox" pkg --answer maybe
[ "$status" -eq 2 ] || fail "--answer maybe: exit code $status, expected 2"
case $out in
  "updatecheck: --answer takes yes or no, not 'maybe'"*) ;;
  *) fail "--answer maybe: $out" ;;
esac

run --help
[ "$status" -eq 0 ] || fail "--help: exit code $status"
case $out in usage:*) ;; *) fail "--help: $out" ;; esac
run
[ "$status" -eq 2 ] || fail "no folder: exit code $status, expected 2"

finish "updatecheck: every case passed"
