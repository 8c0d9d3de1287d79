#!/bin/sh
# End-to-end: the real updatecheck program on copies of the sample update
# package: the package as built checks clean; a script with typical
# mistakes gives its exact report and exit code 2; warnings alone give 0,
# or 1 with --strict; a message file made before the updater's messages 12
# to 21; the preview's command line; the usage.
#
#   updatecheck_e2e.sh UPDATECHECK SAMPLE_PACKAGE IFFSTRINGS STRINGS_SOURCE
set -u
LC_ALL=C
export LC_ALL
tool=$1
sample=$2
iffstrings=$3
strings_source=$4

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

# The sample package is clean, with the updater's own messages 12 to 21 in
# each of its languages.
run --strict pkg
expect "the sample package" 0 "pkg: no problems found"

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

# A message file made before messages 12 to 21 were the updater's: its
# own text in 12, and none of the updater's texts; the script shows its
# text with STRING_12.
cp -R "$sample" old-messages || exit 1
awk '/^\[1[2-9]\]|^\[2[01]\]/ { skip = 1; next } /^\[/ { skip = 0 } !skip' \
  "$strings_source" >old-messages.txt
printf '[12]\nENGLISH = "Brightvale 1.2"\nFRENCH = "Brightvale 1.2"\nGERMAN = "Brightvale 1.2"\n' \
  >>old-messages.txt
"$iffstrings" build old-messages.txt old-messages/Strings.iff >/dev/null ||
  fail "the old message file was not built"
sed -i "s/'STRING_2'/'STRING_12'/" old-messages/script.txt
run --strict old-messages
[ "$status" -eq 1 ] || fail "old messages, strict: exit code $status, expected 1"
for language in ENGLISH FRENCH GERMAN; do
  [ "$(grep -c "^Strings.iff: warning: messages 13 to 21, which updater shows when a patch finishes only at the restart of Windows, to say why a patch failed and to say whether the game was changed when a patch failed, are missing or empty in $language: " out.txt)" -eq 1 ] ||
    fail "old messages: not one warning for $language: $out"
done
grep -q "^Strings.iff: warning: message 12 has no %s in ENGLISH, FRENCH, GERMAN: " out.txt ||
  fail "old messages: message 12 without %s: $out"
grep -q "^script.txt:[0-9]*:26: warning: STRING_12 names message 12, which is updater's own now: it shows it when it could not change a file or value, and that box would show this text; the script's own texts begin at message 22: " out.txt ||
  fail "old messages: STRING_12: $out"
case $out in
  *"old-messages: 0 errors, 5 warnings") ;;
  *) fail "old messages: $out" ;;
esac
run old-messages
[ "$status" -eq 0 ] || fail "old messages: exit code $status, expected 0"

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
