#include "platform/posix/files/wine_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/posix/errors/errno_errors.h"
#include "platform/posix/files/folder_entries.h"
#include "platform/posix/files/folder_listings.h"
#include "platform/posix/text/ansi_names.h"
#include "platform/win32_values.h"

namespace platform {
namespace {

constexpr char kUnixRoot[] = "\\\\?\\unix";
constexpr char kNoDrive = 0;  // a "\\?\unix" path, rooted at "/"

// An absolute Windows path after normalisation.
struct WindowsPath {
  char drive = kNoDrive;
  std::vector<std::string> components;
};

char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsAsciiLetter(char c) { return AsciiLower(c) >= 'a' && AsciiLower(c) <= 'z'; }

std::string JoinLinux(const std::string& folder, const std::string& name) {
  return folder == "/" ? folder + name : folder + "/" + name;
}

// True when |folder| is |path| or one of the folders above it.
bool HoldsPath(const std::string& folder, const std::string& path) {
  if (folder == "/") return true;
  return path.compare(0, folder.size(), folder) == 0 &&
         (path.size() == folder.size() || path[folder.size()] == '/');
}

// Appends the components of |text| (backslash-separated) to |components|,
// resolving "." and ".." on the text; ".." never climbs above the root.
void AppendComponents(const std::string& text,
                      std::vector<std::string>* components) {
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\\', start);
    if (end == std::string::npos) end = text.size();
    std::string component = text.substr(start, end - start);
    if (component == "..") {
      if (!components->empty()) components->pop_back();
    } else if (!component.empty() && component != ".") {
      components->push_back(component);
    }
    start = end + 1;
  }
}

// Windows drops the period that ends a folder name ("dir." is "dir") and
// the periods and blanks that end the path ("a.txt ." is "a.txt").
std::string TrimSegments(const std::string& text) {
  std::string trimmed;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\\', start);
    const bool last = end == std::string::npos;
    if (last) end = text.size();
    std::string segment = text.substr(start, end - start);
    if (segment != "." && segment != "..") {
      if (last) {
        while (!segment.empty() &&
               (segment.back() == '.' || segment.back() == ' ')) {
          segment.pop_back();
        }
      } else if (segment.size() >= 2 && segment.back() == '.' &&
                 segment[segment.size() - 2] != '.') {
        segment.pop_back();
      }
    }
    trimmed += segment;
    if (!last) trimmed += '\\';
    start = end + 1;
  }
  return trimmed;
}

std::string DriveFolder(char letter, const std::vector<Drive>& drives) {
  for (const Drive& drive : drives) {
    if (drive.letter == letter) return drive.folder;
  }
  return std::string();
}

// The Windows path of an absolute, link-free Linux path.
WindowsPath WindowsPathOf(const std::string& real_path,
                          const std::vector<Drive>& drives) {
  const Drive* best = nullptr;
  for (const Drive& drive : drives) {
    if (HoldsPath(drive.folder, real_path) &&
        (best == nullptr || drive.folder.size() > best->folder.size())) {
      best = &drive;
    }
  }
  WindowsPath result;
  std::string rest = real_path;
  if (best != nullptr) {
    result.drive = best->letter;
    rest = best->folder == "/" ? real_path : real_path.substr(best->folder.size());
  }
  for (char& c : rest) {
    if (c == '/') c = '\\';
  }
  AppendComponents(rest, &result.components);
  for (std::string& component : result.components) {
    component = AnsiNameOf(component);
  }
  return result;
}

bool CurrentWindowsPath(const std::vector<Drive>& drives, WindowsPath* path,
                        uint32_t* error) {
  std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0),
                                                  &std::free);
  if (!cwd) {
    *error = ErrorFromErrno(errno);
    return false;
  }
  *path = WindowsPathOf(cwd.get(), drives);
  return true;
}

std::string WindowsText(const WindowsPath& path) {
  std::string text = path.drive == kNoDrive ? std::string(kUnixRoot)
                                            : std::string(1, path.drive) + ":";
  for (const std::string& component : path.components) {
    text += "\\" + component;
  }
  if (path.components.empty()) text += "\\";
  return text;
}

bool ValidComponent(const std::string& component) {
  for (char c : component) {
    if (static_cast<unsigned char>(c) < 32) return false;
    switch (c) {
      case '<': case '>': case ':': case '"': case '|': case '?': case '*':
        return false;
      default:
        break;
    }
  }
  return true;
}

// Makes |text| (backslashes only) an absolute, normalised Windows path.
bool FullPath(const std::string& text, const std::vector<Drive>& drives,
              WindowsPath* full, uint32_t* error) {
  std::string rest = text;
  if (rest.compare(0, 4, "\\\\?\\") == 0 || rest.compare(0, 4, "\\\\.\\") == 0) {
    std::string after = rest.substr(4);
    if (after.compare(0, 4, "unix") == 0 &&
        (after.size() == 4 || after[4] == '\\')) {
      full->drive = kNoDrive;
      AppendComponents(after.substr(4), &full->components);
      return true;
    }
    rest = after;
  }
  if (rest.compare(0, 2, "\\\\") == 0) {
    *error = kErrorPathNotFound;  // network paths do not exist here
    return false;
  }
  WindowsPath current;
  bool have_current = false;
  auto need_current = [&]() {
    if (!have_current) have_current = CurrentWindowsPath(drives, &current, error);
    return have_current;
  };
  if (rest.size() >= 2 && rest[1] == ':' && IsAsciiLetter(rest[0])) {
    full->drive = AsciiUpper(rest[0]);
    rest = rest.substr(2);
    if (rest.empty() || rest[0] != '\\') {
      if (!need_current()) return false;
      if (current.drive == full->drive) full->components = current.components;
    }
  } else {
    if (!need_current()) return false;
    full->drive = current.drive;
    if (rest.empty() || rest[0] != '\\') full->components = current.components;
  }
  AppendComponents(TrimSegments(rest), &full->components);
  for (const std::string& component : full->components) {
    if (!ValidComponent(component)) {
      *error = kErrorInvalidName;
      return false;
    }
  }
  return true;
}

// True when |path| is a folder, with its stamp in *stamp.
bool IsFolder(const std::string& path, FolderStamp* stamp) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  *stamp = StampFrom(st);
  return true;
}

}  // namespace

std::string WindowsFormOf(const std::string& linux_path) {
  const std::string real = RealPath(linux_path);
  return WindowsFormOfRealPath(real.empty() ? linux_path : real);
}

std::string WindowsFormOfRealPath(const std::string& real_path) {
  return WindowsText(WindowsPathOf(real_path, *Drives()));
}

bool WindowsCurrentDirectory(std::string* windows_path, uint32_t* error) {
  WindowsPath current;
  if (!CurrentWindowsPath(*Drives(), &current, error)) return false;
  *windows_path = WindowsText(current);
  return true;
}

bool MapWindowsPath(const std::string& windows_path, MappedPath* mapped,
                    uint32_t* error) {
  if (windows_path.empty()) {
    *error = kErrorPathNotFound;
    return false;
  }
  std::string text = windows_path;
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  const std::shared_ptr<const std::vector<Drive>> held = Drives();
  const std::vector<Drive>& drives = *held;
  WindowsPath full;
  if (!FullPath(text, drives, &full, error)) return false;
  std::string current = "/";
  if (full.drive != kNoDrive) {
    current = DriveFolder(full.drive, drives);
    if (current.empty()) {
      *error = kErrorPathNotFound;
      return false;
    }
  }
  mapped->is_root = full.components.empty();
  mapped->parent_found = true;
  if (full.components.empty()) {
    mapped->linux_path = mapped->as_written = current;
    return true;
  }
  std::string folder = current;
  for (size_t i = 0; i + 1 < full.components.size(); ++i)
    folder = JoinLinux(folder, LinuxNameOf(full.components[i]));
  const std::string as_written =
      JoinLinux(folder, LinuxNameOf(full.components.back()));
  // A path that exists as written is what the walk below would find: one
  // look at it instead of one per name.
  struct stat st;
  if (lstat(as_written.c_str(), &st) == 0) {
    mapped->linux_path = mapped->as_written = as_written;
    mapped->found = true;
    mapped->status = st;
    return true;
  }
  const bool missing_as_written = errno == ENOENT;
  // When the path's folder exists as written, the walk would keep every
  // name of it as written: only the last name is looked for.
  size_t first = 0;
  if (full.components.size() > 1 && IsFolder(folder, &mapped->folder_stamp)) {
    current = folder;
    first = full.components.size() - 1;
    mapped->folder_stamped = true;
  }
  for (size_t i = first; i < full.components.size(); ++i) {
    const std::string& component = full.components[i];
    const bool last = i + 1 == full.components.size();
    // A folder found as written above is known to be one.
    if (last && first == 0)
      mapped->folder_stamped = mapped->parent_found = IsFolder(current, &mapped->folder_stamp);
    std::string candidate = JoinLinux(current, LinuxNameOf(component));
    mapped->as_written = candidate;
    const bool missing = candidate == as_written
                             ? missing_as_written
                             : lstat(candidate.c_str(), &st) != 0 && errno == ENOENT;
    if (missing) {
      std::string match = UniqueEntryIgnoringCase(
          current, component, last && mapped->folder_stamped ? &mapped->folder_stamp : nullptr);
      if (!match.empty()) {
        candidate = JoinLinux(current, match);
      } else if (last) {
        mapped->missing = true;
      }
    }
    current = candidate;
  }
  mapped->linux_path = current;
  return true;
}

}  // namespace platform
