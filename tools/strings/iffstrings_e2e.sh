#!/bin/sh
# End-to-end: the real iffstrings program in a throw-away folder: its
# usage, the round trip of a strings source, listings, and the exact
# messages and exit codes of every kind of failure.
#
#   iffstrings_e2e.sh IFFSTRINGS SAMPLE_SOURCE [RUNNER]
#
# RUNNER runs a Windows build (under wine64); its line ends are dropped.
set -u
# Bytes are bytes: texts are in the code page of their language.
LC_ALL=C
export LC_ALL
tool=$1
sample=$2
runner=${3:-}

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

sandbox=$(mktemp -d) || exit 1
trap 'rm -rf "$sandbox"' EXIT
cd "$sandbox" || exit 1

# Runs the tool; sets $status, $out and $err.
run() {
  $runner "$tool" "$@" >out.txt 2>err.txt </dev/null
  status=$?
  out=$(tr -d '\r' <out.txt)
  err=$(tr -d '\r' <err.txt)
}

# expect WHAT STATUS OUT ERR
expect() {
  [ "$status" -eq "$2" ] || fail "$1: exit code $status, expected $2"
  [ "$out" = "$3" ] || fail "$1: output
$out
expected
$3"
  [ "$err" = "$4" ] || fail "$1: errors
$err
expected
$4"
}

no_temporary_files() {
  for name in *~tmp*; do
    [ -e "$name" ] && fail "$1: $name was left behind"
  done
}

usage_hint='Run "iffstrings --help" for the usage.'

run --help
[ "$status" -eq 0 ] || fail "--help: exit code $status"
case $out in
"Usage: iffstrings build SOURCE OUTPUT"*"Exit codes: 0 done;"*) ;;
*) fail "--help: $out" ;;
esac

run
expect "no command" 2 "" "iffstrings: no command
$usage_hint"
run translate x
expect "unknown command" 2 "" "iffstrings: unknown command \"translate\"
$usage_hint"
run build only.txt
expect "build without OUTPUT" 2 "" "iffstrings: build needs SOURCE and OUTPUT
$usage_hint"
run list --verbose x.iff
expect "unknown option" 2 "" "iffstrings: unknown option --verbose
$usage_hint"
run build a.txt b.iff --form table
expect "unknown form" 2 "" "iffstrings: unknown form \"table\": languages, comments or list
$usage_hint"
run dump a.iff --language FRENCH
expect "option of another command" 2 "" \
  "iffstrings: --form and --language belong to build
$usage_hint"

# The sample source builds, and what it dumps builds the same file.
cp "$sample" Strings.txt
run build Strings.txt Strings.iff
expect "build" 0 "Wrote Strings.iff: 11 messages in ENGLISH, FRENCH, GERMAN." ""
run dump Strings.iff dumped.txt
expect "dump to a file" 0 "" ""
run build dumped.txt again.iff
expect "build the dump" 0 "Wrote again.iff: 11 messages in ENGLISH, FRENCH, GERMAN." ""
cmp -s Strings.iff again.iff || fail "the dump does not build the same file"
run dump again.iff
tail -n +2 dumped.txt >expected.txt
printf '%s\n' "$out" | tail -n +2 >got.txt
cmp -s expected.txt got.txt || fail "dumping to the output differs from dumping to a file"
grep -q '^GERMAN  = "Das Spiel oder ein f.r die Aktualisierung n.tiger Wert wurde nicht gefunden."$' \
  dumped.txt || fail "a German text with its code page bytes is not in the dump"

run list Strings.iff
case $out in
"TYPE      ID  VARIANT  FLAGS     OFFSET      SIZE  NAME
STR#       0        0  0x0010         64      "*"  Update messages
1 resource, 0 free bytes") ;;
*) fail "list: $out" ;;
esac

# A bad line: its place, the old output kept, no new file left.
printf '[1]\nENGLISH = "fine"\nFRENSH = "oops"\n' >bad.txt
run build bad.txt Strings.iff
expect "bad source" 1 "" "bad.txt:3: unknown language \"FRENSH\"
FRENSH = \"oops\"
^ near here"
cmp -s Strings.iff again.iff || fail "a bad source changed the output"
no_temporary_files "bad source"

printf '[1]\nENGLISH = "one"\nFRENCH = "un"\n[2]\nENGLISH = "two"\n' >short.txt
run build short.txt short.iff
expect "a language that stops early" 0 "Wrote short.iff: 2 messages in ENGLISH, FRENCH." \
  "short.txt: FRENCH has no text for message 2; the updater shows it empty"

run build --form list --language french Strings.txt french.iff
expect "one language" 0 "Wrote french.iff: 11 messages in FRENCH." ""
run dump french.iff
case $out in
*'[3]
ENGLISH = "Votre jeu va '*) ;;
*) fail "the one-language table does not hold the French texts: $out" ;;
esac

run build Strings.txt "no such folder/Strings.iff"
expect "missing folder" 3 "" \
  "iffstrings: cannot create no such folder/Strings.iff.~tmp (error 3)"
run build missing.txt out.iff
expect "missing source" 3 "" "iffstrings: cannot read missing.txt (error 2)"
[ -e out.iff ] && fail "a failed build made its output"

run list Strings.txt
expect "not a resource file" 1 "" \
  "iffstrings: Strings.txt is not a resource file: its header differs from a resource file's at byte 0"
run dump missing.iff
expect "missing file" 3 "" "iffstrings: cannot open missing.iff (error 2)"

printf 'IFF FILE 2.5:TYPE FOLLOWED BY SIZE\000 QUARTZ LANTERN & VORNE 1\000\000\000\000' >empty.iff
run list empty.iff
expect "an empty resource file" 0 "TYPE      ID  VARIANT  FLAGS     OFFSET      SIZE  NAME
0 resources, 0 free bytes" ""
run dump empty.iff
expect "no message table" 1 "" "iffstrings: empty.iff has no message table (STR# resource 0)"
no_temporary_files "the end"

[ "$failures" -eq 0 ] || exit 1
echo "iffstrings end-to-end: all passed"
