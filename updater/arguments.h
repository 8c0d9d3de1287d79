// The three forms in which a command cuts its arguments from the script,
// right after the "]" of its name.
#pragma once

#include <string>

#include "updater/script_text.h"

namespace updater {

// The text between the next two single quotes; whatever stands before the
// opening quote is skipped. It may run over line ends. Empty when no quote
// is left (then nothing is consumed).
std::string CutQuoted(ScriptText& text);

// A quoted argument with its %%NAME%% tokens replaced right after the cut.
std::string CutExpanded(ScriptText& text);

// A variable name written as '%%NAME%%': the text between the next "'%%"
// and the "%%'" after it, never expanded.
std::string CutTarget(ScriptText& text);

// The rest of the current line, consumed with its line end, for the
// commands whose arguments form a line list: their quoted arguments are then
// cut from this line. A line ends with CR LF or with a bare LF, so scripts
// saved by editors of either convention read alike. Empty when no line end
// follows in the whole rest of the script.
ScriptText CutLine(ScriptText& text);

}  // namespace updater
