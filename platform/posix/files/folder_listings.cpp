#include "platform/posix/files/folder_listings.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/posix/files/folder_entries.h"
#include "platform/posix/text/ansi_names.h"

namespace platform {
namespace {

// More folders than a run works in at once; past it the oldest go.
constexpr size_t kMaxListings = 64;

struct Listing {
  FolderStamp stamp;
  // Names on disk by their ANSI name in upper case.
  std::unordered_map<std::string, std::vector<std::string>> names;
  uint64_t read_order = 0;
};

std::string Folded(const std::string& ansi) {
  std::string folded = ansi;
  for (char& c : folded) c = UpperAnsi(c);
  return folded;
}

void Add(Listing* listing, const std::string& linux_name) {
  std::vector<std::string>& same = listing->names[Folded(AnsiNameOf(linux_name))];
  if (std::find(same.begin(), same.end(), linux_name) == same.end()) {
    same.push_back(linux_name);
  }
}

void Remove(Listing* listing, const std::string& linux_name) {
  const auto found = listing->names.find(Folded(AnsiNameOf(linux_name)));
  if (found == listing->names.end()) return;
  std::vector<std::string>& same = found->second;
  same.erase(std::remove(same.begin(), same.end(), linux_name), same.end());
  if (same.empty()) listing->names.erase(found);
}

class Listings {
 public:
  std::string UniqueMatch(const std::string& folder, const std::string& name,
                          const FolderStamp* stamp) {
    std::lock_guard<std::mutex> hold(mutex_);
    const Listing* listing = Current(folder, stamp);
    if (listing == nullptr) return std::string();
    const auto found = listing->names.find(Folded(name));
    if (found == listing->names.end() || found->second.size() != 1) {
      return std::string();
    }
    return found->second[0];
  }

  bool Change(const std::string& path, EntryChange kind,
              const std::function<bool()>& change, const FolderStamp* stamp) {
    const std::string folder = FolderOf(path);
    bool current;
    {
      std::lock_guard<std::mutex> hold(mutex_);
      current = Kept(folder, stamp) != nullptr;
    }
    const bool changed = change();
    // The caller reports a failure by errno, which the stamping below would
    // overwrite.
    const int error = errno;
    struct RestoreErrno {
      int error;
      ~RestoreErrno() { errno = error; }
    } restore{error};
    std::lock_guard<std::mutex> hold(mutex_);
    const auto found = listings_.find(folder);
    if (found == listings_.end()) return changed;
    Listing& listing = found->second;
    FolderStamp now;
    const bool stamped = StampOf(folder, &now);
    if (!current || !stamped || (!changed && !(now == listing.stamp))) {
      listings_.erase(found);
      return changed;
    }
    if (changed) {
      if (kind == EntryChange::kMade) {
        Add(&listing, NameOf(path));
      } else {
        Remove(&listing, NameOf(path));
      }
      listing.stamp = now;
    }
    return changed;
  }

  void Forget(const std::string& folder) {
    std::lock_guard<std::mutex> hold(mutex_);
    listings_.erase(folder);
  }

 private:
  // The kept listing of |folder| when it is still current, else null;
  // |stamp| is the folder's stamp now when the caller has it.
  Listing* Kept(const std::string& folder, const FolderStamp* stamp = nullptr) {
    const auto found = listings_.find(folder);
    if (found == listings_.end()) return nullptr;
    FolderStamp now;
    if (stamp == nullptr && StampOf(folder, &now)) stamp = &now;
    if (stamp != nullptr && *stamp == found->second.stamp) return &found->second;
    listings_.erase(found);
    return nullptr;
  }

  // The listing of |folder| as it is now, read again when needed; null
  // when the folder cannot be read.
  const Listing* Current(const std::string& folder, const FolderStamp* stamp) {
    if (const Listing* kept = Kept(folder, stamp)) return kept;
    Listing listing;
    std::vector<std::string> names;
    // Stamped before reading: a change during the reading shows as a new
    // stamp at the next lookup.
    if (!StampOf(folder, &listing.stamp) || !ReadFolder(folder, &names)) {
      return nullptr;
    }
    for (const std::string& name : names) Add(&listing, name);
    listing.read_order = ++reads_;
    if (listings_.size() >= kMaxListings) {
      listings_.erase(std::min_element(
          listings_.begin(), listings_.end(), [](const auto& a, const auto& b) {
            return a.second.read_order < b.second.read_order;
          }));
    }
    return &(listings_[folder] = std::move(listing));
  }

  std::mutex mutex_;
  std::map<std::string, Listing> listings_;
  uint64_t reads_ = 0;
};

Listings& TheListings() {
  static Listings listings;
  return listings;
}

}  // namespace

std::string UniqueEntryIgnoringCase(const std::string& folder,
                                    const std::string& name,
                                    const FolderStamp* stamp) {
  return TheListings().UniqueMatch(folder, name, stamp);
}

bool ChangeEntry(const std::string& path, EntryChange kind,
                 const std::function<bool()>& change, const FolderStamp* stamp) {
  return TheListings().Change(path, kind, change, stamp);
}

void ForgetListing(const std::string& folder) { TheListings().Forget(folder); }

}  // namespace platform
