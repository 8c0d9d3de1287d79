// The script interpreter.
#pragma once

#include <string>

namespace updater {

// Reads the script at |path| ("script.txt" when empty) whole and runs its
// commands in order: each "[name]" names a command (letters in any case),
// which cuts its own arguments from the text after it. Returns true when
// the script ran to its end (no further "]", or the empty name "[]"), false
// when a command stopped it or the file could not be read (message 5 with
// the path). Every failure has been shown before it returns.
//
// The text is used up to its first zero byte, if it holds one: no argument
// can then hold a byte that the system would end a path or key at.
bool RunScript(std::string path);

// Runs the commands of |text| as RunScript does with a file's contents.
bool RunScriptText(std::string text);

}  // namespace updater
