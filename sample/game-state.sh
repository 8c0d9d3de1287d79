# The state of an installed game as sorted lines, which diff and join can
# compare: its files, and the registry values of a prefix. Sourced by
# scripts/demo and by the tests of the sample package.

# Every file below $1 as "path<TAB>size<TAB>checksum<TAB>mark", the path
# relative to $1, the mark "read-only" or "-", sorted by path.
game_files() {
  (cd "$1" && find . -type f -printf '%P\0' | LC_ALL=C sort -z |
    while IFS= read -r -d '' file; do
      mark=-
      # The mode bits, not the access check: root may write to any file.
      (( 8#$(stat -c %a "$file") & 8#222 )) || mark=read-only
      printf '%s\t%s\t%s\t%s\n' "$file" "$(stat -c %s "$file")" \
        "$(sha256sum <"$file" | cut -c1-16)" "$mark"
    done)
}

# Every registry value of the system.reg $1 (Wine's format) as
# "key<TAB>name<TAB>data", with the key's backslashes single, the name and
# the data as the file writes them; sorted.
registry_values() {
  awk '/^\[/ { key = $0; sub(/^\[/, "", key); sub(/\] [0-9]+$/, "", key)
               gsub(/\\\\/, "\\", key); next }
       /^("|@)/ && key != "" {
               at = substr($0, 1, 1) == "@" ? 2 : index($0, "\"=") + 1
               print key "\t" substr($0, 1, at - 1) "\t" substr($0, at + 1) }' "$1" |
    LC_ALL=C sort
}

# What changed between two listings of game_files, $1 before and $2 after:
# one line per file added, replaced or removed.
changed_files() {
  LC_ALL=C join -t $'\t' -a1 -a2 -e - -o 0,1.3,2.3,2.4 "$1" "$2" |
    while IFS=$'\t' read -r file before after mark; do
      note=""
      [[ $mark == read-only ]] && note="  (read-only)"
      if [[ $before == - ]]; then
        printf '  added     %s%s\n' "$file" "$note"
      elif [[ $after == - ]]; then
        printf '  removed   %s\n' "$file"
      elif [[ $before != "$after" ]]; then
        printf '  replaced  %s%s\n' "$file" "$note"
      fi
    done
}

# What changed between two listings of registry_values, $1 before and $2
# after: one line per value added, changed or removed.
changed_values() {
  awk -F'\t' 'NR == FNR { old[$1 FS $2] = $3; next }
              { new[$1 FS $2] = $3 }
              !(($1 FS $2) in old) { print "  added     " $1 "  " $2 " = " $3 }
              ($1 FS $2) in old && old[$1 FS $2] != $3 {
                print "  changed   " $1 "  " $2 " = " $3 "  (was " old[$1 FS $2] ")" }
              END { for (value in old) if (!(value in new)) {
                      split(value, part, FS); print "  removed   " part[1] "  " part[2] } }' \
    "$1" "$2"
}
