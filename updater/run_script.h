// The script interpreter.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "updater/script_run.h"
#include "updater/script_text.h"

namespace updater {

// Told of every command name before its command runs (or is passed over,
// when it names none): the name in lower case and the position of its first
// byte in the script. For tools that show what a run does.
using CommandWatch =
    std::function<void(const std::string& name, size_t position)>;

// Reads the script at |path| ("script.txt" when empty) whole and runs its
// commands in order: each "[name]" names a command (letters in any case),
// which cuts its own arguments from the text after it. Returns true when
// the script ran to its end (no further "]", or the empty name "[]"), false
// when a command stopped it or the file could not be read (message 5 with
// the path). Every failure has been shown before it returns.
//
// The text is used up to its first zero byte, if it holds one: no argument
// can then hold a byte that the system would end a path or key at.
//
// |watch|, when given, is told of every command name; |report|, when given,
// gets what the run passed over or left waiting.
bool RunScript(std::string path, const CommandWatch& watch = nullptr,
               RunReport* report = nullptr);

// Runs the commands of |text| as RunScript does with a file's contents.
bool RunScriptText(std::string text, const CommandWatch& watch = nullptr,
                   RunReport* report = nullptr);

// Skips to the next "[" and cuts the name up to the "]" after it, in lower
// case (ASCII letters only); |position| (may be null) gets the position of
// the name's first byte. Empty when the script has ended.
std::string CutCommandName(ScriptText& script, size_t* position = nullptr);

}  // namespace updater
