/*
 * Cuts arguments from a ScriptText and moves its position past them, so a command must call these
 * functions in the order of its arguments. Quoted arguments and targets share one helper that
 * differs only in its marks. Spans come from comparing positions before and after each SplitOff.
 */
#include "updater/arguments.h"

#include <utility>

#include "updater/expand_tokens.h"

namespace updater {
namespace {

// Skips to |open|, then cuts up to |close|.
std::string CutBetween(ScriptText& text, const char* open, const char* close,
                       CutSpan* span) {
  const size_t from = text.Position();
  text.SplitOff(open);
  const size_t begin = text.Position();
  std::string argument = text.SplitOff(close);
  if (span != nullptr) {
    span->from = from;
    span->begin = begin;
    span->opened = begin != from;
    // A missing mark leaves the position where it was, while a found one moves it even past an
    // empty argument: for "''" from 0, |begin| is 1 and the position ends at 2.
    span->closed = text.Position() != begin;
    span->end = begin + argument.size();
  }
  return argument;
}

}  // namespace

std::string CutQuoted(ScriptText& text, CutSpan* span) {
  return CutBetween(text, "'", "'", span);
}

std::string CutExpanded(ScriptText& text, CutSpan* span) {
  std::string argument = CutQuoted(text, span);
  // Expansion follows the filling of the span, which thus measures the text as written.
  ExpandTokens(argument);
  return argument;
}

std::string CutTarget(ScriptText& text, CutSpan* span) {
  return CutBetween(text, "'%%", "%%'", span);
}

ScriptText CutLine(ScriptText& text, CutSpan* span) {
  const size_t from = text.Position();
  std::string line = text.SplitOff("\n");
  const bool ended = text.Position() != from;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (span != nullptr) {
    span->from = span->begin = from;
    span->end = from + line.size();
    span->opened = true;
    span->closed = ended;
  }
  // Passing |from| on makes later cuts from this line report positions in the whole script.
  return ScriptText(std::move(line), from);
}

}  // namespace updater
