#include "platform/posix/registry/loaded_system_reg.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <optional>
#include <tuple>
#include <utility>

#include "platform/posix/errors/errno_errors.h"
#include "platform/posix/files/folder_entries.h"
#include "platform/posix/files/replace_file.h"
#include "platform/win32_values.h"

namespace platform {
namespace {

// A journal past this size is folded into its file, so that reading the
// store again stays cheap.
constexpr off_t kFoldAt = 64 * 1024;

// Device, inode, size and time of change; all zero for a missing file.
using FileIdentity = std::tuple<dev_t, ino_t, off_t, time_t, long>;

FileIdentity IdentityOf(const struct stat& file) {
  return {file.st_dev, file.st_ino, file.st_size, file.st_ctim.tv_sec,
          file.st_ctim.tv_nsec};
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  return std::get<0>(a) == std::get<0>(b) && std::get<1>(a) == std::get<1>(b);
}

struct Loaded {
  FileIdentity file;
  FileIdentity journal;
  size_t journal_end = 0;  // past the last whole record made
  std::shared_ptr<SystemReg> reg;  // null: malformed
};

// Reads |fd| whole into |text|, or (when it cannot be read) fails; the file
// is closed either way.
bool ReadAndClose(int fd, std::string* text) {
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0 && errno != EINTR) {
      close(fd);
      return false;
    }
    if (got > 0) text->append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  return true;
}

// Opens |path| for reading and tells its identity: false when it exists
// but cannot be read; a missing file gives -1 and a zero identity.
bool OpenWithIdentity(const std::string& path, int* fd, FileIdentity* identity) {
  *identity = FileIdentity{};
  *fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (*fd < 0) return errno == ENOENT;
  struct stat file;
  if (fstat(*fd, &file) != 0) {
    close(*fd);
    return false;
  }
  *identity = IdentityOf(file);
  return true;
}

std::mutex& LoadedMutex() {
  static std::mutex mutex;
  return mutex;
}

// The files loaded so far, by path; guarded by LoadedMutex().
std::map<std::string, Loaded>& LoadedFiles() {
  static std::map<std::string, Loaded> loaded;
  return loaded;
}

// The journals that this process appended to, by the path of their file:
// their device and inode. Guarded by LoadedMutex().
std::map<std::string, std::pair<dev_t, ino_t>>& WrittenJournals() {
  static std::map<std::string, std::pair<dev_t, ino_t>> written;
  return written;
}

void SyncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

// Brings the kept registry of |path| up to date with the file and its
// journal and returns it (null when either is malformed); false when one
// cannot be read. Only the records added to the journal since the last
// call are read again when the file is the same. The caller holds
// LoadedMutex().
bool LoadLocked(const std::string& path, Loaded** result) {
  int file_fd = -1;
  int journal_fd = -1;
  FileIdentity file;
  FileIdentity journal;
  if (!OpenWithIdentity(path, &file_fd, &file)) return false;
  if (!OpenWithIdentity(RegJournalPath(path), &journal_fd, &journal)) {
    if (file_fd >= 0) close(file_fd);
    return false;
  }
  std::map<std::string, Loaded>& loaded = LoadedFiles();
  const auto found = loaded.find(path);
  const bool same_file = found != loaded.end() && found->second.file == file;
  if (same_file && found->second.journal == journal) {
    if (file_fd >= 0) close(file_fd);
    if (journal_fd >= 0) close(journal_fd);
    *result = &found->second;
    return true;
  }
  size_t from = 0;
  std::shared_ptr<SystemReg> reg;
  if (same_file && found->second.reg != nullptr && journal_fd >= 0 &&
      SameFile(found->second.journal, journal) &&
      std::get<2>(journal) >= static_cast<off_t>(found->second.journal_end)) {
    // The journal grew: only its new records are made.
    if (file_fd >= 0) close(file_fd);
    from = found->second.journal_end;
    reg = found->second.reg;
    if (reg.use_count() > 2) reg = std::make_shared<SystemReg>(*reg);
  } else if (file_fd < 0) {
    reg = std::make_shared<SystemReg>(SystemReg::Empty());
  } else {
    std::string text;
    if (!ReadAndClose(file_fd, &text)) {
      if (journal_fd >= 0) close(journal_fd);
      return false;
    }
    std::optional<SystemReg> parsed = SystemReg::Parse(text);
    if (parsed) reg = std::make_shared<SystemReg>(std::move(*parsed));
  }
  size_t end = 0;
  if (journal_fd >= 0) {
    std::string bytes;
    if (!ReadAndClose(journal_fd, &bytes)) return false;
    const RegJournalRecords records = ReadRegJournal(bytes, from);
    if (records.damaged) reg.reset();
    // A value whose key is gone from a file written by another program
    // meanwhile stays gone with it.
    for (const RegChange& change : records.changes) {
      if (reg != nullptr) ApplyRegChange(change, reg.get());
    }
    end = records.end;
  }
  Loaded& kept = loaded[path];
  kept = Loaded{file, journal, end, std::move(reg)};
  *result = &kept;
  return true;
}

// Appends |record| to the journal |journal_path| whose whole records end at
// |end| (0: no journal yet, or nothing usable in it), cutting off what a
// stopped writer left after them, and flushes it; a new journal gets |mode|. Sets |identity| to the
// journal's as written. Returns 0 or the errno of the failure.
int AppendRecord(const std::string& journal_path, size_t end,
                 const std::string& record, mode_t mode,
                 FileIdentity* identity) {
  const int fd = open(journal_path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, mode);
  if (fd < 0) return errno;
  std::string bytes = end == 0 ? std::string(RegJournalHeader()) : std::string();
  bytes += record;
  struct stat status;
  bool ok = fstat(fd, &status) == 0 &&
            (status.st_size == static_cast<off_t>(end) ||
             ftruncate(fd, static_cast<off_t>(end)) == 0);
  for (size_t done = 0; ok && done < bytes.size();) {
    const ssize_t written = pwrite(fd, bytes.data() + done, bytes.size() - done,
                                   static_cast<off_t>(end + done));
    if (written < 0 && errno != EINTR) ok = false;
    if (written > 0) done += static_cast<size_t>(written);
  }
  ok = ok && fdatasync(fd) == 0 && fstat(fd, &status) == 0;
  const int error = ok ? 0 : errno;
  if (!ok) {
    // Nothing of the record may stay: a reader would take a whole one
    // for written.
    if (ftruncate(fd, static_cast<off_t>(end)) == 0 && end == 0) {
      unlink(journal_path.c_str());
    }
  }
  close(fd);
  if (!ok) return error;
  // A new journal's name must last as its first record does.
  if (end == 0) SyncFolder(FolderOf(journal_path));
  *identity = IdentityOf(status);
  return 0;
}

uint32_t FoldLocked(const std::string& path) {
  Loaded* kept = nullptr;
  if (!LoadLocked(path, &kept) || kept->reg == nullptr) {
    return kErrorRegistryCorrupt;
  }
  if (kept->journal == FileIdentity{}) return kErrorSuccess;
  const uint32_t error = ReplaceFileContents(path, kept->reg->Text());
  if (error != kErrorSuccess) return error;
  // Folded: should the journal outlive a crash after all, its changes made
  // again give the same registry.
  const std::string journal_path = RegJournalPath(path);
  unlink(journal_path.c_str());
  SyncFolder(FolderOf(journal_path));
  WrittenJournals().erase(path);
  struct stat file;
  if (stat(path.c_str(), &file) == 0) {
    kept->file = IdentityOf(file);
    kept->journal = FileIdentity{};
    kept->journal_end = 0;
  } else {
    LoadedFiles().erase(path);
  }
  return kErrorSuccess;
}

}  // namespace

std::shared_ptr<const SystemReg> LoadSystemReg(const std::string& path) {
  std::lock_guard<std::mutex> hold(LoadedMutex());
  Loaded* kept = nullptr;
  if (!LoadLocked(path, &kept)) return nullptr;
  return kept->reg;
}

uint32_t ChangeSystemReg(const std::string& path, const RegChange& change) {
  std::lock_guard<std::mutex> hold(LoadedMutex());
  Loaded* kept = nullptr;
  if (!LoadLocked(path, &kept) || kept->reg == nullptr) {
    return kErrorRegistryCorrupt;
  }
  // A failed change leaves the registry as it was.
  if (kept->reg.use_count() > 1) {
    kept->reg = std::make_shared<SystemReg>(*kept->reg);  // a reader holds it
  }
  const uint32_t error = ApplyRegChange(change, kept->reg.get());
  if (error != kErrorSuccess) return error;
  // The journal is as private as the file.
  struct stat file;
  const mode_t mode =
      stat(path.c_str(), &file) == 0 ? (file.st_mode & 0666) : 0644;
  FileIdentity journal;
  const int failure = AppendRecord(RegJournalPath(path), kept->journal_end,
                                   EncodeRegChange(change), mode, &journal);
  if (failure != 0) {
    LoadedFiles().erase(path);  // holds the change that was not written
    errno = failure;
    return failure == ENOENT ? kErrorPathNotFound : ErrorFromErrno(failure);
  }
  kept->journal = journal;
  kept->journal_end = static_cast<size_t>(std::get<2>(journal));
  WrittenJournals()[path] = {std::get<0>(journal), std::get<1>(journal)};
  if (std::get<2>(journal) > kFoldAt) {
    FoldLocked(path);  // the change is written already, folded or not
  }
  return kErrorSuccess;
}

uint32_t FoldSystemRegJournal(const std::string& path) {
  std::lock_guard<std::mutex> hold(LoadedMutex());
  return FoldLocked(path);
}

bool HasJournalOfOthers(const std::string& path) {
  struct stat journal;
  if (stat(RegJournalPath(path).c_str(), &journal) != 0) return false;
  std::lock_guard<std::mutex> hold(LoadedMutex());
  const auto written = WrittenJournals().find(path);
  return written == WrittenJournals().end() ||
         written->second != std::make_pair(journal.st_dev, journal.st_ino);
}

}  // namespace platform
