// File names between the programs and the disk. The programs name files in
// the ANSI code page (Windows-1252 here); names on disk are UTF-8, as Wine
// writes them, so a prefix made by Wine is read as it is.
#pragma once

#include <string>

namespace platform {

// The name on disk for the ANSI name |ansi|.
std::string LinuxNameOf(const std::string& ansi);

// The ANSI name for the name on disk |linux_name|: a character that the
// code page lacks, or a byte that is not UTF-8, becomes '?', as the ANSI
// calls of Windows show such names.
std::string AnsiNameOf(const std::string& linux_name);

// The upper-case form of an ANSI character: ASCII letters and the letters
// of the code page's upper half (a-z, à-þ but ÷, š, œ, ž, ÿ).
char UpperAnsi(char c);

// True when |a| and |b| differ at most in the letter case of their letters.
bool SameNameIgnoringCase(const std::string& a, const std::string& b);

}  // namespace platform
