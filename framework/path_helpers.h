// The free functions through which the framework file layer hands paths to
// the system. Paths are ANSI code page text and are passed on unchanged.
// Every function that takes a cIGZString path makes the once-per-run code
// page probe first. Failures are reported only through the result.
#pragma once

#include <cstdint>

#include "framework/igz_string.h"

// The code page number in the name of the standard library's locale. The
// first call of the run, when it finds the default "C" locale, switches
// every locale category to the user's default for the rest of the run;
// later calls return the number found then. 0 when the name holds none.
int32_t CurrentCodePage();

// The decimal number after the first "." of a locale name (leading digits,
// 0 when there are none or there is no dot): "English_United States.1252"
// gives 1252, "C.UTF-8" gives 0.
int32_t CodePageOfLocaleName(const char* locale_name);

// For a path whose last extension is ".lnk" (any letter case), resolves
// the shell shortcut without user interface and copies its target into
// |buffer| (when not null) as lstrcpynA does with |capacity|. Returns 0
// when the path is not a shortcut, -1 when it could not be resolved (as
// always while the component layer is not initialised), otherwise the
// target's length plus 1.
int32_t ResolveShortcut(const char* path, char* buffer, int32_t capacity);

// True when the path names an existing file or folder.
bool PathExists(const cIGZString& path);
bool DeletePath(const cIGZString& path);
// Moves a file or folder, to another volume too (by copy and delete); an
// existing target is not replaced. Uses the system's move-ex operation when
// it is offered and works, plain move otherwise.
bool MovePath(const cIGZString& from, const cIGZString& to);
// Copies a file; an existing target is replaced only when |overwrite|.
bool CopyPath(const cIGZString& from, const cIGZString& to, bool overwrite);
// Opens the file, creating it empty when it is missing, and closes it
// again: an existing file keeps its contents.
bool TouchFile(const cIGZString& path);

// Forgets the cached code page and the move-ex lookup, so that a test can
// watch them being made. The locale that the probe switched stays.
void ResetPathHelperState();
