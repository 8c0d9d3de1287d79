#!/usr/bin/env bash
# End-to-end: the sample update package, with the Linux programs, on the
# sample game installed in throw-away prefixes of the stand-in: the game of
# each edition and language ends as version 1.2 should be, the registry
# says so, the boxes are those of the game's language, and every
# installation the update does not fit is refused with nothing changed.
#
#   sample_package_test.sh PACKAGE GAME
#
# PACKAGE is the package folder with the programs (sample/package of a
# native build); GAME is the folder that make_sample_game wrote.
set -u
export LC_ALL=C

package=$1
game=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=game-state.sh
source "$here/game-state.sh"

source "$here/../testing/e2e.sh"

readonly key='SOFTWARE\Sample Maker\Brightvale'

# install NAME [install-sample-game options]: a fresh prefix with the game,
# version 1.1 (1.0 with installed=installed-1.0 and --version 1.0).
install() {
  local name=$1
  shift
  prefix=$sandbox/$name
  "$here/install-sample-game" "$@" "$game/${installed:-installed}" "$prefix" ||
    fail "$name: the game was not installed"
}

# run ANSWER [FOLDER]: updater in the package folder (or in FOLDER, a
# copy of it) on $prefix; sets $status and $boxes (what it showed on
# standard error).
run() {
  (cd "${2:-$package}" && printf '%s\n' "$1" | WINEPREFIX=$prefix ./updater >"$sandbox/out" 2>"$sandbox/err")
  status=$?
  boxes=$(cat "$sandbox/err")
}

# expect_run WHAT STATUS BOXES
expect_run() {
  [[ $status -eq $2 ]] || fail "$1: exit code $status, expected $2"
  [[ $boxes == "$3" ]] || fail "$1: boxes
$boxes
expected
$3"
}

# The game folder of $prefix, below C:\Program Files.
game_folder() { printf '%s/drive_c/Program Files/%s' "$prefix" "$1"; }

# remember FOLDER / unchanged WHAT FOLDER: the game's files and the
# registry before, and the check that neither changed.
remember() {
  game_files "$(game_folder "$1")" >"$sandbox/files.before"
  registry_values "$prefix/system.reg" >"$sandbox/registry.before"
}
unchanged() {
  game_files "$(game_folder "$2")" | diff "$sandbox/files.before" - >/dev/null ||
    fail "$1: the game's files changed"
  registry_values "$prefix/system.reg" | diff "$sandbox/registry.before" - >/dev/null ||
    fail "$1: the registry changed"
}

# expected_game LANGUAGE_FOLDER NAVIGATION [LANGUAGE]: the files of the
# updated game, made from the installed one by hand, the web templates
# placed in LANGUAGE_FOLDER (with the navigation set when NAVIGATION is
# yes), each from res/LANGUAGE where the package has it there, else from
# res/USENGLISH.
expected_game() {
  local out=$sandbox/expected templates res=$package/res file
  rm -rf "$out"
  cp -R --preserve=mode "$game/installed" "$out"
  cp "$game/program-1.2/"* "$out/"
  cp "$game/data-1.2/Data/"* "$out/Data/"
  rm -f "$out/Data/intro.pkg" "$out/Data/ui.pkg" "$out/ReadMe_1.1.txt" "$out/Cache/"*.tmp
  cp -R "$package/files/." "$out/"
  templates=$out/UserData/Web\ Templates
  mkdir -p "$templates/$1/NeighborhoodGFX"
  # template FILE TARGET_FOLDER
  template() {
    local source=$res/${3:-USENGLISH}/$1
    [[ -f $source ]] || source=$res/USENGLISH/$1
    cp "$source" "$2/"
  }
  if [[ $2 == yes ]]; then
    for file in navigation.html publish.html; do template "$file" "$templates/$1" "${3-}"; done
    for file in "$res/USENGLISH/NeighborhoodGFX/"*; do
      template "NeighborhoodGFX/${file##*/}" "$templates/$1/NeighborhoodGFX" "${3-}"
    done
  fi
  for neighbourhood in "$templates/$1/"[0-9]_Vale_Lane; do
    for file in "$res/USENGLISH/0_Vale_Lane/"*; do
      template "0_Vale_Lane/${file##*/}" "$neighbourhood" "${3-}"
    done
  done
  cp "$res/localization_templates/ThaiHTML.txt" "$templates/Localization_Templates/"
  chmod a-w "$templates/$1/"*.html "$templates/$1/"*/* "$templates/Localization_Templates/ThaiHTML.txt" 2>/dev/null
  game_files "$out"
}

# expect_game WHAT FOLDER LANGUAGE_FOLDER NAVIGATION [LANGUAGE]
expect_game() {
  expected_game "$3" "$4" "${5-}" >"$sandbox/files.expected"
  game_files "$(game_folder "$2")" >"$sandbox/files.actual"
  diff -u "$sandbox/files.expected" "$sandbox/files.actual" >"$sandbox/files.diff" ||
    fail "$1: the game's files differ from version 1.2 (- expected, + found):
$(cat "$sandbox/files.diff")"
}

# expect_registry WHAT LINE...: the values of the game's key, one
# "name<TAB>data" line each, as system.reg writes them.
expect_registry() {
  local what=$1
  shift
  local expected found
  expected=$(printf '%s\n' "$@" | LC_ALL=C sort)
  found=$(registry_values "$prefix/system.reg" | awk -F'\t' -v key="$key" \
            'toupper($1) == toupper(key) { print $2 "\t" $3 }')
  [[ $found == "$expected" ]] || fail "$what: registry values
$found
expected
$expected"
}

question() {
  printf '[info] %s\n%s\n[y/n]? %s' "$1" "$2" "$3"
}

# The question that every run of the update asks first, answered Yes.
asked=$(question "Game Update" 'This will update your game. Continue?' y)

# The values of the US English game's key after the update.
english_1_2=($'"Install Dir"\t"C:\\\\Program Files\\\\Brightvale"' $'"Language"\t"USEnglish"'
             $'"Patch Level"\t"7"' $'"SKU"\tdword:00000001' $'"Version"\t"1.2"'
             $'"Last Update"\t"Brightvale 1.2 Update"')

# --- The US English game: updated, then updated again, which finds
# nothing to do and changes nothing. ---
install us
remember Brightvale
run y
expect_run "US English" 0 "$asked
[none] Game Update
The update is complete."
expect_game "US English" Brightvale English yes
expect_registry "US English" "${english_1_2[@]}"
grep -q '^Patch complete: 3 changed, 1 added, 1 deleted' "$sandbox/out" ||
  fail "US English: patchcon did not report the program and data patches"
remember Brightvale
run y
expect_run "second run" 0 "$asked
[none] Game Update
The update is complete."
unchanged "second run" Brightvale
grep -q '^Nothing to do: every file of this patch is already up to date' "$sandbox/out" ||
  fail "second run: patchcon did not find the game up to date"

# --- A file that the game holds open, one that the script copies over and
# one that it deletes: the update goes on past it and ends by naming it
# (exit code 3), having recorded version 1.2 already. Once the game has
# ended, the update run again finishes it: the whole of version 1.2. On
# the stand-in a file that a program runs from cannot be written or
# deleted, so the game's file is made a running program. ---
while IFS='|' read -r what file; do
  install "${what// /-}"
  held=$(game_folder Brightvale)/$file
  shown="C:\\Program Files\\Brightvale\\${file//\//\\}"
  rm -f "$held" && cp /bin/sleep "$held" || fail "$what: no program in $file"
  "$held" 60 </dev/null >/dev/null 2>&1 &
  game_pid=$!
  # Until the program runs from the file, it can still be opened for writing.
  for _ in {1..100}; do ( : >>"$held" ) 2>/dev/null || break; sleep 0.05; done
  run y
  expect_run "$what" 3 "$asked
[warning] Update Error
The update could not change these files and values:
$shown
Close the game and run the update again."
  cmp -s /bin/sleep "$held" || fail "$what: the file held open was changed"
  expect_registry "$what" "${english_1_2[@]}"
  kill "$game_pid" && wait "$game_pid" 2>/dev/null
  run y
  expect_run "$what, run again" 0 "$asked
[none] Game Update
The update is complete."
  expect_game "$what, run again" Brightvale English yes
  expect_registry "$what, run again" "${english_1_2[@]}"
done <<'EOF2'
a data file copied over|Data/ui.pkg
the old read-me, deleted|ReadMe_1.1.txt
EOF2

# --- Version 1.0: the same two patches bring it to 1.2, and a 1.1 game
# with the main program of 1.0, file by file. ---
installed=installed-1.0 install older --version 1.0
run y
expect_run "version 1.0" 0 "$asked
[none] Game Update
The update is complete."
expect_game "version 1.0" Brightvale English yes
registry_values "$prefix/system.reg" | grep -q $'"Version"\t"1.2"' ||
  fail "version 1.0: version 1.2 is not recorded"
grep -q '^Patch complete: 3 changed, 1 added, 1 deleted' "$sandbox/out" ||
  fail "version 1.0: patchcon did not report the program and data patches"
install mixed
cp "$game/program-1.0/Brightvale.exe" "$(game_folder Brightvale)/Brightvale.exe"
run y
[[ $status -eq 0 ]] || fail "1.1 with the program of 1.0: exit code $status"
expect_game "1.1 with the program of 1.0" Brightvale English yes

# --- The package unpacked where users put it, in a folder whose path
# holds blanks; and its script saved with LF line ends. ---
while IFS='|' read -r what folder convert; do
  copy=$sandbox/$folder
  mkdir -p "$copy" && cp -R "$package/." "$copy/"
  [[ -z $convert ]] || sed -i 's/\r$//' "$copy/script.txt"
  install "${what// /-}"
  run y "$copy"
  expect_run "$what" 0 "$asked
[none] Game Update
The update is complete."
  expect_game "$what" Brightvale English yes
  grep -q '^Patch complete: 3 changed, 1 added, 1 deleted' "$sandbox/out" ||
    fail "$what: patchcon did not report the program and data patches"
done <<'EOF'
a package folder with blanks|Ana Lima/Downloads/Game Update|
a script with LF line ends|lf|yes
EOF

# --- The user says No, and a running game: nothing changes. ---
install no
remember Brightvale
run n
expect_run "answer No" 2 "$(question "Game Update" \
  'This will update your game. Continue?' n)"
unchanged "answer No" Brightvale

install running
chmod a-w "$(game_folder Brightvale)/Sound.dll"  # held by the running game
remember Brightvale
run y
expect_run "game running" 2 "$asked
[warning] A file of the game cannot be changed. Please close the game and try again.
A file of the game cannot be changed. Please close the game and try again."
unchanged "game running" Brightvale

# --- A file that is none of its 1.0, 1.1 and 1.2 versions, one byte of it
# changed: a program file, or a data archive of the second patch. The two
# patches run as one refuse it, so neither changes a file, and the update
# stops before it records the new version; the Traditional Chinese
# edition's folder, patched under a temporary name, gets its own back. ---
while IFS='|' read -r what file folder options; do
  # shellcheck disable=SC2086
  install "${what// /-}" $options
  printf 'X' | dd of="$(game_folder "$folder")/$file" bs=1 seek=1000 conv=notrunc 2>/dev/null
  remember "$folder"
  run y
  expect_run "$what" 2 "$asked
[warning] Update Error
A file of the game is not the version that this update changes. Reinstall the game, then run the update.

Your game was not changed."
  unchanged "$what" "$folder"
  grep -q "${file##*/} is none of the versions that this patch knows" \
    "$sandbox/out" || fail "$what: patchcon did not name the file"
done <<'EOF'
a changed program|Brightvale.exe|Brightvale|
a changed data archive|Data/objects.pkg|Brightvale|
a changed data archive of the Traditional Chinese edition|Data/objects.pkg|Qorvanel|--language TraditionalChinese --sku 6 --folder Qorvanel
EOF

# --- French: boxes, templates and the name of the update in French. ---
install french --language French --sku 2
run y
expect_run "French" 0 "$(question "Mise $(printf '\xe0') jour du jeu" \
  "Votre jeu va $(printf '\xea')tre mis $(printf '\xe0') jour. Continuer ?" y)
[none] Mise $(printf '\xe0') jour du jeu
La mise $(printf '\xe0') jour est termin$(printf '\xe9')e."
expect_game "French" Brightvale French yes FRENCH
grep -q 'Accueil' "$(game_folder Brightvale)/UserData/Web Templates/French/navigation.html" ||
  fail "French: the navigation template is not the French one"
expect_registry "French" \
  $'"Install Dir"\t"C:\\\\Program Files\\\\Brightvale"' $'"Language"\t"French"' \
  $'"Patch Level"\t"7"' $'"SKU"\tdword:00000002' $'"Version"\t"1.2"' \
  $'"Last Update"\t"Mise \\xe0 jour 1.2 de Brightvale"'

# --- German: boxes and templates in German. ---
install german --language German
run y
[[ $status -eq 0 ]] || fail "German: exit code $status"
expect_game "German" Brightvale German yes GERMAN
grep -q 'Nachbarschaften' "$(game_folder Brightvale)/UserData/Web Templates/German/navigation.html" ||
  fail "German: the navigation template is not the German one"

# --- A data file changed by one byte: the data patch refuses it, and the
# program patch, run with it, changes nothing either; the box says why, in
# the game's language, and that the game was not changed. Then a
# read-only data file. ---
while IFS='|' read -r what language damage expected; do
  install "${what// /-}" --language "$language"
  data=$(game_folder Brightvale)/Data/objects.pkg
  case $damage in
    byte) printf 'X' | dd of="$data" bs=1 seek=100 conv=notrunc status=none ;;
    read-only) chmod a-w "$data" ;;
  esac
  run y
  [[ $status -eq 2 ]] || fail "$what: exit code $status, expected 2"
  [[ $boxes == *"$(printf '%b' "$expected")" ]] || fail "$what: boxes
$boxes
expected at their end
$(printf '%b' "$expected")"
  expect_registry "$what" \
    $'"Install Dir"\t"C:\\\\Program Files\\\\Brightvale"' $'"Language"\t"'"$language"'"' \
    $'"Patch Level"\tdword:00000003' $'"SKU"\tdword:00000001' $'"Version"\t"1.1"'
done <<'EOF'
a changed data file|German|byte|[warning] Fehler bei der Aktualisierung\nEine Datei des Spiels ist nicht die Version, die diese Aktualisierung \xe4ndert. Installieren Sie das Spiel neu und starten Sie dann die Aktualisierung.\n\nIhr Spiel wurde nicht ver\xe4ndert.
a read-only data file|USEnglish|read-only|[warning] Update Error\nA file of the game is read-only. Clear its read-only attribute, then run the update again.\n\nYour game was not changed.
EOF

# --- Edition 3, recorded as US English: corrected to UK English. ---
install uk --language USEnglish --sku 3
run y
[[ $status -eq 0 ]] || fail "UK edition: exit code $status"
expect_game "UK edition" Brightvale "English UK" yes
expect_registry "UK edition" \
  $'"Install Dir"\t"C:\\\\Program Files\\\\Brightvale"' $'"Language"\t"UKEnglish"' \
  $'"Patch Level"\t"7"' $'"SKU"\tdword:00000003' $'"Version"\t"1.2"' \
  $'"Last Update"\t"Brightvale 1.2 Update"'

# --- Traditional Chinese, edition 6: patched under a temporary name. ---
install chinese --language TraditionalChinese --sku 6 --folder Qorvanel
run y
[[ $status -eq 0 ]] || fail "Traditional Chinese: exit code $status"
expect_game "Traditional Chinese" Qorvanel "Traditional Chinese" no
[[ ! -e $(game_folder BrightvalePatchingTemp) ]] ||
  fail "Traditional Chinese: the temporary folder is left"
grep -q 'Patching Brightvale 1.2 in C:\\Program Files\\BrightvalePatchingTemp' "$sandbox/out" ||
  fail "Traditional Chinese: not patched under the temporary name"

# --- Installations that the update does not fit: made by the installer's
# options, or with the sed expression EDIT applied to system.reg. Versions
# 1.0 and 1.1, and 1.2 and its level 7 pass (an updated game is updated
# again); another version, or a level that neither 1.1 nor 1.2 has, does
# not. ---
while IFS='|' read -r what options edit expected; do
  # shellcheck disable=SC2086
  install "refused-${what// /-}" $options
  [[ -z $edit ]] || sed -i -e "$edit" "$prefix/system.reg"
  remember Brightvale
  run y
  expect_run "$what" 2 "$(printf '%b' "$expected")"
  unchanged "$what" Brightvale
done <<'EOF'
Spanish|--language Spanish||[error] Game Update\nThis update is not for the language of your game.
trial edition|--sku 9||[warning] Game Update\nThis update is not for the version of your game.
version 0.9||s/^"Version"=.*/"Version"="0.9"/|[warning] Game Update\nThis update is not for the version of your game.
version 1.3||s/^"Version"=.*/"Version"="1.3"/|[warning] Game Update\nThis update is not for the version of your game.
1.2 with the level of a later update||s/^"Version"=.*/"Version"="1.2"/; s/^"Patch Level"=.*/"Patch Level"=dword:0000000f/|[warning] Game Update\nThis update is not for the version of your game.
1.1 without its patch level||/^"Patch Level"=/d|[warning] Game Update\nThis update is not for the version of your game.
EOF

# No game at all: the registry has no install folder.
prefix=$sandbox/empty
mkdir -p "$prefix/drive_c"
printf 'WINE REGISTRY Version 2\n' >"$prefix/system.reg"
run y
expect_run "no game" 2 "[warning] Update Error
The game or a value that the update needs was not found."

finish "sample package: every case passed"
