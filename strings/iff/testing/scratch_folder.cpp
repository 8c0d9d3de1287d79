/*
 * Creates a folder with a random name and makes it current, then undoes both on destruction.
 */
#include "strings/iff/testing/scratch_folder.h"

#include <fstream>
#include <iterator>
#include <random>

namespace iff_testing {

ScratchFolder::ScratchFolder() : previous_(std::filesystem::current_path()) {
  std::random_device random;
  std::filesystem::path base = std::filesystem::temp_directory_path();
  // create_directory gives false for a folder that already exists, so a taken name leads to
  // another try.
  do {
    path_ = base / ("iff-test-" + std::to_string(random()));
  } while (!std::filesystem::create_directory(path_));
  std::filesystem::current_path(path_);
}

ScratchFolder::~ScratchFolder() {
  // Leaving the folder comes first, since some systems refuse to remove the current one.
  std::filesystem::current_path(previous_);
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string ScratchFolder::Read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace iff_testing
