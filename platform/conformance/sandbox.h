// A throw-away folder for one test, made and removed through the seam
// itself, below the current folder the seam reports, so that its paths are
// Windows paths on every backend.
#pragma once

#include <string>

namespace platform {

class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  // The sandbox folder, "<current folder>\conformance-<random>".
  const std::string& Root() const { return root_; }
  // Root() + "\" + |relative|.
  std::string Path(const std::string& relative) const;

  // Small helpers on whole files, through the seam; they fail the test on
  // error.
  void WriteText(const std::string& relative, const std::string& text) const;
  std::string ReadText(const std::string& relative) const;
  void MakeFolder(const std::string& relative) const;

 private:
  std::string root_;
};

// The seam's current folder (GetCurrentDirectory).
std::string CurrentFolder();

}  // namespace platform
