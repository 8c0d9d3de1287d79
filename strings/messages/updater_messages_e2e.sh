#!/bin/sh
# End-to-end: the real updater in throw-away package folders, without a
# message file, with a damaged one and with the sample one, switching
# languages by script.
#
#   updater_messages_e2e.sh UPDATER SAMPLE_STRINGS [RUNNER]
#
# SAMPLE_STRINGS is the sample package's message file, made by the build.
#
# With a RUNNER (wine64 for a Windows build) boxes are real message boxes
# whose texts cannot be read here: only exit codes and files are checked.
set -u
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
updater=$(absolute "$1")
sample=$(absolute "$2")
runner=${3:-}

. "$(dirname "$0")/../../testing/e2e.sh"
if [ -z "$runner" ]; then
  WINEPREFIX=$sandbox/prefix
  export WINEPREFIX
  mkdir -p "$WINEPREFIX"
fi

# A fresh package folder $1 with script.txt holding the lines $2...
new_package() {
  package=$sandbox/$1
  rm -rf "$package"
  mkdir -p "$package"
  shift
  printf '%s\r\n' "$@" > "$package/script.txt"
}

sample_strings() {
  cp "$sample" "$package/Strings.iff" ||
    fail "the sample message file is missing"
  cp "$package/Strings.iff" "$sandbox/Strings.iff.made"
}

# Runs the updater in the package folder; sets $status and $shown.
run_updater() {
  shown=$(cd "$package" && $runner "$updater" 2>&1 </dev/null)
  status=$?
}

expect() {
  what=$1 expected_status=$2 expected_shown=$3
  [ "$status" -eq "$expected_status" ] ||
    fail "$what: exit code $status, expected $expected_status"
  [ -n "$runner" ] || [ "$shown" = "$expected_shown" ] ||
    fail "$what: shown
$shown
expected
$expected_shown"
}

expect_files() {
  what=$1
  shift
  listed=$(cd "$package" && ls -A | tr '\n' '|')
  wanted=$(printf '%s\n' "$@" | sort | tr '\n' '|')
  [ "$listed" = "$wanted" ] || fail "$what: files $listed, expected $wanted"
}

not_found='[warning] Error!
strings.iff not found!'

# Without a loadable message file: one fixed box, exit code 6, and the
# script is not run (its folder is not made); nothing is created.
new_package missing "[md] 'made by the script'"
run_updater
expect "no message file" 6 "$not_found"
expect_files "no message file" script.txt

new_package damaged "[md] 'made by the script'"
printf 'IFF FILE 2.5 and no more' > "$package/Strings.iff"
run_updater
expect "damaged message file" 6 "$not_found"
expect_files "damaged message file" Strings.iff script.txt

new_package other "[md] 'made by the script'"
printf 'IFF FILE 2.5:TYPE FOLLOWED BY SIZE\000 QUARTZ LANTERN & VORNE 1\000\000\000\000' \
  > "$package/Strings.iff"
run_updater
expect "message file without messages" 6 "$not_found"
expect_files "message file without messages" Strings.iff script.txt

# With the sample file every box is in the current language; a language
# without texts of its own shows the English ones. The file is not written.
closing() {
  printf '[none] %s\n%s' "$1" "$2"
}
for case in \
  "English|Game Update|The update is complete." \
  "FRENCH|Mise $(printf '\340') jour du jeu|La mise $(printf '\340') jour est termin$(printf '\351')e." \
  "german|Spielaktualisierung|Die Aktualisierung ist abgeschlossen." \
  "SPANISH|Game Update|The update is complete."; do
  language=${case%%|*}
  rest=${case#*|}
  caption=${rest%%|*}
  text=${rest#*|}
  new_package "language-$language" "[setlanguage] '$language'" "[md] 'made'"
  sample_strings
  run_updater
  expect "closing box in $language" 0 "$(closing "$caption" "$text")"
  expect_files "closing box in $language" Strings.iff made script.txt
  cmp -s "$package/Strings.iff" "$sandbox/Strings.iff.made" ||
    fail "$language: the message file was written"
done

# A message stored into a variable is taken in the language current then.
new_package stored "[setlanguage] 'GERMAN'" "[set] '%%TITLE%%' 'STRING_1'" \
  "[setlanguage] 'FRENCH'" "[md] '%%TITLE%%'"
sample_strings
run_updater
expect "stored message" 0 "$(closing "Mise $(printf '\340') jour du jeu" \
  "La mise $(printf '\340') jour est termin$(printf '\351')e.")"
expect_files "stored message" Spielaktualisierung Strings.iff script.txt

finish "all cases passed"
