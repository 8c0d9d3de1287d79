#include "platform/posix/folder_entries.h"

#include <dirent.h>

#include <cerrno>

namespace platform {

bool ReadFolder(const std::string& folder, std::vector<std::string>* names) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return false;
  names->clear();
  // readdir returns null both at the end and on failure, so only an errno cleared beforehand tells
  // the two apart.
  errno = 0;
  while (dirent* entry = readdir(dir)) names->push_back(entry->d_name);
  const int error = errno;
  closedir(dir);
  // closedir may set errno itself, so the value from the reading is put back.
  errno = error;
  return error == 0;
}

}  // namespace platform
