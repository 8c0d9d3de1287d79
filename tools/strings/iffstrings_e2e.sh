#!/bin/sh
# End-to-end: the real iffstrings program in a throw-away folder: its
# usage, the round trip of a strings source, the conversion of UTF-8 texts
# to their languages' code pages (by the system's own conversions in a
# Windows build), listings, and the exact messages and exit codes of every
# kind of failure.
#
#   iffstrings_e2e.sh IFFSTRINGS SAMPLE_SOURCE [RUNNER]
#
# RUNNER runs a Windows build (under wine64); its line ends are dropped.
set -u
# Bytes are bytes: the script compares them as they are.
LC_ALL=C
export LC_ALL
tool=$1
sample=$2
runner=${3:-}

. "$(dirname "$0")/../../testing/e2e.sh"
cd "$sandbox" || exit 1

# Runs the tool; sets $status, $out and $err.
run() {
  $runner "$tool" "$@" >out.txt 2>err.txt </dev/null
  status=$?
  out=$(tr -d '\r\000' <out.txt)
  err=$(tr -d '\r\000' <err.txt)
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
run dump a.iff --form list
expect "option of another command" 2 "" \
  "iffstrings: --form and --allow-missing belong to build
$usage_hint"
run list a.iff --raw
expect "option of other commands" 2 "" \
  "iffstrings: --language and --raw belong to build and dump
$usage_hint"

# The sample source builds, and what it dumps builds the same file.
cp "$sample" Strings.txt
run build Strings.txt Strings.iff
expect "build" 0 "Wrote Strings.iff: 21 messages in ENGLISH, FRENCH, GERMAN." ""
run dump Strings.iff dumped.txt
expect "dump to a file" 0 "" ""
run build dumped.txt again.iff
expect "build the dump" 0 "Wrote again.iff: 21 messages in ENGLISH, FRENCH, GERMAN." ""
cmp -s Strings.iff again.iff || fail "the dump does not build the same file"
run dump again.iff
tail -n +2 dumped.txt >expected.txt
printf '%s\n' "$out" | tail -n +2 >got.txt
cmp -s expected.txt got.txt || fail "dumping to the output differs from dumping to a file"
grep -q '^GERMAN  = "Das Spiel oder ein für die Aktualisierung nötiger Wert wurde nicht gefunden."$' \
  dumped.txt || fail "a German text is not in the dump as UTF-8"
run dump Strings.iff raw.txt --raw
grep -q "^GERMAN  = \"Das Spiel oder ein f$(printf '\374')r die" raw.txt ||
  fail "a raw dump does not hold the code page's bytes"
run build raw.txt raw.iff --raw
cmp -s Strings.iff raw.iff || fail "the raw dump does not build the same file"

# UTF-8 texts in the code pages of their languages: the same file as the
# bytes of those code pages written as escapes.
printf '%s\n' '[1]' 'comment  = "Caption"' 'ENGLISH  = "Update version"' \
  'ITALIAN  = "Aggiornamento più recente"' \
  'SPANISH  = "Actualización de versión"' 'JAPANESE = "更新"' \
  'POLISH   = "Aktualizacja ł"' 'KOREAN   = "업"' >languages.txt
printf '%s\n' '[1]' 'comment  = "Caption"' 'ENGLISH  = "Update version"' \
  'ITALIAN  = "Aggiornamento pi\xF9 recente"' \
  'SPANISH  = "Actualizaci\xF3n de versi\xF3n"' 'JAPANESE = "\x8D\x58\x90\x56"' \
  'POLISH   = "Aktualizacja \xB3"' 'KOREAN   = "\xBE\xF7"' >bytes.txt
run build languages.txt languages.iff
expect "UTF-8 texts" 0 \
  "Wrote languages.iff: 1 messages in ENGLISH, ITALIAN, SPANISH, JAPANESE, POLISH, KOREAN." ""
run build bytes.txt bytes.iff --raw
cmp -s languages.iff bytes.iff || fail "UTF-8 texts are not in their code pages"
run dump languages.iff languages-dumped.txt
grep -q '^SPANISH  = "Actualización de versión"$' languages-dumped.txt &&
  grep -q '^JAPANESE = "更新"$' languages-dumped.txt ||
  fail "the dump does not give the texts back as UTF-8"
run build languages-dumped.txt languages-again.iff
cmp -s languages.iff languages-again.iff || fail "the UTF-8 dump does not build the same file"
printf '\357\273\277' | cat - languages.txt >bom.txt
run build bom.txt bom.iff
cmp -s languages.iff bom.iff || fail "a byte-order mark changes the file"
printf '%s\n' '[1]' 'ENGLISH  = "x"' 'JAPANESE = "更新é"' >cannot.txt
run build cannot.txt cannot.iff
expect "a character without a form in the code page" 1 "" \
  "cannot.txt:3:15: the character é (U+00E9) has no form in code page 932 of JAPANESE
JAPANESE = \"更新é\"
              ^ near here"
printf '[1]\nENGLISH = "a\000b"\n[2]\nENGLISH = "c"\n' >zero.txt
run build zero.txt zero.iff
case $err in
"zero.txt:2: a NUL byte: a source cannot hold the byte 0 (is the file saved as UTF-16?)"*) ;;
*) fail "a NUL byte: $err" ;;
esac
[ "$status" -eq 1 ] || fail "a NUL byte: exit code $status"
[ -e cannot.iff ] || [ -e zero.iff ] && fail "a refused source made its output"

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
expect "a language that stops early" 1 "" \
  "short.txt:4: FRENCH has no text for message 2; the updater shows it empty
iffstrings: texts are missing; --allow-missing builds the file anyway"
[ -e short.iff ] && fail "a source with missing texts made its output"
run build short.txt short.iff --allow-missing
expect "a language that stops early, allowed" 0 "Wrote short.iff: 2 messages in ENGLISH, FRENCH." \
  "short.txt:4: FRENCH has no text for message 2; the updater shows it empty"
printf '[1]\nENGLISH = "one"\nFRENCH = "un"\n[2]\nENGLISH = "two"\n[3]\nENGLISH = "three"\nFRENCH = "trois"\n' >gap.txt
run build gap.txt gap.iff
expect "a text missing in the middle" 1 "" \
  "gap.txt:4: FRENCH has no text for message 2; the updater shows it empty
iffstrings: texts are missing; --allow-missing builds the file anyway"
run build gap.txt gap.iff --allow-missing
expect "a text missing in the middle, allowed" 0 "Wrote gap.iff: 3 messages in ENGLISH, FRENCH." \
  "gap.txt:4: FRENCH has no text for message 2; the updater shows it empty"
run dump gap.iff
case $out in
  *'FRENCH  = "un"'*'FRENCH  = ""'*'FRENCH  = "trois"'*) ;;
  *) fail "the gap is not built empty: $out" ;;
esac
printf '[1]\nFRENCH = "un"\n' >french-only.txt
run build french-only.txt french-only.iff
expect "no ENGLISH" 1 "" \
  "french-only.txt: ENGLISH has no texts; a language without texts of its own shows the ENGLISH ones, so the updater would show it empty
iffstrings: texts are missing; --allow-missing builds the file anyway"
printf '[1]\nENGLISH = "%%s was not found."\nFRENCH = "introuvable"\n' >percent.txt
run build percent.txt percent.iff
expect "a translation without the %s" 0 "Wrote percent.iff: 1 messages in ENGLISH, FRENCH." \
  "percent.txt:3: the FRENCH text of message 1 has the % sequences none, the ENGLISH text \"%s\""

run build --form list --language french Strings.txt french.iff
expect "one language" 0 "Wrote french.iff: 21 messages in FRENCH." ""
run dump french.iff french-dumped.txt
grep -q '^FRENCH  = "Votre jeu va être mis à jour. Continuer ?"$' french-dumped.txt ||
  fail "the one-language table is not dumped as FRENCH: $(cat french-dumped.txt)"
grep -q '^ENGLISH' french-dumped.txt && fail "the one-language table has ENGLISH texts"
run build french-dumped.txt french-again.iff --form list --language french
cmp -s french.iff french-again.iff || fail "the one-language dump does not build the same file"
run dump french.iff --language german
case $out in
*'GERMAN  = "Votre jeu va '*) ;;
*) fail "--language does not name the one language: $out" ;;
esac
run dump Strings.iff --language german
expect "--language on a table of every language" 1 "" \
  "iffstrings: Strings.iff holds the texts of every language; --language is for a table of one language"

run build Strings.txt "no such folder/Strings.iff"
expect "missing folder" 3 "" \
  "iffstrings: cannot create no such folder/Strings.iff.~tmp: the folder does not exist (error 3)"
run build missing.txt out.iff
expect "missing source" 3 "" "iffstrings: cannot read missing.txt: the file does not exist (error 2)"
[ -e out.iff ] && fail "a failed build made its output"

run list Strings.txt
expect "not a resource file" 1 "" \
  "iffstrings: Strings.txt is not a resource file: its header differs from a resource file's at byte 0"
run dump missing.iff
expect "missing file" 3 "" "iffstrings: cannot open missing.iff: the file does not exist (error 2)"

printf 'IFF FILE 2.5:TYPE FOLLOWED BY SIZE\000 QUARTZ LANTERN & VORNE 1\000\000\000\000' >empty.iff
run list empty.iff
expect "an empty resource file" 0 "TYPE      ID  VARIANT  FLAGS     OFFSET      SIZE  NAME
0 resources, 0 free bytes" ""
run dump empty.iff
expect "no message table" 1 "" "iffstrings: empty.iff has no message table (STR# resource 0)"
no_temporary_files "the end"

finish "iffstrings end-to-end: all passed"
