/*
 * Creates a folder with a random name below the current one, lets a test write and read files in
 * it, and deletes the whole tree when the Sandbox object ends. The constructor settles root_, and
 * the file helpers build their paths from it through Path. An empty root_ means that no folder
 * could be made, and the destructor then deletes nothing. Errors are reported as test failures,
 * not returned to the caller.
 */
#include "platform/conformance/sandbox.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/backend.h"
#include "platform/last_error.h"

namespace platform {
namespace {

// Deletes |folder| and everything below it, read-only files included.
void RemoveTree(const std::string& folder) {
  FileSystem& files = BackendFiles();
  // The entries are collected first and the search is closed before anything is deleted, so the
  // folder does not change under a running search and no search handle is open on it when it is
  // removed.
  std::vector<FindData> entries;
  FindData found;
  Handle search = files.FindFirstFile(folder + "\\*", &found);
  if (search != kInvalidHandle) {
    do {
      // Following "." or ".." would lead the recursion back into this folder or out into its
      // parent.
      if (found.name != "." && found.name != "..") entries.push_back(found);
    } while (files.FindNextFile(search, &found));
    files.FindClose(search);
  }
  for (const FindData& entry : entries) {
    std::string path = folder + "\\" + entry.name;
    if ((entry.attributes & kFileAttributeDirectory) != 0) {
      RemoveTree(path);
    } else {
      // DeleteFile refuses a read-only file, so the attributes are reset first.
      files.SetFileAttributes(path, kFileAttributeNormal);
      EXPECT_TRUE(files.DeleteFile(path)) << path << ": " << GetLastError();
    }
  }
  // Comes last because RemoveDirectory only takes an empty folder.
  EXPECT_TRUE(files.RemoveDirectory(folder)) << folder << ": " << GetLastError();
}

}  // namespace

std::string CurrentFolder() {
  char buffer[4096];
  uint32_t length = BackendFiles().GetCurrentDirectory(sizeof buffer, buffer);
  EXPECT_GT(length, 0u);
  EXPECT_LT(length, sizeof buffer);
  // A length of 4096 or more is the size needed, not the size written, and the buffer then holds
  // no usable path; the result is empty.
  return std::string(buffer, length < sizeof buffer ? length : 0);
}

Sandbox::Sandbox() {
  std::string current = CurrentFolder();
  // The root of a drive is reported with its backslash: "C:\" becomes "C:", and the join below
  // gives a single separator.
  if (!current.empty() && current.back() == '\\') current.pop_back();
  std::random_device random;
  for (int attempt = 0; attempt < 16 && root_.empty(); ++attempt) {
    std::string candidate =
        current + "\\conformance-" + std::to_string(random());
    // CreateDirectory fails for a name that exists, so success means the folder is new and belongs
    // to this object. A clash leads to another random name, up to 16 tries.
    if (BackendFiles().CreateDirectory(candidate)) root_ = candidate;
  }
  if (root_.empty()) ADD_FAILURE() << "no sandbox below " << current;
}

Sandbox::~Sandbox() {
  if (!root_.empty()) RemoveTree(root_);
}

std::string Sandbox::Path(const std::string& relative) const {
  return root_ + "\\" + relative;
}

void Sandbox::WriteText(const std::string& relative,
                        const std::string& text) const {
  FileSystem& files = BackendFiles();
  Handle file = files.CreateFile(Path(relative), kGenericWrite, 0,
                                 kCreateAlways, kFileAttributeNormal);
  // Leaves the helper before anything is written to or closed on an invalid handle.
  ASSERT_NE(file, kInvalidHandle) << relative << ": " << GetLastError();
  uint32_t written = 0;
  EXPECT_TRUE(files.WriteFile(file, text.data(),
                              static_cast<uint32_t>(text.size()), &written));
  EXPECT_EQ(written, text.size());
  EXPECT_TRUE(files.CloseHandle(file));
}

std::string Sandbox::ReadText(const std::string& relative) const {
  FileSystem& files = BackendFiles();
  Handle file = files.CreateFile(Path(relative), kGenericRead, kFileShareRead,
                                 kOpenExisting, kFileAttributeNormal);
  if (file == kInvalidHandle) {
    ADD_FAILURE() << relative << ": " << GetLastError();
    return std::string();
  }
  std::string text;
  char buffer[4096];
  uint32_t read = 0;
  // A successful read of 0 bytes marks the end of the file. A file of 5000 bytes takes reads of
  // 4096, 904 and 0.
  while (files.ReadFile(file, buffer, sizeof buffer, &read) && read > 0) {
    text.append(buffer, read);
  }
  EXPECT_TRUE(files.CloseHandle(file));
  return text;
}

void Sandbox::MakeFolder(const std::string& relative) const {
  ASSERT_TRUE(BackendFiles().CreateDirectory(Path(relative)))
      << relative << ": " << GetLastError();
}

}  // namespace platform
