# The message boxes of a Windows program run under Wine with the calls of
# MessageBoxA traced (WINEDEBUG=+relay, RelayInclude user32.MessageBoxA),
# from the trace, as the Linux stand-in writes a box: "[KIND] CAPTION",
# then the text.
#
#   awk -f message-boxes.awk TRACE
function hex(digits,   value, i) {
  value = 0
  for (i = 1; i <= length(digits); i++)
    value = value * 16 + index("0123456789abcdef", tolower(substr(digits, i, 1))) - 1
  return value
}
# The text of a string as the trace writes it (C escapes, \xHH).
function unescape(s,   out, i, c) {
  out = ""
  for (i = 1; i <= length(s); i++) {
    c = substr(s, i, 1)
    if (c != "\\") { out = out c; continue }
    c = substr(s, ++i, 1)
    if (c == "n") out = out "\n"
    else if (c == "r") out = out "\r"
    else if (c == "t") out = out "\t"
    else if (c == "x") { out = out sprintf("%c", hex(substr(s, i + 1, 2))); i += 2 }
    else out = out c
  }
  return out
}
# The quoted string that starts at the first quote of s; |rest| gets
# what follows its closing quote.
function quoted(s,   i, c) {
  s = substr(s, index(s, "\"") + 1)
  for (i = 1; i <= length(s); i++) {
    c = substr(s, i, 1)
    if (c == "\\") { i++; continue }
    if (c == "\"") { rest = substr(s, i + 1); return substr(s, 1, i - 1) }
  }
  rest = ""
  return s
}
/:Call user32\.MessageBoxA\(/ {
  text = quoted($0)
  caption = quoted(rest)
  style = rest
  sub(/^,/, "", style)
  sub(/\).*/, "", style)
  icon = int(hex(style) / 16) % 16
  kind = icon == 1 ? "error" : icon == 3 ? "warning" : icon == 2 || icon == 4 ? "info" : "none"
  printf "[%s] %s\n%s\n", kind, unescape(caption), unescape(text)
}
