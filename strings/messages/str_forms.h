// Reads the texts of STR# data into a string table, by the form that its
// first 16-bit field selects (list -1, list with comments -2, several
// languages -3, counted texts 0 or more). Reading stops at the end of the
// data: a field, text or comment that would run past it ends the reading,
// and the entries read before it stay in the table.
#pragma once

#include <cstdint>

namespace strings {

class StringTable;

// |data| is in machine order (after StrConversion). Counted texts have the
// bytes 0xA1 and 0xD5 replaced in |data| itself. |load_column| is the
// column of the language current when the table was set up.
void ReadStrForms(char* data, int32_t size, uint8_t load_column,
                  StringTable& table);

}  // namespace strings
