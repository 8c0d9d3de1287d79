// A fresh temporary folder that is the current folder for its lifetime, so
// that tests name their files relative to it, as the programs do.
#pragma once

#include <filesystem>
#include <string>

namespace iff_testing {

class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // The whole content of the file |name| in the folder ("" when missing).
  std::string Read(const std::string& name) const;

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

}  // namespace iff_testing
