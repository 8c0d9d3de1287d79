#include "platform/posix/wine_drives.h"

#include <time.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/posix/folder_entries.h"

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

// Reads |dosdevices| into |table|; a folder that cannot be read leaves no
// letter listed and nothing to keep.
void ReadTable(const std::string& dosdevices, DriveTable* table) {
  *table = DriveTable();
  table->dosdevices = dosdevices;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // Stamped before reading: a change during the reading renews the stamp.
  std::vector<std::string> names;
  if (!StampOf(dosdevices, &table->stamp) || !ReadFolder(dosdevices, &names)) return;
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

class DriveCache {
 public:
  std::vector<Drive> Now() {
    const std::string dosdevices = WinePrefix() + "/dosdevices/";
    std::lock_guard<std::mutex> hold(mutex_);
    FolderStamp stamp;
    const bool kept = table_.reusable && table_.dosdevices == dosdevices &&
                      StampOf(dosdevices, &stamp) && stamp == table_.stamp;
    if (!kept) ReadTable(dosdevices, &table_);
    std::vector<Drive> drives;
    for (int letter = 0; letter < kLetters; ++letter) {
      std::string& folder = table_.folders[letter];
      if (kept && table_.listed[letter] && folder.empty())
        folder = RealPath(LinkOf(dosdevices, letter));
      const char upper = static_cast<char>('A' + letter);
      if (!folder.empty()) {
        drives.push_back(Drive{upper, folder});
      } else if (upper == 'Z') {
        drives.push_back(Drive{upper, "/"});
      }
    }
    return drives;
  }

 private:
  std::mutex mutex_;
  DriveTable table_;
};

}  // namespace

std::string WinePrefix() {
  const char* prefix = std::getenv("WINEPREFIX");
  if (prefix != nullptr && prefix[0] != '\0') return prefix;
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "") + "/.wine";
}

std::vector<Drive> Drives() {
  static DriveCache drives;
  return drives.Now();
}

}  // namespace platform
