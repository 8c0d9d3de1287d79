/*
 * Passes paths to the platform's file operations and resolves shell shortcuts. Functions taking a
 * framework string convert it through one helper, which makes sure the locale probe has run before
 * the system sees the path. The probe's result and the choice between the two move operations live
 * in one shared state object, so a decision made by one call holds for later ones until the state
 * is reset.
 */
#include "framework/path_helpers.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "platform/file_system.h"
#include "platform/shell_link.h"
#include "platform/win32_values.h"

namespace {

// A separate marker is needed because 0 is a genuine result, meaning that no number was found.
constexpr int32_t kCodePageNotProbed = -3;
// The shell's GetPath fills a buffer of 261 bytes: at most 260 characters.
constexpr size_t kLongestShortcutTarget = 260;

// move_looked_up is kept apart from move_ex_held so that a negative lookup is remembered too and
// not repeated.
struct PathHelperState {
  int32_t code_page = kCodePageNotProbed;
  bool move_looked_up = false;
  bool move_ex_held = false;
};

PathHelperState state;

// The probe is called for its effect on the locale; its number is not used here. The copy ends at
// the first NUL byte of the path.
std::string SystemPath(const cIGZString& path) {
  CurrentCodePage();
  return path.CStr();
}

// The last "." of |path| that starts a character of the current locale's
// multibyte encoding: a trail byte is never taken for a dot.
const char* LastDot(const char* path) {
  const char* dot = nullptr;
  size_t remaining = std::strlen(path);
  std::mbstate_t shift{};
  for (const char* p = path; *p != '\0';) {
    if (*p == '.') dot = p;
    // mbrlen reports invalid and incomplete sequences as (size_t)-1 and (size_t)-2, both larger
    // than any remaining length. The scan then steps one byte and starts from a fresh shift state,
    // so it always advances.
    size_t length = std::mbrlen(p, remaining, &shift);
    if (length == 0 || length > remaining) {  // invalid or cut short
      length = 1;
      shift = std::mbstate_t{};
    }
    p += length;
    remaining -= length;
  }
  return dot;
}

bool EqualsIgnoringAsciiCase(const char* text, const char* lower_case) {
  for (; *text != '\0' && *lower_case != '\0'; ++text, ++lower_case) {
    char c = *text;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != *lower_case) return false;
  }
  // True only when both texts end together: ".lnkx" leaves an "x" over and ".ln" stops before the
  // "k", so neither equals ".lnk".
  return *text == *lower_case;
}

// lstrcpynA: at most |capacity| - 1 characters and a NUL; nothing at all
// for a capacity below 1.
void CopyBounded(char* buffer, const std::string& text, int32_t capacity) {
  if (capacity <= 0) return;
  const size_t count =
      std::min(text.size(), static_cast<size_t>(capacity) - 1);
  std::memcpy(buffer, text.data(), count);
  buffer[count] = '\0';
}

}  // namespace

int32_t CodePageOfLocaleName(const char* locale_name) {
  const char* dot = std::strchr(locale_name, '.');
  return dot != nullptr ? std::atoi(dot + 1) : 0;
}

int32_t CurrentCodePage() {
  if (state.code_page != kCodePageNotProbed) return state.code_page;
  // Stored before the locale calls, so that a failure is remembered as 0 and the probe is not
  // repeated.
  state.code_page = 0;
  const char* name = std::setlocale(LC_ALL, nullptr);
  if (name == nullptr) return 0;
  if (std::strcmp(name, "C") == 0) {
    name = std::setlocale(LC_ALL, "");
    if (name == nullptr) return 0;
  }
  state.code_page = CodePageOfLocaleName(name);
  return state.code_page;
}

int32_t ResolveShortcut(const char* path, char* buffer, int32_t capacity) {
  const char* dot = LastDot(path);
  if (dot == nullptr || !EqualsIgnoringAsciiCase(dot, ".lnk")) return 0;
  std::string target;
  if (platform::ResolveShellLink(path, &target) != platform::kSOk ||
      target.size() > kLongestShortcutTarget) {
    return -1;
  }
  if (buffer != nullptr) CopyBounded(buffer, target, capacity);
  // Counts the full target even when the copy was cut to the capacity, so a result above the
  // capacity tells the caller of truncation.
  return static_cast<int32_t>(target.size()) + 1;
}

bool PathExists(const cIGZString& path) {
  return platform::Files().GetFileAttributes(SystemPath(path)) !=
         platform::kInvalidFileAttributes;
}

bool DeletePath(const cIGZString& path) {
  return platform::Files().DeleteFile(SystemPath(path));
}

bool MovePath(const cIGZString& from, const cIGZString& to) {
  const std::string source = SystemPath(from);
  const std::string target = SystemPath(to);
  platform::FileSystem& files = platform::Files();
  if (!state.move_looked_up) {
    state.move_ex_held = files.LookUpMoveFileEx();
    state.move_looked_up = true;
  }
  if (!state.move_ex_held) return files.MoveFile(source, target);
  // When both operations fail, as with a target that already exists, move-ex stays in use: the
  // failure says nothing against it.
  if (files.MoveFileEx(source, target, platform::kMoveFileCopyAllowed)) {
    return true;
  }
  // The plain move managed what move-ex could not: move-ex is not usable
  // here, so later moves go without it.
  if (files.MoveFile(source, target)) {
    state.move_ex_held = false;
    return true;
  }
  return false;
}

// The system call takes a flag to fail on an existing target, hence the negation.
bool CopyPath(const cIGZString& from, const cIGZString& to, bool overwrite) {
  return platform::Files().CopyFile(SystemPath(from), SystemPath(to),
                                    !overwrite);
}

// The open-always mode creates a missing file even with read access alone, so an existing
// read-only file can be touched as well.
bool TouchFile(const cIGZString& path) {
  platform::FileSystem& files = platform::Files();
  const platform::Handle file = files.CreateFile(
      SystemPath(path), platform::kGenericRead,
      platform::kFileShareRead | platform::kFileShareWrite,
      platform::kOpenAlways, platform::kFileAttributeNormal);
  if (file == platform::kInvalidHandle) return false;
  files.CloseHandle(file);
  return true;
}

void ResetPathHelperState() { state = PathHelperState{}; }
