/*
 * Reads and writes whole files through the platform's file layer and reports failures as text with
 * the platform's last error. ReplaceFile picks an unused name beside the target, lets its callback
 * fill that file and then moves it over the target. WriteNewFile suits such a callback, because it
 * only creates files and never overwrites one.
 */
#include "tools/strings/tool_files.h"

#include "platform/error_text.h"
#include "platform/file_system.h"
#include "platform/last_error.h"

namespace strings_tool {

namespace {

// Tries a few names beside the output before giving up.
constexpr int kTemporaryNames = 100;

}  // namespace

// The last error belongs to the latest platform call that set it, so call this before any
// clean-up.
std::string LastErrorText() {
  return platform::ErrorSuffix(platform::GetLastError());
}

bool ReadWholeFile(const std::string& path, std::string* content,
                   std::string* error) {
  platform::FileSystem& files = platform::Files();
  const platform::Handle file =
      files.CreateFile(path, platform::kGenericRead, platform::kFileShareRead,
                       platform::kOpenExisting, platform::kFileAttributeNormal);
  bool done = file != platform::kInvalidHandle;
  content->clear();
  char buffer[65536];
  uint32_t read = 0;
  // A successful read of 0 bytes marks the end of the file; a failed read clears the flag, which
  // ends the loop and is reported below.
  while (done && (done = files.ReadFile(file, buffer, sizeof buffer, &read)) &&
         read > 0) {
    content->append(buffer, read);
  }
  // Taken before the handle is closed, since closing may change the last error.
  if (!done) *error = "cannot read " + path + LastErrorText();
  if (file != platform::kInvalidHandle) files.CloseHandle(file);
  return done;
}

bool WriteNewFile(const std::string& path, const std::string& content,
                  std::string* error) {
  platform::FileSystem& files = platform::Files();
  const platform::Handle file =
      files.CreateFile(path, platform::kGenericWrite, 0, platform::kCreateNew,
                       platform::kFileAttributeNormal);
  uint32_t written = 0;
  // Each step runs only if the one before succeeded, and a short write counts as a failure. The
  // flush comes last so that buffered data is written out before success is reported.
  bool done = file != platform::kInvalidHandle &&
              files.WriteFile(file, content.data(),
                              static_cast<uint32_t>(content.size()), &written) &&
              written == content.size() && files.FlushFileBuffers(file);
  if (!done) *error = "cannot write " + path + LastErrorText();
  // The handle is closed in any case, but a failed close is reported only when all went well
  // before, so it does not hide the first error.
  if (file != platform::kInvalidHandle && !files.CloseHandle(file) && done) {
    *error = "cannot write " + path + LastErrorText();
    done = false;
  }
  return done;
}

bool ReplaceFile(const std::string& path,
                 const std::function<bool(const std::string& temporary,
                                          std::string* error)>& write,
                 std::string* error) {
  platform::FileSystem& files = platform::Files();
  std::string temporary;
  // Tries the plain suffix, then the numbers 1 to 99. The name is only looked up, not reserved; a
  // callback that creates the file with WriteNewFile fails if it has appeared since.
  for (int i = 0; i < kTemporaryNames && temporary.empty(); ++i) {
    std::string name = path + ".~tmp" + (i > 0 ? std::to_string(i) : "");
    if (files.GetFileAttributes(name) == platform::kInvalidFileAttributes) {
      temporary = name;
    }
  }
  if (temporary.empty()) {
    *error = "cannot find a free name for a new file beside " + path;
    return false;
  }
  if (!write(temporary, error)) {
    // The callback may have left a partial file; its own error text stands.
    files.DeleteFile(temporary);
    return false;
  }
  if (!files.LookUpMoveFileEx() ||
      !files.MoveFileEx(temporary, path, platform::kMoveFileReplaceExisting)) {
    *error = "cannot replace " + path + LastErrorText();
    // Deleted only after the error text is made, as the deletion may change the last error.
    files.DeleteFile(temporary);
    return false;
  }
  return true;
}

}  // namespace strings_tool
