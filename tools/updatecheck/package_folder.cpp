#include "tools/updatecheck/package_folder.h"

#include "platform/file_system.h"
#include "platform/program_candidates.h"
#include "platform/win32_values.h"

namespace updatecheck {

bool PackagePath(const std::string& path) {
  return !path.empty() && path.find("%%") == std::string::npos &&
         path.find(':') == std::string::npos && path[0] != '\\' &&
         path[0] != '/';
}

PackageFolder::PackageFolder(const std::string& folder)
    : prefix_(folder.empty() || folder.back() == '\\' || folder.back() == '/'
                  ? folder
                  : folder + "\\") {}

std::string PackageFolder::Path(const std::string& relative) const {
  return prefix_ + relative;
}

bool PackageFolder::IsFile(const std::string& relative) const {
  const uint32_t attributes =
      platform::Files().GetFileAttributes(Path(relative));
  return attributes != platform::kInvalidFileAttributes &&
         (attributes & platform::kFileAttributeDirectory) == 0;
}

bool PackageFolder::IsFolder(const std::string& relative) const {
  const uint32_t attributes =
      platform::Files().GetFileAttributes(Path(relative));
  return attributes != platform::kInvalidFileAttributes &&
         (attributes & platform::kFileAttributeDirectory) != 0;
}

std::vector<std::string> PackageFolder::Files(
    const std::string& pattern) const {
  std::vector<std::string> names;
  platform::FileSystem& files = platform::Files();
  platform::FindData found;
  const platform::Handle search = files.FindFirstFile(Path(pattern), &found);
  if (search == platform::kInvalidHandle) return names;
  do {
    if ((found.attributes & platform::kFileAttributeDirectory) == 0)
      names.push_back(found.name);
  } while (files.FindNextFile(search, &found));
  files.FindClose(search);
  return names;
}

std::vector<std::string> PackageFolder::Programs(
    const std::string& name) const {
  std::vector<std::string> programs;
  for (const std::string& candidate : platform::ProgramCandidates(name)) {
    if (IsFile(candidate)) programs.push_back(candidate);
  }
  return programs;
}

}  // namespace updatecheck
