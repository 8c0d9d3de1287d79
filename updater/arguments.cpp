#include "updater/arguments.h"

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
  return ScriptText(text.SplitOff("\r\n"));
}

}  // namespace updater
