#!/usr/bin/env bash
# End-to-end: the preview of the sample update package on the sample game
# in a throw-away prefix changes nothing, and what it plans is what the
# real update then changes: the same files added, replaced and removed
# (patchcon's by its -check lines), the same registry values written, the
# same exit code, the same box where it stops. A patch that the game's
# files refuse: [execorstop] stops the update there, [exec] goes on, in the
# plan as in the run. A patch of the files that an earlier one updates:
# the check of the game as it is does not stop the plan. patchcon without
# its folder: the plan takes the registry's, as the player confirms it.
# Answering No
# plans nothing but the stop.
#
#   preview_e2e.sh UPDATECHECK PACKAGE GAME PATCHBUILD
#
# PACKAGE is the sample package with the Linux programs; GAME is the folder
# that make_sample_game wrote.
set -u
export LC_ALL=C

updatecheck=$1
sample=$2
game=$3
patchbuild=$4
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=../../sample/game-state.sh
source "$root/sample/game-state.sh"

source "$root/testing/e2e.sh"

# compare NAME FOLDER CODE [install-sample-game options]: installs the game
# in C:\Program Files\FOLDER of a fresh prefix, previews the update, runs
# it, and compares; both must end with exit code CODE. With DAMAGE set, one
# byte of that file of the game is changed first; with EDIT set, the sed
# expression EDIT is applied to the package's script.
compare() {
  local name=$1 folder_name=$2 code=$3
  shift 3
  prefix=$sandbox/$name
  package=$sandbox/$name-package
  "$root/sample/install-sample-game" "$@" "$game/installed" "$prefix" >/dev/null ||
    fail "$name: the game was not installed"
  cp -R "$sample" "$package"
  [[ -z ${ADD-} ]] || cp "$ADD" "$package/" || fail "$name: $ADD was not added"
  local folder="$prefix/drive_c/Program Files/$folder_name" out=$sandbox/$name
  if [[ -n ${DAMAGE-} ]]; then
    printf 'x' | dd of="$folder/$DAMAGE" bs=1 seek=10 conv=notrunc 2>/dev/null ||
      fail "$name: $DAMAGE was not changed"
  fi
  if [[ -n ${EDIT-} ]]; then
    sed -i -e "$EDIT" "$package/script.txt"
  fi
  game_files "$folder" >"$out.files.before"
  registry_values "$prefix/system.reg" >"$out.registry.before"

  "$updatecheck" --preview "$prefix" "$package" --answer yes \
    >"$out.plan" 2>&1 </dev/null
  status=$?
  [[ $status -eq $code ]] || fail "$name: preview: exit code $status, expected $code"
  [[ $(tail -1 "$out.plan") == "updater would end with exit code $code"@(.|", as far as can be told without the programs.") ]] ||
    fail "$name: preview: last line $(tail -1 "$out.plan")"
  if [[ -z ${DAMAGE-} ]] && grep -q 'the patch would fail' "$out.plan"; then
    fail "$name: patchcon -check refuses a patch"
  fi

  game_files "$folder" >"$out.files.previewed"
  registry_values "$prefix/system.reg" >"$out.registry.previewed"
  cmp -s "$out.files.before" "$out.files.previewed" ||
    fail "$name: the preview changed files"
  cmp -s "$out.registry.before" "$out.registry.previewed" ||
    fail "$name: the preview changed the registry"

  (cd "$package" && printf "${ANSWERS-y\\n}" | WINEPREFIX=$prefix ./updater >/dev/null 2>"$out.boxes")
  status=$?
  [[ $status -eq $code ]] || fail "$name: updater: exit code $status, expected $code"
  # The last box of the plan is the last box of the run.
  local box
  box=$(grep '^  box ' "$out.plan" | tail -1 | sed -E 's/^  box \[[a-z]+\] [^:]*: //')
  grep -qxF "$box" "$out.boxes" ||
    fail "$name: the plan's last box \"$box\" is not the run's:
$(cat "$out.boxes")"
  game_files "$folder" >"$out.files.after"
  registry_values "$prefix/system.reg" >"$out.registry.after"

  # The files that changed, as "added|replaced|removed PATH" below the
  # game folder: from the real run, and from the plan (its own steps, and
  # the files that patchcon's -check says the patches change, when the
  # check passes: a patch that it refuses changes nothing).
  changed_files "$out.files.before" "$out.files.after" |
    sed -E 's/^  ([a-z]+) +/\1 /; s/  \(read-only\)$//' | sort >"$out.files.real"
  local game_path="C:\\Program Files\\$folder_name\\" line kind path checked=""
  while IFS= read -r line; do
    case $line in
      "  add $game_path"*|"  replace $game_path"*|"  remove $game_path"*)
        kind=${line%% C:*}; kind=${kind#  }
        path=${line#*"$game_path"}; path=${path%%  (from *}
        case $kind in add) kind=added ;; replace) kind=replaced ;; remove) kind=removed ;; esac
        printf '%s %s\n' "$kind" "${path//\\//}" ;;
      *": would be patched"*) checked+="replaced ${line%: would*}"$'\n' ;;
      *": would be added"*) checked+="added ${line%: would*}"$'\n' ;;
      *": would be deleted"*) checked+="removed ${line%: would*}"$'\n' ;;
      "  the patch applies"*) printf '%s' "$checked" | tr '\\' /; checked="" ;;
      "  the patch would fail"*) checked="" ;;
    esac
  done <"$out.plan" | sort -u >"$out.files.planned"
  # A file replaced by one of the same bytes does not show as changed.
  while read -r kind path; do
    [[ $kind == replaced ]] || { echo "$kind $path"; continue; }
    grep -q "^$path	" "$out.files.before" &&
      [[ $(grep "^$path	" "$out.files.before" | cut -f3) == \
         $(grep "^$path	" "$out.files.after" | cut -f3) ]] && continue
    echo "$kind $path"
  done <"$out.files.planned" | sort >"$out.files.planned-changes"
  diff -u "$out.files.planned-changes" "$out.files.real" >"$out.files.diff" ||
    fail "$name: the plan's files differ from what the update changed:
$(cat "$out.files.diff")"
  # A damaged file refuses both patches, run as one: then nothing changes.
  [[ -n ${DAMAGE-} || -s $out.files.real ]] || fail "$name: the update changed no file"

  # The registry values written, "KEY  NAME = DATA" as system.reg holds
  # them after the real run, and as the plan writes them.
  changed_values "$out.registry.before" "$out.registry.after" |
    sed -E 's/^  (added|changed) +//; s/  \(was .*\)$//' | sort >"$out.registry.real"
  sed -nE 's/^  write HKEY_LOCAL_MACHINE\\(.*)  (.*) = (".*")  \((was .*|new)\)$/\1  "\2" = \3/p' \
    "$out.plan" | sort >"$out.registry.planned"
  diff -u "$out.registry.planned" "$out.registry.real" >"$out.registry.diff" ||
    fail "$name: the plan's registry values differ from what the update wrote:
$(cat "$out.registry.diff")"
  [[ $code -ne 0 || -s $out.registry.real ]] || fail "$name: the update wrote no registry value"
}

DAMAGE=Data/intro.pkg compare execorstop-refused Brightvale 2
grep -qx 'The update stops at line [0-9]* \[execorstop\]\.' "$sandbox/execorstop-refused.plan" ||
  fail "execorstop refused: $(tail -4 "$sandbox/execorstop-refused.plan")"
grep -q '^Data\\intro\.pkg: is not the version that this patch deletes$' "$sandbox/execorstop-refused.plan" ||
  fail "execorstop refused: the plan does not name the file at fault"
DAMAGE=Data/intro.pkg EDIT="s/^\[execorstop\] 'patchcon/[exec] 'patchcon/" \
  compare exec-refused Brightvale 0
grep -q "^  \[exec\] goes on whatever the program ends with" "$sandbox/exec-refused.plan" ||
  fail "exec refused: the plan does not say that [exec] goes on"
# A patch from 1.2 to a later version, run after program.patch, which
# makes 1.2 of the same files.
mkdir -p "$sandbox/later" && cp -R "$game/program-1.2/." "$sandbox/later/" &&
  printf 'later' >>"$sandbox/later/Brightvale.exe" &&
  "$patchbuild" --product "Brightvale 1.3" "$game/program-1.2" "$sandbox/later" \
    "$sandbox/later.patch" >/dev/null || fail "the later patch was not made"
ADD=$sandbox/later.patch EDIT="/^\[execorstop\] 'patchcon program/a [execorstop] 'patchcon later.patch \"%%GAME_PATH%%\"'" \
  compare patches-in-turn Brightvale 0
grep -q '^  patchcon -check: 5, on the files as they are before program.patch changes them' \
  "$sandbox/patches-in-turn.plan" ||
  fail "patches in turn: the plan does not say why the check does not count:
$(grep -A3 'later.patch' "$sandbox/patches-in-turn.plan")"
# patchcon without the folder asks to confirm the registry's: Yes, as
# the preview takes it. (One patch alone: of several names on a line, the
# last is the folder; and a second patchcon would find no answer left, as
# the first reads ahead of what it asks.)
ANSWERS='y\ny\n' EDIT="s/^\[execorstop\] 'patchcon program.patch data.patch \"%%GAME_PATH%%\"'/[execorstop] 'patchcon program.patch'/" \
  compare no-folder Brightvale 0
compare chinese Qorvanel 0 --language TraditionalChinese --sku 6 --folder Qorvanel
compare english Brightvale 0

# The English game is 1.2 now, which the update may run on again: the
# plan passes the version tests and stops at the question, answered No.
(cd "$package" && "$updatecheck" --preview "$prefix" --answer no) \
  >"$sandbox/plan.no" 2>&1 </dev/null
status=$?
[[ $status -eq 2 ]] || fail "preview on 1.2: exit code $status, expected 2"
grep -qx 'The update stops at line [0-9]* \[begin\]\.' "$sandbox/plan.no" ||
  fail "preview on 1.2: $(tail -3 "$sandbox/plan.no")"

# A read-only file of the game: one that the update deletes ends the plan
# as the update would, with the box that names it and exit code 3; one of
# the data patch makes the check tell why the patch would fail.
while IFS='|' read -r what file code line; do
  prefix=$sandbox/${what// /-}
  "$root/sample/install-sample-game" "$game/installed" "$prefix" >/dev/null ||
    fail "$what: the game was not installed"
  chmod a-w "$prefix/drive_c/Program Files/Brightvale/$file"
  (cd "$package" && "$updatecheck" --preview "$prefix" --answer yes) \
    >"$sandbox/plan.$code" 2>&1 </dev/null
  status=$?
  [[ $status -eq $code ]] || fail "$what: exit code $status, expected $code"
  grep -qxF "$line" "$sandbox/plan.$code" || fail "$what: $(cat "$sandbox/plan.$code")"
done <<'EOF'
a read-only file to delete|ReadMe_1.1.txt|3|The script runs to its end, but files or values cannot be changed: its last box names them.
a read-only data file|Data/objects.pkg|2|  the patch would fail (patchcon -check: 72: a file of the game is read-only), and patchcon would change nothing
EOF

finish "preview: the plan is what the update did"
