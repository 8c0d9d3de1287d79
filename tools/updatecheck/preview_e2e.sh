#!/usr/bin/env bash
# End-to-end: the preview of the sample update package on the sample game
# in a throw-away prefix changes nothing, and what it plans is what the
# real update then changes: the same files added, replaced and removed
# (patchcon's by its -check lines), the same registry values written, the
# same exit code. Answering No plans nothing but the stop.
#
#   preview_e2e.sh UPDATECHECK PACKAGE GAME
#
# PACKAGE is the sample package with the Linux programs; GAME is the folder
# that make_sample_game wrote.
set -u
export LC_ALL=C

updatecheck=$1
sample=$2
game=$3
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=../../sample/game-state.sh
source "$root/sample/game-state.sh"

source "$root/testing/e2e.sh"

# compare NAME FOLDER [install-sample-game options]: installs the game in
# C:\Program Files\FOLDER of a fresh prefix, previews the update, runs it,
# and compares.
compare() {
  local name=$1 folder_name=$2
  shift 2
  prefix=$sandbox/$name
  package=$sandbox/$name-package
  "$root/sample/install-sample-game" "$@" "$game/installed" "$prefix" >/dev/null ||
    fail "$name: the game was not installed"
  cp -R "$sample" "$package"
  local folder="$prefix/drive_c/Program Files/$folder_name" out=$sandbox/$name
  game_files "$folder" >"$out.files.before"
  registry_values "$prefix/system.reg" >"$out.registry.before"

  (cd "$package" && "$updatecheck" --preview "$prefix" --answer yes) \
    >"$out.plan" 2>&1 </dev/null
  status=$?
  [[ $status -eq 0 ]] || fail "$name: preview: exit code $status, expected 0"
  [[ $(tail -1 "$out.plan") == "updater would end with exit code 0, as far as can be told without the programs." ]] ||
    fail "$name: preview: last line $(tail -1 "$out.plan")"
  grep -q 'the patch would fail' "$out.plan" &&
    fail "$name: patchcon -check refuses a patch"

  game_files "$folder" >"$out.files.previewed"
  registry_values "$prefix/system.reg" >"$out.registry.previewed"
  cmp -s "$out.files.before" "$out.files.previewed" ||
    fail "$name: the preview changed files"
  cmp -s "$out.registry.before" "$out.registry.previewed" ||
    fail "$name: the preview changed the registry"

  (cd "$package" && printf 'y\n' | WINEPREFIX=$prefix ./updater >/dev/null 2>&1)
  status=$?
  [[ $status -eq 0 ]] || fail "$name: updater: exit code $status, expected 0"
  game_files "$folder" >"$out.files.after"
  registry_values "$prefix/system.reg" >"$out.registry.after"

  # The files that changed, as "added|replaced|removed PATH" below the
  # game folder: from the real run, and from the plan (its own steps, and
  # the files that patchcon's -check says the patches change).
  changed_files "$out.files.before" "$out.files.after" |
    sed -E 's/^  ([a-z]+) +/\1 /; s/  \(read-only\)$//' | sort >"$out.files.real"
  local game_path="C:\\Program Files\\$folder_name\\" line kind path
  while IFS= read -r line; do
    case $line in
      "  add $game_path"*|"  replace $game_path"*|"  remove $game_path"*)
        kind=${line%% C:*}; kind=${kind#  }
        path=${line#*"$game_path"}; path=${path%%  (from *}
        case $kind in add) kind=added ;; replace) kind=replaced ;; remove) kind=removed ;; esac
        printf '%s %s\n' "$kind" "${path//\\//}" ;;
      *": would be patched") printf 'replaced %s\n' "${line%: would*}" | tr '\\' / ;;
      *": would be added") printf 'added %s\n' "${line%: would*}" | tr '\\' / ;;
      *": would be deleted") printf 'removed %s\n' "${line%: would*}" | tr '\\' / ;;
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
  [[ -s $out.files.real ]] || fail "$name: the update changed no file"

  # The registry values written, "KEY  NAME = DATA" as system.reg holds
  # them after the real run, and as the plan writes them.
  changed_values "$out.registry.before" "$out.registry.after" |
    sed -E 's/^  (added|changed) +//; s/  \(was .*\)$//' | sort >"$out.registry.real"
  sed -nE 's/^  write HKEY_LOCAL_MACHINE\\(.*)  (.*) = (".*")  \((was .*|new)\)$/\1  "\2" = \3/p' \
    "$out.plan" | sort >"$out.registry.planned"
  diff -u "$out.registry.planned" "$out.registry.real" >"$out.registry.diff" ||
    fail "$name: the plan's registry values differ from what the update wrote:
$(cat "$out.registry.diff")"
  [[ -s $out.registry.real ]] || fail "$name: the update wrote no registry value"
}

compare chinese Qorvanel --language TraditionalChinese --sku 6 --folder Qorvanel
compare english Brightvale

# The English game is 1.2 now: the plan stops at the version test.
(cd "$package" && "$updatecheck" --preview "$prefix" --answer no) \
  >"$sandbox/plan.no" 2>&1 </dev/null
status=$?
[[ $status -eq 2 ]] || fail "preview on 1.2: exit code $status, expected 2"
grep -qx 'The update stops at line 24 \[genericversionquitifnotequal\].' "$sandbox/plan.no" ||
  fail "preview on 1.2: $(tail -3 "$sandbox/plan.no")"

# A file that the update cannot delete (read-only): the plan ends as the
# update would, with the box that names it and exit code 3.
prefix=$sandbox/read-only
"$root/sample/install-sample-game" "$game/installed" "$prefix" >/dev/null ||
  fail "read-only: the game was not installed"
chmod a-w "$prefix/drive_c/Program Files/Brightvale/ReadMe_1.1.txt"
(cd "$package" && "$updatecheck" --preview "$prefix" --answer yes) \
  >"$sandbox/plan.ro" 2>&1 </dev/null
status=$?
[[ $status -eq 3 ]] || fail "preview with a read-only file: exit code $status, expected 3"
grep -qx 'The script runs to its end, but files or values cannot be changed: its last box names them.' \
  "$sandbox/plan.ro" || fail "preview with a read-only file: $(tail -3 "$sandbox/plan.ro")"

finish "preview: the plan is what the update did"
