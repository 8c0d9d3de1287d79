#include "updater/arguments.h"

#include <utility>

#include "updater/expand_tokens.h"

namespace updater {

std::string CutQuoted(ScriptText& text) {
  text.SplitOff("'");
  return text.SplitOff("'");
}

std::string CutExpanded(ScriptText& text) {
  std::string argument = CutQuoted(text);
  ExpandTokens(argument);
  return argument;
}

std::string CutTarget(ScriptText& text) {
  text.SplitOff("'%%");
  return text.SplitOff("%%'");
}

ScriptText CutLine(ScriptText& text) {
  std::string line = text.SplitOff("\n");
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return ScriptText(std::move(line));
}

}  // namespace updater
