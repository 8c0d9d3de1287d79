#include "tools/updatecheck/script_walk.h"

#include <cstring>
#include <utility>

#include "tools/updatecheck/argument_names.h"
#include "tools/updatecheck/closest_name.h"
#include "updater/run_script.h"
#include "updater/script_text.h"

namespace updatecheck {
namespace {

using updater::CutSpan;

// Line ends count as blanks, and so does the empty string.
bool IsBlank(const std::string& text) {
  return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  // Without this return, substr would be given npos as its start and would throw.
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The first line of |text|, shortened, with "..." where it was cut.
std::string Shortened(const std::string& text) {
  constexpr size_t kLongest = 40;
  size_t end = text.find_first_of("\r\n");
  // Decided before end is changed below. A text of exactly 40 bytes without a line end stays
  // whole, while "ab\r\ncd" becomes "ab...".
  const bool cut = end != std::string::npos || text.size() > kLongest;
  if (end == std::string::npos) end = text.size();
  if (end > kLongest) end = kLongest;
  return text.substr(0, end) + (cut ? "..." : "");
}

// |text| as a report quotes it.
std::string Excerpt(const std::string& text) {
  return "'" + Shortened(text) + "'";
}

size_t LineOf(const std::string& script, size_t position) {
  size_t line = 0;
  size_t column = 0;
  LineAndColumn(script, position, &line, &column);
  return line;
}

std::string OnLine(const std::string& script, size_t position) {
  return "line " + std::to_string(LineOf(script, position));
}

// Counts from 0: 0 gives "first" and 6 gives "argument 7".
std::string Ordinal(size_t k) {
  static const char* const kWords[] = {"first",  "second", "third",
                                       "fourth", "fifth",  "sixth"};
  return k < 6 ? kWords[k] : "argument " + std::to_string(k + 1);
}

// Taken from updater's own table, so that a suggestion names a command that updater knows.
std::vector<std::string> CommandNames() {
  std::vector<std::string> names;
  for (const updater::CommandEntry& entry : updater::AllCommands())
    names.push_back(entry.name);
  return names;
}

// Encoding: what updater reads as other text than an editor shows. Line
// ends need no check: updater ends a line at CR LF and at LF alike. False
// when the script cannot be walked at all.
bool CheckEncoding(const std::string& script, Findings* findings) {
  const bool utf16_mark =
      script.size() >= 2 && ((script[0] == '\xFF' && script[1] == '\xFE') ||
                             (script[0] == '\xFE' && script[1] == '\xFF'));
  const bool utf16_text = script.size() >= 2 && script.find('\0') < 2 &&
                          script.find('\0') != std::string::npos;
  if (utf16_mark || utf16_text) {
    findings->Error(0,
                    "the script is UTF-16 text: updater reads bytes and stops "
                    "at the first zero byte, so it runs nothing; save the "
                    "script as ANSI text (the code page of its texts)");
    return false;
  }
  if (script.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    findings->Warning(0,
                      "the script starts with a UTF-8 byte order mark: "
                      "updater reads ANSI bytes, so texts beyond ASCII "
                      "would be wrong; save the script as ANSI text");
  }
  const size_t zero = script.find('\0');
  if (zero != std::string::npos) {
    findings->Error(zero,
                    "zero byte: updater reads the script only up to "
                    "here, and nothing after it runs");
  }
  return true;
}

class Walker {
 public:
  Walker(const std::string& read, Findings* findings)
      : script_(read), text_(read), findings_(findings) {}

  std::vector<CommandUse> Walk();

  // Where a command's arguments stand in double quotes: the span from the
  // first double quote to the end of the last quoted word that the command
  // takes, which holds no single quote.
  struct Doubled {
    size_t begin;
    size_t end;
  };
  const std::vector<Doubled>& doubled() const { return doubled_; }

 private:
  void FindDoubleQuotes(const CommandUse& use);
  void CheckName(const CommandUse& use, bool bracket, size_t cut_from);
  void CutArguments(CommandUse* use);
  // False when the argument is lacking: the arguments after it are then
  // not reported, as they lack theirs for the same reason.
  bool CheckArgument(const CommandUse& use, size_t k, const Argument& argument);
  void CheckAfterLastArgument(const CommandUse& use);
  void CheckLineList(const CommandUse& use, const CutSpan& line,
                     bool ended_by_empty);

  const std::string& script_;
  updater::ScriptText text_;
  Findings* findings_;
  std::vector<Doubled> doubled_;
};

std::vector<CommandUse> Walker::Walk() {
  std::vector<CommandUse> uses;
  for (;;) {
    const size_t cut_from = text_.Position();
    CommandUse use;
    use.name = updater::CutCommandName(text_, &use.position);
    const bool bracket = use.position != cut_from;
    if (use.name.empty()) {
      const bool closed = text_.Position() != use.position;
      if (closed && script_.find(']', text_.Position()) != std::string::npos) {
        findings_->Error(use.position - (bracket ? 1 : 0),
                         "the empty name [] ends the script: nothing after "
                         "it runs");
      } else if (bracket && !closed && !IsBlank(script_.substr(use.position))) {
        findings_->Error(use.position - 1,
                         "'[' without its ']': the script ends here");
      }
      return uses;
    }
    use.entry = updater::FindCommandEntry(use.name);
    CheckName(use, bracket, cut_from);
    if (use.entry != nullptr) {
      FindDoubleQuotes(use);
      CutArguments(&use);
    }
    uses.push_back(std::move(use));
  }
}

// Gives at most one finding for a name. The cases go from the one that explains most to the plain
// unknown name, and each returns so that one slip is not reported twice.
void Walker::CheckName(const CommandUse& use, bool bracket, size_t cut_from) {
  const std::string shown = "[" + use.name + "]";
  // For "[del 'a.txt'" followed by "[begin]" on the next line, the name reaches from "del" to the
  // ']' after "begin", so both commands are lost.
  if (use.name.find_first_of("\r\n") != std::string::npos) {
    const size_t end = use.position + use.name.size();
    findings_->Error(use.position,
                     "the command name runs across lines up to the ']' on " +
                         OnLine(script_, end) +
                         " (a missing ']'?): it names no command, and "
                         "nothing up to there runs");
    return;
  }
  if (!bracket) {
    findings_->Error(use.position, "']' without its '[': " + Excerpt(use.name) +
                                       (use.entry != nullptr
                                            ? " runs as a command"
                                            : " is taken as a command name"));
    return;
  }
  // Text before the name on its line that no command took: a remark.
  size_t line_start = script_.rfind('\n', use.position);
  line_start = line_start == std::string::npos ? 0 : line_start + 1;
  // Starts no earlier than the end of what was already cut: in "[begin] [del] 'x'" the text before
  // [del] is one blank and not "[begin]", so it is no remark.
  const size_t from = line_start > cut_from ? line_start : cut_from;
  const std::string before =
      Trimmed(script_.substr(from, use.position - 1 - from));
  const bool in_remark = !before.empty();
  if (use.entry != nullptr) {
    // A known command is still added to the list by Walk, because updater runs it; the later rules
    // therefore treat it like any other.
    if (in_remark) {
      findings_->Warning(use.position - 1,
                         shown + " stands in a remark (" + Excerpt(before) +
                             ") and runs all the same: remarks must hold no "
                             "square brackets");
    }
    return;
  }
  if (in_remark) {
    findings_->Warning(use.position - 1,
                       shown +
                           " in a remark names no command and is skipped; "
                           "remarks should hold no square brackets");
    return;
  }
  std::string text = "unknown command " + shown + ": updater skips it";
  const std::string trimmed = Trimmed(use.name);
  std::string closest;
  // Handles "[ del]": updater compares the name with its blanks, so " del" is unknown although
  // "del" is a command. The trimmed name is then a sure suggestion and no search for a close one
  // is needed.
  if (trimmed != use.name && updater::FindCommandEntry(trimmed) != nullptr) {
    text = "blanks inside the brackets: " + shown +
           " names no command, and updater skips it";
    closest = trimmed;
  } else {
    closest = ClosestName(use.name, CommandNames());
  }
  if (!closest.empty()) text += "; did you mean [" + closest + "]?";
  findings_->Error(use.position, text);
}

void Walker::FindDoubleQuotes(const CommandUse& use) {
  const std::string forms = use.entry->arguments;
  if (forms.empty()) return;
  const size_t from = text_.Position();
  size_t end = script_.find_first_of("\r\n", from);
  if (end == std::string::npos) end = script_.size();
  const size_t first = script_.find_first_not_of(" \t", from);
  if (first >= end || script_[first] != '"') return;
  // The quoted words one after the other, as many as the command takes: a
  // remark after them keeps its own quotes and apostrophes.
  const size_t wanted =
      forms.find('*') == std::string::npos ? forms.size() : std::string::npos;
  size_t last = first;
  for (size_t taken = 0; taken < wanted; ++taken) {
    const size_t open = script_.find_first_not_of(" \t", last);
    if (open >= end || script_[open] != '"') break;
    const size_t close = script_.find('"', open + 1);
    if (close >= end) break;
    last = close + 1;
  }
  // A double quote that is never closed: the rest of the line.
  if (last == first) last = end;
  if (script_.find('\'', first) < last) return;
  doubled_.push_back(Doubled{first, last});
}

void Walker::CutArguments(CommandUse* use) {
  const std::string forms = use->entry->arguments;
  CutSpan line_span;
  updater::ScriptText line("");
  updater::ScriptText* from = &text_;
  if (use->entry->line_list) {
    line = updater::CutLine(text_, &line_span);
    from = &line;
  }
  bool ended_by_empty = false;
  bool lacking = false;
  for (size_t k = 0; k < forms.size(); ++k) {
    const bool repeats = k + 1 < forms.size() && forms[k + 1] == '*';
    if (forms[k] == '*') break;
    do {
      Argument argument;
      argument.form = forms[k];
      argument.text = forms[k] == 'T'
                          ? updater::CutTarget(*from, &argument.span)
                          : updater::CutQuoted(*from, &argument.span);
      if (repeats && argument.text.empty()) {
        ended_by_empty = argument.span.opened;
        break;
      }
      use->arguments.push_back(std::move(argument));
      if (!lacking)
        lacking = !CheckArgument(*use, use->arguments.size() - 1,
                                 use->arguments.back());
    } while (repeats);
  }
  if (use->entry->line_list) {
    CheckLineList(*use, line_span, ended_by_empty);
  } else {
    CheckAfterLastArgument(*use);
  }
}

bool Walker::CheckArgument(const CommandUse& use, size_t k,
                           const Argument& argument) {
  const std::string which =
      "the " + Ordinal(k) + " argument of [" + use.name + "]";
  const std::string meaning = ArgumentMeaning(use.name, k);
  const std::string lacks = "[" + use.name + "] lacks its " + Ordinal(k) +
                            " argument" +
                            (meaning.empty() ? "" : ", " + meaning);
  const CutSpan& span = argument.span;
  if (!span.opened) {
    // A line list that lacks its value is reported with the list.
    if (use.entry->line_list) return true;
    // The arguments after it find no quote either: one report names them.
    std::string after;
    const std::string forms = use.entry->arguments;
    for (size_t next = k + 1; next < forms.size() && forms[next] != '*';
         ++next) {
      const std::string next_meaning = ArgumentMeaning(use.name, next);
      after += ", and its " + Ordinal(next) +
               (next_meaning.empty() ? "" : ", " + next_meaning);
    }
    findings_->Error(span.from, lacks + after + ": no quote is left after it");
    return false;
  }
  const size_t mark = argument.form == 'T' ? 3 : 1;
  const std::string skipped =
      script_.substr(span.from, span.begin - mark - span.from);
  if (argument.form == 'T' && skipped.find('\'') != std::string::npos) {
    findings_->Error(span.from,
                     "a variable target is written '%%NAME%%': " + which +
                         " skips " + Shortened(Trimmed(skipped)) +
                         " and takes '%%" + argument.text + "%%' from " +
                         OnLine(script_, span.begin));
    return true;
  } else if (skipped.find('[') != std::string::npos) {
    findings_->Error(span.from,
                     lacks + ": updater takes it from " +
                         OnLine(script_, span.begin) +
                         ", past the next command, which then misses its "
                         "own: " +
                         Excerpt(argument.text));
    return false;
  } else if (!IsBlank(skipped)) {
    findings_->Warning(span.from,
                       "text before " + which +
                           " is skipped: " + Excerpt(Trimmed(skipped)) +
                           " (an apostrophe there would open the argument)");
  }
  if (!span.closed) {
    findings_->Error(span.begin - mark,
                     "the quote that opens " + which + " is never closed");
  } else if (argument.text.find('[') != std::string::npos) {
    findings_->Error(span.begin,
                     which +
                         " runs into the next command (a missing or "
                         "extra quote?): it takes " +
                         Excerpt(argument.text) + " up to " +
                         OnLine(script_, span.end));
  } else if (argument.text.find_first_of("\r\n") != std::string::npos) {
    findings_->Warning(span.begin, which + " runs over a line end, up to " +
                                       OnLine(script_, span.end) +
                                       " (a missing quote?)");
  }
  return true;
}

void Walker::CheckAfterLastArgument(const CommandUse& use) {
  // An argument that was not closed has its own error already, and what follows it cannot be told
  // from its text.
  if (!use.arguments.empty() && !use.arguments.back().span.closed) return;
  const size_t from = text_.Position();
  size_t end = script_.find_first_of("\r\n[", from);
  if (end == std::string::npos) end = script_.size();
  const std::string rest = script_.substr(from, end - from);
  const size_t quote = rest.find('\'');
  // Two quotes are needed to look like an argument; a single apostrophe, as in the word "don't",
  // is left alone as a remark.
  if (quote == std::string::npos ||
      rest.find('\'', quote + 1) == std::string::npos)
    return;
  const size_t count = use.arguments.size();
  findings_->Warning(
      from + quote,
      "text after the last argument looks like one more: [" + use.name +
          "] takes " +
          (count == 0 ? std::string("no argument")
                      : std::to_string(count) +
                            (count == 1 ? " argument" : " arguments")) +
          ", and " + Shortened(rest.substr(quote)) + " is skipped");
}

void Walker::CheckLineList(const CommandUse& use, const CutSpan& line,
                           bool ended_by_empty) {
  const std::string shown = "[" + use.name + "]";
  if (!line.closed) {
    findings_->Error(line.from, "no line end follows the list of " + shown +
                                    ": it sees an empty list");
    return;
  }
  // Items on the next line, before any command there: a wrapped list.
  const size_t next = text_.Position();
  size_t next_end = script_.find_first_of("\r\n[", next);
  if (next_end == std::string::npos) next_end = script_.size();
  const size_t item = script_.find('\'', next);
  const bool wrapped = item < next_end;
  if (wrapped) {
    findings_->Error(item, "the list of " + shown + " continues on " +
                               OnLine(script_, item) +
                               ": a list must stand on the command's own "
                               "line, so these items are skipped");
  }
  const bool stops_without_match = use.name != "genericversionquitifequal";
  if (use.arguments.empty() || !use.arguments[0].span.opened) {
    if (!wrapped)
      findings_->Error(line.from,
                       shown + " has no list on its line: it " +
                           (stops_without_match ? "always stops the update"
                                                : "never stops the update"));
    return;
  }
  const std::string forms = use.entry->arguments;
  const bool open_list = forms.find('*') != std::string::npos;
  if (open_list && use.arguments.size() == 1 && !wrapped) {
    findings_->Error(line.end,
                     shown + " has a value but no candidate: it " +
                         (stops_without_match ? "always stops the update"
                                              : "never stops the update"));
  }
  for (size_t k = 1; !open_list && !wrapped && k < use.arguments.size(); ++k) {
    if (use.arguments[k].span.opened) continue;
    findings_->Error(line.end, shown + " lacks its " + Ordinal(k) +
                                   " argument on its line: it always stops "
                                   "the update");
    break;
  }
  if (ended_by_empty) {
    const CutSpan& last = use.arguments.back().span;
    const size_t empty = script_.find("''", last.end + 1);
    if (empty != std::string::npos && empty < line.end &&
        script_.find('\'', empty + 2) < line.end) {
      findings_->Warning(empty, "the empty candidate '' ends the list of " +
                                    shown +
                                    ": the items after it are never "
                                    "compared");
    }
  }
}

}  // namespace

// strlen stops at the first zero byte; without one the whole script comes back.
std::string ReadPart(const std::string& script) {
  return script.substr(0, std::strlen(script.c_str()));
}

bool WalkScript(const std::string& script, Findings* findings,
                std::vector<CommandUse>* uses) {
  uses->clear();
  if (!CheckEncoding(script, findings)) return false;
  const std::string read = ReadPart(script);
  Findings first_findings;
  Walker first(read, &first_findings);
  *uses = first.Walk();
  if (first.doubled().empty()) {
    for (const Finding& finding : first_findings.all())
      findings->Add(finding);
    return true;
  }
  // Arguments in double quotes: updater takes none there, and the commands
  // after them lose theirs. One error says so at each place, and the rest
  // is walked as meant, in single quotes.
  std::string meant = read;
  for (const Walker::Doubled& doubled : first.doubled()) {
    for (size_t i = doubled.begin; i < doubled.end; ++i) {
      if (meant[i] == '"') meant[i] = '\'';
    }
    findings->Error(doubled.begin,
                    "arguments go in single quotes: write " +
                        Shortened(meant.substr(doubled.begin,
                                               doubled.end - doubled.begin)) +
                        "; in double quotes updater takes none here, and "
                        "takes them from the commands after it");
  }
  *uses = Walker(meant, findings).Walk();
  return true;
}

}  // namespace updatecheck
