/*
 * Gives a test a private folder tree under the system's temporary folder: a package folder, a Wine
 * prefix and a system.reg file. The constructor lays out the tree and the destructor removes it,
 * so its paths must not be used after the object is gone. SetRegistry and RegistryText share one
 * file and escape text in matching ways, so a test can set values, let a program change them
 * through Run, and read the result. Run goes through the shell and exchanges data in files kept
 * outside the package folder.
 */
#include "testing/sandbox.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace testkit {
namespace fs = std::filesystem;

namespace {

// |text| in single quotes for the shell.
std::string Quoted(const std::string& text) {
  // Nothing is special to the shell between single quotes except the quote itself, which needs
  // three steps: close, add an escaped quote, open again. The text it's becomes 'it'\''s'.
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

// |text| with backslashes and double quotes escaped, as system.reg writes
// names and string data.
std::string RegEscaped(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    if (c == '\\' || c == '"') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return text;
}

// Reads the quoted text that starts at |line|[*at] (the opening quote),
// undoing the escapes \\ and \"; moves *at past the closing quote.
std::string QuotedText(const std::string& line, size_t* at) {
  std::string text;
  // For the line "Path"="x" and *at 0 this gives Path and sets *at to 6, the equals sign. Without
  // a closing quote *at ends one past the line's size, so callers must compare it with the size
  // before using it.
  size_t i = *at + 1;
  for (; i < line.size() && line[i] != '"'; ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) ++i;
    text += line[i];
  }
  *at = i + 1;
  return text;
}

}  // namespace

Sandbox::Sandbox() {
  std::random_device random;
  for (int attempt = 0; root_.empty(); ++attempt) {
    const fs::path candidate = fs::temp_directory_path() /
                               ("updater-sandbox-" + std::to_string(random()));
    // create_directory returns false for a folder that is already there, so another number is
    // tried instead of taking over a folder with foreign contents.
    if (fs::create_directory(candidate)) root_ = candidate;
    if (attempt > 100) throw std::runtime_error("no sandbox folder");
  }
  package_ = root_ / "package";
  prefix_ = root_ / "prefix";
  drive_c_ = prefix_ / "drive_c";
  fs::create_directories(package_);
  fs::create_directories(drive_c_);
  fs::create_directories(prefix_ / "dosdevices");
  // The target is relative to dosdevices, where the link lies, so it leads to drive_c of this same
  // prefix.
  fs::create_directory_symlink("../drive_c", prefix_ / "dosdevices" / "c:");
}

Sandbox::~Sandbox() {
  std::error_code ignored;
  // Read-only files made by a test do not stop the removal: the folders
  // stay writable.
  fs::remove_all(root_, ignored);
}

void Sandbox::Write(const fs::path& path, const std::string& contents) {
  fs::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << contents;
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

std::optional<std::string> Sandbox::Read(const fs::path& path) {
  if (!fs::is_regular_file(path)) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  std::ostringstream contents;
  contents << file.rdbuf();
  // The state of file is tested, not that of contents: streaming an empty file sets the fail bit
  // of contents, yet an empty file must give an empty string, not nothing.
  if (!file) return std::nullopt;
  return contents.str();
}

void Sandbox::MakeReadOnly(const fs::path& path) {
  fs::permissions(
      path,
      fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
      fs::perm_options::remove);
}

bool Sandbox::IsReadOnly(const fs::path& path) {
  return (fs::status(path).permissions() & fs::perms::owner_write) ==
         fs::perms::none;
}

std::vector<std::string> Sandbox::Listing(const fs::path& folder) {
  std::vector<std::string> listing;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    std::string name = fs::relative(entry.path(), folder).generic_string();
    if (entry.is_directory()) name += '/';
    listing.push_back(name);
  }
  std::sort(listing.begin(), listing.end());
  return listing;
}

void Sandbox::SetRegistry(const std::vector<RegistryValue>& values) {
  std::string text =
      "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n"
      "#arch=win32\n";
  std::string key;
  for (const RegistryValue& value : values) {
    if (value.key != key) {
      key = value.key;
      text += "\n[" + RegEscaped(key) + "] 1700000000\n";
    }
    text += value.name.empty() ? "@" : "\"" + RegEscaped(value.name) + "\"";
    if (value.dword) {
      char number[16];
      // The decimal text becomes eight hexadecimal digits: 255 is written as dword:000000ff.
      std::snprintf(number, sizeof number, "%08lx",
                    std::strtoul(value.data.c_str(), nullptr, 10));
      text += std::string("=dword:") + number + "\n";
    } else {
      text += "=\"" + RegEscaped(value.data) + "\"\n";
    }
  }
  Write(prefix_ / "system.reg", text);
}

std::optional<std::string> Sandbox::RegistryText(
    const std::string& key, const std::string& name) const {
  const std::optional<std::string> file = Read(prefix_ / "system.reg");
  if (!file) return std::nullopt;
  std::istringstream lines(*file);
  std::string line;
  bool in_key = false;
  std::optional<std::string> found;
  const std::string wanted_key = Lower(key);
  const std::string wanted_name = Lower(name);
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') {
      size_t at = 1;
      std::string section;
      for (; at < line.size() && line[at] != ']'; ++at) {
        if (line[at] == '\\' && at + 1 < line.size()) ++at;
        section += line[at];
      }
      // Decided anew at each section header by comparing the whole path, so values of keys below
      // the wanted one do not count.
      in_key = Lower(section) == wanted_key;
      continue;
    }
    if (!in_key || line.empty() || (line[0] != '"' && line[0] != '@')) continue;
    size_t at = 0;
    std::string value_name;
    if (line[0] == '"')
      value_name = QuotedText(line, &at);
    else
      at = 1;
    if (Lower(value_name) != wanted_name || at >= line.size() ||
        line[at] != '=')
      continue;
    // After the equals sign a quote starts a string; other data, such as dword:, clears found. If
    // a name occurs twice, the last one decides.
    ++at;
    if (at < line.size() && line[at] == '"')
      found = QuotedText(line, &at);
    else
      found.reset();
  }
  return found;
}

Sandbox::Result Sandbox::Run(const fs::path& program,
                             const std::vector<std::string>& arguments,
                             const std::string& input) const {
  const fs::path input_file = root_ / "stdin";
  const fs::path output_file = root_ / "stdout";
  const fs::path errors_file = root_ / "stderr";
  const fs::path code_file = root_ / "exit-code";
  Write(input_file, input);
  // The variable is set for this one command, and the program starts with the package folder as
  // its current folder.
  std::string command = "cd " + Quoted(package_.string()) +
                        " && WINEPREFIX=" + Quoted(prefix_.string()) + " " +
                        Quoted(program.string());
  for (const std::string& argument : arguments)
    command += " " + Quoted(argument);
  command += " <" + Quoted(input_file.string()) + " >" +
             Quoted(output_file.string()) + " 2>" +
             Quoted(errors_file.string()) + "; echo $? >" +
             Quoted(code_file.string());
  Result result;
  // The shell's status is that of the final echo; the program's own exit code is in the file. If
  // the shell fails, the result keeps exit code -1 and empty texts.
  if (std::system(command.c_str()) != 0) return result;
  result.exit_code = std::stoi(Read(code_file).value_or("-1"));
  result.output = Read(output_file).value_or("");
  result.errors = Read(errors_file).value_or("");
  return result;
}

}  // namespace testkit
