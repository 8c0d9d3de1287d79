// The package folder as the checker looks into it: the files that the
// script names relative to it, as the platform's file calls find them.
#pragma once

#include <string>
#include <vector>

namespace updatecheck {

// A path that names a file of the package: no token (so the text is known
// before the run) and relative (to the package folder, updater's current
// folder).
bool PackagePath(const std::string& path);

class PackageFolder {
 public:
  explicit PackageFolder(const std::string& folder);

  std::string Path(const std::string& relative) const;
  bool IsFile(const std::string& relative) const;
  bool IsFolder(const std::string& relative) const;
  // The names of the files (not folders) that |pattern| matches.
  std::vector<std::string> Files(const std::string& pattern) const;
  // The files of the package that starting the program |name| would try
  // (.com, .exe, .bat, .cmd, then the bare name), in that order.
  std::vector<std::string> Programs(const std::string& name) const;

 private:
  std::string prefix_;
};

}  // namespace updatecheck
