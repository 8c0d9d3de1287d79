#include "deltaeng/apply/disk_room.h"

#include <cstdio>
#include <string>

#include "deltaeng/apply/new_files.h"
#include "platform/error_text.h"
#include "platform/file_system.h"
#include "platform/last_error.h"

namespace deltaeng {
namespace {

// A file takes whole clusters; 4 KiB is the usual size, and no disk that
// holds a game has smaller ones.
constexpr uint64_t kCluster = 4096;

uint64_t OnDisk(uint64_t size) { return (size + kCluster - 1) / kCluster * kCluster; }

std::string SizeText(uint64_t bytes) {
  std::string text = std::to_string(bytes) + " bytes";
  if (bytes >= (1u << 20)) {
    char mib[32];
    std::snprintf(mib, sizeof mib, " (%.1f MiB)", static_cast<double>(bytes) / (1u << 20));
    text += mib;
  }
  return text;
}

}  // namespace

EngineResult CheckRoom(Transaction& t) {
  uint64_t needed = OnDisk(EncodeJournal(JournalOf(t)).size());
  for (const Plan& p : t.plans) {
    const Operation op = p.entry->operation;
    if (!p.up_to_date && (op == Operation::kDelta || op == Operation::kAdd))
      needed += OnDisk(p.entry->new_size);
  }
  uint64_t free = 0;
  if (!platform::Files().GetDiskFreeSpaceEx(t.folder, &free, nullptr, nullptr))
    return t.FailFile("the free room on the disk of " + t.folder + " cannot be told",
                      platform::GetLastError());
  if (free >= needed) return kResultDone;
  return t.Fail(kResultNoRoom,
                "the disk of " + t.folder + " has too little room" +
                    platform::ErrorSuffix(platform::kErrorDiskFull) +
                    ": the new versions of the files, built beside the old ones, and the "
                    "journal need " + SizeText(needed) + ", and " + SizeText(free) +
                    " are free. Make room on the disk and try again; nothing was changed.");
}

}  // namespace deltaeng
