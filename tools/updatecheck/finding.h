// What the package checker reports: errors (the update would do something
// else than written) and warnings (it likely would), each at a place of the
// script or about another file of the package.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace updatecheck {

enum class Severity { kError, kWarning };

struct Finding {
  Severity severity = Severity::kError;
  std::string text;
  // The file that the finding is about: empty for the script, whose
  // |position| (a byte offset) tells the place; else a file of the package,
  // named as the package names it ("Strings.iff").
  std::string file;
  size_t position = 0;
};

class Findings {
 public:
  void Error(size_t position, std::string text);
  void Warning(size_t position, std::string text);
  void FileError(std::string file, std::string text);
  void FileWarning(std::string file, std::string text);
  void Add(Finding finding);

  const std::vector<Finding>& all() const { return all_; }
  int errors() const;
  int warnings() const;

 private:
  std::vector<Finding> all_;
};

// 1-based line and column (in bytes) of |position| in |script|. A line ends
// after each line feed; a CR belongs to the line it ends.
void LineAndColumn(const std::string& script, size_t position, size_t* line,
                   size_t* column);

// The findings in the order of their places (those about other files
// first), each as
//   FILE:LINE:COLUMN: error: TEXT
//   the line of the script
//   a caret under the column
// or "FILE: warning: TEXT" for a file other than the script.
std::string FormatFindings(const std::string& script_name,
                           const std::string& script, const Findings& found);

// "N errors, M warnings" (singular for one), or "no problems found".
std::string Summary(const Findings& found);

}  // namespace updatecheck
