// The three forms in which a command cuts its arguments from the script,
// right after the "]" of its name.
#pragma once

#include <cstddef>
#include <string>

#include "updater/script_text.h"

namespace updater {

// Where a cut found what it returned, as positions in the whole script
// (ScriptText::Position): the cut started at |from|; the argument's bytes
// are [begin, end). |opened| tells whether the opening mark was found (the
// bytes from |from| up to the mark were skipped), |closed| whether the
// closing mark was found after it. Filled only when asked for; the checker
// of packages reads it, the interpreter does not.
struct CutSpan {
  size_t from = 0;
  size_t begin = 0;
  size_t end = 0;
  bool opened = false;
  bool closed = false;
};

// The text between the next two single quotes; whatever stands before the
// opening quote is skipped. It may run over line ends. Empty when no quote
// is left (then nothing is consumed).
std::string CutQuoted(ScriptText& text, CutSpan* span = nullptr);

// A quoted argument with its %%NAME%% tokens replaced right after the cut.
std::string CutExpanded(ScriptText& text, CutSpan* span = nullptr);

// A variable name written as '%%NAME%%': the text between the next "'%%"
// and the "%%'" after it, never expanded.
std::string CutTarget(ScriptText& text, CutSpan* span = nullptr);

// The rest of the current line, consumed with its line end, for the
// commands whose arguments form a line list: their quoted arguments are then
// cut from this line. A line ends with CR LF or with a bare LF, so scripts
// saved by editors of either convention read alike. Empty when no line end
// follows in the whole rest of the script. |span| gives the line without
// its line end (|closed|: a line end was found).
ScriptText CutLine(ScriptText& text, CutSpan* span = nullptr);

}  // namespace updater
