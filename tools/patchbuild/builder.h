// Builds a patch file from old versions and a new version of a folder tree
// (or of one file): for each distinct old version of each file, a delta
// when it changed, the whole file when it is added, and an entry when it
// is deleted or kept. The patch is written under
// a temporary name next to the output and renamed when it is complete.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace patchbuild {

// 2 GiB (1 GiB in a 32-bit build, whose address space is smaller).
constexpr uint64_t DefaultMemory() {
  return sizeof(void*) >= 8 ? uint64_t(2) << 30 : uint64_t(1) << 30;
}

// What making the delta of two files in memory needs, about: both files,
// the suffix array and the x86 candidates of the old one, the streams.
uint64_t InMemoryNeed(uint64_t old_size, uint64_t new_size);

struct BuildOptions {
  // The old versions: folders, or files; the patch brings any of them,
  // and any mix of their files, to the new one.
  std::vector<std::string> old_paths;
  std::string new_path;  // of the same kind as the old ones
  std::string output;
  std::string product;
  std::string registry_key;    // optional
  std::string registry_value;  // optional
  std::string file_name;       // two files: the entry's path (default: the
                               // new file's name)
  unsigned threads = 0;        // at most this many at once (0: one per core);
                               // the patch is the same whatever the number
  uint64_t memory = DefaultMemory();  // the budget: files whose delta would need
                                      // more in memory are matched in bounded
                                      // memory
};

struct BuildSummary {
  size_t changed = 0, added = 0, deleted = 0, unchanged = 0;
  uint64_t old_bytes = 0, new_bytes = 0, patch_bytes = 0;
};

// Told the path being worked on, and how far the work on it is (0 to 1).
using BuildProgress = std::function<void(const std::string& path, size_t index,
                                         size_t count, double fraction)>;

// |key| without a leading "HKEY_LOCAL_MACHINE\\" or "HKLM\\" (any letter
// case): patches name their key below HKEY_LOCAL_MACHINE.
std::string KeyBelowLocalMachine(const std::string& key);

bool BuildPatchFile(const BuildOptions& options, const BuildProgress& progress,
                    BuildSummary* summary, std::string* error);

}  // namespace patchbuild
