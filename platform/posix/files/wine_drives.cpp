#include "platform/posix/files/wine_drives.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/posix/files/folder_entries.h"

namespace platform {
namespace {

constexpr int kLetters = 26;

// File times come from a clock that moves in ticks of up to 10 ms: two
// changes of the folder's entries within one tick leave the same stamp. A
// table read less than this long after the folder's last modification is
// not trusted again.
constexpr long long kStampTickNanoseconds = 100'000'000;

long long Nanoseconds(long seconds, long nanoseconds) {
  return static_cast<long long>(seconds) * 1'000'000'000 + nanoseconds;
}

// The links of one dosdevices folder: which letters it holds and the
// folder each leads to (empty while its target does not exist).
struct DriveTable {
  std::string dosdevices;
  FolderStamp stamp;
  bool reusable = false;
  bool listed[kLetters] = {};
  std::string folders[kLetters];
};

std::string LinkOf(const std::string& dosdevices, int letter) {
  return dosdevices + static_cast<char>('a' + letter) + ":";
}

// Reads |dosdevices|, whose status |status| was just taken, into |table|;
// a folder that cannot be read leaves no letter listed and nothing to keep.
void ReadTable(const std::string& dosdevices, const struct stat& status,
               DriveTable* table) {
  *table = DriveTable();
  table->dosdevices = dosdevices;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // Stamped before reading: a change during the reading renews the stamp.
  table->stamp = StampFrom(status);
  std::vector<std::string> names;
  if (!ReadFolder(dosdevices, &names)) return;
  const long long modified =
      Nanoseconds(table->stamp.modified_seconds, table->stamp.modified_nanoseconds);
  table->reusable = Nanoseconds(now.tv_sec, now.tv_nsec) - modified >= kStampTickNanoseconds;
  for (const std::string& name : names) {
    if (name.size() == 2 && name[1] == ':' && name[0] >= 'a' && name[0] <= 'z')
      table->listed[name[0] - 'a'] = true;
  }
  for (int letter = 0; letter < kLetters; ++letter) {
    if (table->listed[letter]) table->folders[letter] = RealPath(LinkOf(dosdevices, letter));
  }
}

// The table of the prefix's dosdevices folder, read again when the folder
// changes. The folder is kept open, so that telling whether it changed
// costs a status of the open folder instead of a walk along its path; a
// folder that was removed, or a prefix named anew, is read from its path.
class DriveCache {
 public:
  ~DriveCache() { Close(); }

  std::shared_ptr<const std::vector<Drive>> Now() {
    const std::string dosdevices = WinePrefix() + "/dosdevices/";
    std::lock_guard<std::mutex> hold(mutex_);
    struct stat status;
    const bool same_folder = folder_ >= 0 && table_.dosdevices == dosdevices &&
                             fstat(folder_, &status) == 0 && status.st_nlink > 0;
    const bool kept = table_.reusable && same_folder && StampFrom(status) == table_.stamp;
    bool changed = !kept || !drives_;
    if (!kept) {
      if (!same_folder) Reopen(dosdevices, &status);
      if (folder_ >= 0) {
        ReadTable(dosdevices, status, &table_);
      } else {
        table_ = DriveTable();
      }
    } else {
      for (int letter = 0; letter < kLetters; ++letter) {
        std::string& folder = table_.folders[letter];
        if (!table_.listed[letter] || !folder.empty()) continue;
        folder = RealPath(LinkOf(dosdevices, letter));
        changed = changed || !folder.empty();
      }
    }
    if (changed) drives_ = std::make_shared<const std::vector<Drive>>(List());
    return drives_;
  }

 private:
  // Opens |dosdevices| in place of the folder kept, with its status in
  // *status; none is kept when it cannot be opened.
  void Reopen(const std::string& dosdevices, struct stat* status) {
    Close();
    folder_ = open(dosdevices.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder_ >= 0 && fstat(folder_, status) != 0) Close();
  }

  void Close() {
    if (folder_ >= 0) close(folder_);
    folder_ = -1;
  }

  std::vector<Drive> List() const {
    std::vector<Drive> drives;
    for (int letter = 0; letter < kLetters; ++letter) {
      const std::string& folder = table_.folders[letter];
      const char upper = static_cast<char>('A' + letter);
      if (!folder.empty()) {
        drives.push_back(Drive{upper, folder});
      } else if (upper == 'Z') {
        drives.push_back(Drive{upper, "/"});
      }
    }
    return drives;
  }

  std::mutex mutex_;
  DriveTable table_;
  int folder_ = -1;  // the dosdevices folder of table_, open
  std::shared_ptr<const std::vector<Drive>> drives_;
};

}  // namespace

std::string WinePrefix() {
  const char* prefix = std::getenv("WINEPREFIX");
  if (prefix != nullptr && prefix[0] != '\0') return prefix;
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "") + "/.wine";
}

std::shared_ptr<const std::vector<Drive>> Drives() {
  static DriveCache drives;
  return drives.Now();
}

}  // namespace platform
