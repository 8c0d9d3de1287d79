// Loading the process-wide message table from the message file.
#pragma once

namespace strings {

// The message file, looked for in the current folder.
constexpr char kMessageFileName[] = "Strings.iff";

// Fills messageTable from the STR# resource with id 0 of "Strings.iff", in
// every language that it holds, columns without texts of their own taking
// those of column 0. False when the file cannot be opened, is not a
// resource file, or has no such resource whose data loads; the table is
// then left as it was. The file is never written.
bool LoadMessageTable();

}  // namespace strings
