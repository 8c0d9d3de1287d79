#include "tools/updatecheck/finding.h"

#include <algorithm>
#include <utility>

namespace updatecheck {

void Findings::Error(size_t position, std::string text) {
  all_.push_back(Finding{Severity::kError, std::move(text), "", position});
}

void Findings::Warning(size_t position, std::string text) {
  all_.push_back(Finding{Severity::kWarning, std::move(text), "", position});
}

// The file name is what marks a finding as not about the script, so |file| must not be empty; the
// position 0 is then unused.
void Findings::FileError(std::string file, std::string text) {
  all_.push_back(
      Finding{Severity::kError, std::move(text), std::move(file), 0});
}

void Findings::FileWarning(std::string file, std::string text) {
  all_.push_back(
      Finding{Severity::kWarning, std::move(text), std::move(file), 0});
}

void Findings::Add(Finding finding) { all_.push_back(std::move(finding)); }

int Findings::errors() const {
  return static_cast<int>(std::count_if(
      all_.begin(), all_.end(),
      [](const Finding& f) { return f.severity == Severity::kError; }));
}

int Findings::warnings() const {
  // Whatever is no error is a warning, which holds while Severity has two values.
  return static_cast<int>(all_.size()) - errors();
}

void LineAndColumn(const std::string& script, size_t position, size_t* line,
                   size_t* column) {
  position = std::min(position, script.size());
  *line = 1 + static_cast<size_t>(
                  std::count(script.begin(), script.begin() + position, '\n'));
  // The search starts one byte before |position|, so that a line feed at |position| itself still
  // belongs to the line it ends.
  const size_t line_start =
      script.rfind('\n', position == 0 ? 0 : position - 1);
  // At position 0 the search above may hit a line feed at 0, which does not lie before the
  // position; the result is ignored there.
  const size_t start =
      position == 0 || line_start == std::string::npos ? 0 : line_start + 1;
  *column = position - start + 1;
}

namespace {

const char* SeverityName(Severity severity) {
  return severity == Severity::kError ? "error" : "warning";
}

// The line holding |position| without its line end, and a caret under the
// position (tabs kept, so that the caret lines up).
std::string QuotedLine(const std::string& script, size_t position) {
  position = std::min(position, script.size());
  size_t start = position == 0 ? 0 : script.rfind('\n', position - 1);
  start = start == std::string::npos || position == 0 ? 0 : start + 1;
  size_t end = script.find('\n', position);
  if (end == std::string::npos) end = script.size();
  // The test against |start| keeps an empty line from looking at the byte before it.
  if (end > start && script[end - 1] == '\r') --end;
  std::string caret;
  for (size_t i = start; i < position; ++i)
    caret += script[i] == '\t' ? '\t' : ' ';
  return script.substr(start, end - start) + "\n" + caret + "^\n";
}

// |text| on one line: its line ends as the escapes \r and \n.
std::string OneLine(const std::string& text) {
  std::string line;
  for (const char c : text) {
    if (c == '\r') {
      line += "\\r";
    } else if (c == '\n') {
      line += "\\n";
    } else {
      line += c;
    }
  }
  return line;
}

}  // namespace

std::string FormatFindings(const std::string& script_name,
                           const std::string& script, const Findings& found) {
  std::vector<Finding> ordered = found.all();
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const Finding& a, const Finding& b) {
                     if (a.file.empty() != b.file.empty())
                       return !a.file.empty();
                     return a.file.empty() && a.position < b.position;
                   });
  std::string out;
  for (const Finding& finding : ordered) {
    if (!finding.file.empty()) {
      out += finding.file + ": " + SeverityName(finding.severity) + ": " +
             OneLine(finding.text) + "\n";
      continue;
    }
    size_t line = 0;
    size_t column = 0;
    LineAndColumn(script, finding.position, &line, &column);
    out += script_name + ":" + std::to_string(line) + ":" +
           std::to_string(column) + ": " + SeverityName(finding.severity) +
           ": " + OneLine(finding.text) + "\n" +
           QuotedLine(script, finding.position);
  }
  return out;
}

std::string Summary(const Findings& found) {
  const int errors = found.errors();
  const int warnings = found.warnings();
  if (errors == 0 && warnings == 0) return "no problems found";
  return std::to_string(errors) + (errors == 1 ? " error, " : " errors, ") +
         std::to_string(warnings) + (warnings == 1 ? " warning" : " warnings");
}

}  // namespace updatecheck
