#include "tools/patchbuild/builder.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "deltaeng/apply/seam_files.h"
#include "deltaeng/codec/lzma/block_stream.h"
#include "deltaeng/encode/lzma_writer.h"
#include "deltaeng/format/entry_path.h"
#include "deltaeng/format/patch_format.h"
#include "deltaeng/format/xxh64.h"
#include "platform/error_text.h"
#include "platform/file_system.h"
#include "platform/last_error.h"
#include "tools/patchbuild/entry_delta.h"
#include "tools/patchbuild/full_path.h"
#include "tools/patchbuild/large_entries.h"
#include "tools/patchbuild/task_group.h"
#include "tools/patchbuild/tree.h"

namespace patchbuild {
namespace {

using deltaeng::Operation;
using deltaeng::PatchEntry;

// Reads the last error, so it must be called before another platform call can change it.
std::string ErrorText() {
  return platform::ErrorSuffix(platform::GetLastError());
}

// False for a missing path too, so PairFiles tests for existence before it compares the kinds of
// the two versions.
bool IsFolder(const std::string& path) {
  const uint32_t attributes = platform::Files().GetFileAttributes(path);
  return attributes != platform::kInvalidFileAttributes &&
         (attributes & platform::kFileAttributeDirectory) != 0;
}

bool Exists(const std::string& path) {
  return platform::Files().GetFileAttributes(path) != platform::kInvalidFileAttributes;
}

// Either separator ends a folder name: both new\Game.exe and new/Game.exe give Game.exe. A path
// without a separator is returned whole.
std::string LastName(const std::string& path) {
  const size_t at = path.find_last_of("\\/");
  return at == std::string::npos ? path : path.substr(at + 1);
}

// A file of the new tree or of an old one: its full path in each (empty
// where it is absent), and the entry's path.
struct TreeFile {
  std::vector<std::string> old_files;  // one for each old tree, in order
  std::string new_file;
  std::string path;
};

bool ListTrees(const BuildOptions& options, std::vector<TreeFile>* files,
               std::string* error) {
  if (options.old_paths.empty()) {
    *error = "give at least one old version";
    return false;
  }
  const bool folders = IsFolder(options.new_path);
  for (const std::string& path : options.old_paths) {
    for (const std::string* each : {&path, &options.new_path}) {
      if (!Exists(*each)) {
        *error = *each + " does not exist";
        return false;
      }
    }
    if (IsFolder(path) != folders) {
      *error = "the old and the new versions must all be folders or all files";
      return false;
    }
  }
  const size_t trees = options.old_paths.size();
  if (!folders) {
    files->push_back({options.old_paths, options.new_path,
                      options.file_name.empty() ? LastName(options.new_path)
                                                : options.file_name});
    return true;
  }
  // Paired by name without regard to letter case, as Windows names them.
  std::map<std::string, TreeFile> by_key;
  auto file_of = [&](const std::string& f) -> TreeFile& {
    TreeFile& t = by_key[deltaeng::PathKey(f)];
    t.old_files.resize(trees);
    t.path = f;
    return t;
  };
  for (size_t i = 0; i < trees; ++i) {
    std::vector<std::string> listed;
    if (!ListFiles(options.old_paths[i], &listed, error)) return false;
    for (const std::string& f : listed)
      file_of(f).old_files[i] = deltaeng::InstallPath(options.old_paths[i], f);
  }
  std::vector<std::string> listed;
  if (!ListFiles(options.new_path, &listed, error)) return false;
  for (const std::string& f : listed)
    file_of(f).new_file = deltaeng::InstallPath(options.new_path, f);
  for (auto& [key, file] : by_key) {
    const std::string reason = deltaeng::UnsafePathReason(file.path);
    if (!reason.empty()) {
      *error = "the file " + file.path + " cannot be named in a patch: " + reason;
      return false;
    }
    files->push_back(std::move(file));
  }
  return true;
}

// Writes the patch: room for the table first, then each entry's data, then
// the table over the room kept for it.
class PatchFile {
 public:
  // Tries the names output.~tmp, output.~tmp1 and so on up to output.~tmp99. It goes on to the
  // next name when the file exists already; another error, such as a missing folder, would be the
  // same for each name and ends the search.
  bool Create(const std::string& output, std::string* error) {
    uint32_t code = 0;
    for (int i = 0; i < 100 && !writer_; ++i) {
      temp_ = output + ".~tmp" + (i > 0 ? std::to_string(i) : "");
      writer_ = deltaeng::SeamFileWriter::Create(temp_, &code);
      if (!writer_ && code != platform::kErrorFileExists &&
          code != platform::kErrorAlreadyExists)
        break;
    }
    if (!writer_) {
      // The last name tried was not created here, so it is forgotten; otherwise the destructor
      // would delete a file that belongs to someone else.
      temp_.clear();
      *error = "cannot create a file next to " + output + platform::ErrorSuffix(code);
    }
    return writer_ != nullptr;
  }
  deltaeng::SeamFileWriter& writer() { return *writer_; }
  uint64_t size() const { return writer_->size(); }

  // |head| must be exactly as long as the room written at the start: it goes over the file from
  // offset 0, and a longer one would overwrite the first entry's data.
  bool Finish(const std::string& head, const std::string& output, std::string* error) {
    if (!writer_->Close()) {
      *error = "cannot write " + temp_ + platform::ErrorSuffix(writer_->error());
      return false;
    }
    platform::FileSystem& files = platform::Files();
    const platform::Handle file = files.CreateFile(
        temp_, platform::kGenericWrite, 0, platform::kOpenExisting,
        platform::kFileAttributeNormal);
    uint32_t written = 0;
    // A write can succeed and still be short, so the count is compared too.
    const bool ok = file != platform::kInvalidHandle &&
                    files.WriteFile(file, head.data(), static_cast<uint32_t>(head.size()),
                                    &written) &&
                    written == head.size();
    // The handle is closed even when the write failed, and a failed close counts as a failed
    // patch.
    if (file != platform::kInvalidHandle && !files.CloseHandle(file)) return Failed(error);
    if (!ok) return Failed(error);
    // An existing patch at |output| stays untouched up to this rename, which replaces it in one
    // call.
    if (!files.LookUpMoveFileEx() ||
        !files.MoveFileEx(temp_, output, platform::kMoveFileReplaceExisting)) {
      *error = "cannot rename " + temp_ + " to " + output + ErrorText();
      return false;
    }
    // The temporary name no longer exists, so the destructor has nothing to delete.
    temp_.clear();
    return true;
  }

  ~PatchFile() {
    // The writer goes first, since Windows can refuse to delete a file that is still open.
    writer_.reset();
    if (!temp_.empty()) platform::Files().DeleteFile(temp_);
  }

 private:
  bool Failed(std::string* error) {
    *error = "cannot write " + temp_ + ErrorText();
    return false;
  }
  std::string temp_;
  std::unique_ptr<deltaeng::SeamFileWriter> writer_;
};

// The data of an entry, made beside the matching of the next entry and
// written, in the entries' order, once it is done.
struct EntryData {
  // The position in the table's entries, where the size and offset are filled in later.
  size_t index = 0;
  std::function<bool(std::vector<uint8_t>*)> make;  // false when out of memory
  std::string failure;                             // the error then
  std::vector<uint8_t> bytes;
  // Stays true for a deleted file, which has nothing to make.
  bool made = true;
};

// An added file that fits one block as one LZMA stream, or as it is when
// that is no larger; a larger one as a block stream.
bool PackAddedFile(const std::vector<uint8_t>& file, PatchEntry* e, std::vector<uint8_t>* data,
                   const deltaeng::ParallelFor& parallel) {
  data->clear();
  if (file.size() > deltaeng::blocks::kMaxBlock) {
    e->method = deltaeng::Method::kBlocks;
    return deltaeng::PackBlocks(file.data(), file.size(), deltaeng::kLzmaModelGeneral, data,
                                parallel);
  }
  if (!deltaeng::PackLzma(file.data(), file.size(), deltaeng::kMaxAddDictionary, data))
    return false;
  const bool smaller = data->size() < file.size();
  e->method = smaller ? deltaeng::Method::kLzma : deltaeng::Method::kPlain;
  if (!smaller) *data = file;
  return true;
}

// The size of a file, whether it starts as a program does (PE or ELF),
// and its hash when asked, read through.
struct FileFacts {
  uint64_t size = 0, hash = 0;
  bool program = false;
};

bool Facts(const std::string& path, bool hash, FileFacts* facts, std::string* error) {
  uint32_t code = 0;
  std::unique_ptr<deltaeng::SeamFileReader> file = deltaeng::SeamFileReader::Open(path, &code);
  if (!file) {
    *error = "cannot open " + path + platform::ErrorSuffix(code);
    return false;
  }
  facts->size = file->Size();
  char start[4] = {};
  if (file->Size() >= sizeof start && !file->ReadAt(0, start, sizeof start)) {
    *error = "cannot read " + path + ErrorText();
    return false;
  }
  facts->program = (start[0] == 'M' && start[1] == 'Z') || std::string(start, 4) == "\x7f" "ELF";
  if (hash && !deltaeng::HashFile(*file, &facts->hash)) {
    *error = "cannot read " + path + ErrorText();
    return false;
  }
  return true;
}

// A version of a file (|file| empty: missing), hashed only once another
// version of its size needs telling apart from it.
struct Version {
  std::string file;
  uint64_t size = 0, hash = 0;
  bool hashed = false;

  bool Of(const std::string& path, std::string* error) {
    file = path;
    FileFacts facts;
    if (!file.empty() && !Facts(file, false, &facts, error)) return false;
    size = facts.size;
    return true;
  }
  bool Hash(std::string* error) {
    FileFacts facts;
    if (hashed || file.empty()) return true;
    if (!Facts(file, true, &facts, error)) return false;
    hash = facts.hash;
    hashed = true;
    return true;
  }
  bool Same(Version& other, bool* same, std::string* error) {
    *same = file.empty() == other.file.empty() && size == other.size;
    if (!*same || file.empty()) return true;
    if (!Hash(error) || !other.Hash(error)) return false;
    *same = hash == other.hash;
    return true;
  }
};

// The file that an entry's data is made from: one of the old versions of
// |path| (missing when the file is added) and its new version (missing
// when it is deleted), with the hashes that telling versions apart took.
struct Pair {
  Version before, now;
  std::string path;
};

// Files held whole in memory stay below 2 GiB, as the suffix array needs.
constexpr uint64_t kLargestInMemory = deltaeng::kMaxFileSize;
// Data files (not programs, which gain from the x86 transforms) from this
// size on are matched in bounded memory whatever the budget: as tight
// within a few tenths of a percent on archives and the like, and many
// times as fast as the suffix array.
constexpr uint64_t kBoundedFrom = 16 << 20;

}  // namespace

bool BuildPatchFile(const BuildOptions& options, const BuildProgress& progress,
                    BuildSummary* summary, std::string* error) {
  *summary = BuildSummary();
  if (options.product.empty()) {
    *error = "the patch needs a product name";
    return false;
  }
  if (options.registry_key.empty() && !options.registry_value.empty()) {
    *error = "a registry value needs its key";
    return false;
  }
  std::vector<const std::string*> inputs{&options.new_path};
  for (const std::string& path : options.old_paths) inputs.push_back(&path);
  for (const std::string* input : inputs) {
    if (!IsSameOrBelow(options.output, *input)) continue;
    const std::string version = input == inputs[0] ? "new" : "old";
    // Below each other both ways: the same path.
    *error = IsSameOrBelow(*input, options.output)
                 ? "the patch " + options.output + " would overwrite the " + version +
                       " version; give the patch another name"
                 : "the patch " + options.output + " lies inside the folder of the " +
                       version + " version, " + *input + "; write it elsewhere";
    return false;
  }
  std::vector<TreeFile> files;
  if (!ListTrees(options, &files, error)) return false;
  // An entry for each distinct old version of each file; unchanged ones get
  // a keep entry, after all others, so that the engine checks them too.
  // They are found first, so that the table's size, which depends only on
  // the paths, is known before the data that follows it is written.
  deltaeng::PatchTable table;
  table.product = options.product;
  table.registry_key = options.registry_key;
  table.registry_value = options.registry_value;
  std::vector<PatchEntry> kept;
  std::vector<Pair> pairs;
  for (const TreeFile& f : files) {
    Version now;
    if (!now.Of(f.new_file, error)) return false;
    std::vector<Version> seen;
    for (const std::string& old_file : f.old_files) {
      Version before;
      bool known = false;
      if (!before.Of(old_file, error)) return false;
      for (Version& other : seen) {
        if (!before.Same(other, &known, error)) return false;
        if (known) break;
      }
      if (known) continue;
      seen.push_back(before);
      if (old_file.empty() && f.new_file.empty()) continue;
      bool same = false;
      if (!before.Same(now, &same, error)) return false;
      PatchEntry e;
      e.path = f.path;
      if (same && !old_file.empty()) {
        e.operation = Operation::kKeep;
        e.old_size = e.new_size = now.size;
        e.old_hash = e.new_hash = now.hash;
        kept.push_back(e);
        ++summary->unchanged;
        continue;
      }
      e.operation = old_file.empty()      ? Operation::kAdd
                    : f.new_file.empty() ? Operation::kDelete
                                         : Operation::kDelta;
      table.entries.push_back(e);
      pairs.push_back({before, now, f.path});
    }
  }
  table.entries.insert(table.entries.end(), kept.begin(), kept.end());
  PatchFile file;
  if (!file.Create(options.output, error)) return false;
  const std::string room = deltaeng::EncodePatchHead(table);
  bool written = file.writer().Write(room.data(), room.size());
  ThreadBudget budget(options.threads > 0 ? options.threads : DefaultThreads());
  const deltaeng::ParallelFor parallel = ParallelOn(budget);
  std::unique_ptr<EntryData> pending;
  TaskGroup making(budget);  // ends before |pending| goes
  auto write_pending = [&]() {
    making.Wait();
    if (!pending) return true;
    if (!pending->made) {
      *error = pending->failure;
      return false;
    }
    PatchEntry& e = table.entries[pending->index];
    const uint64_t start = file.size();
    if (!pending->bytes.empty())
      written = file.writer().Write(pending->bytes.data(), pending->bytes.size());
    e.data_size = file.size() - start;
    e.data_offset = e.data_size > 0 ? start : 0;
    pending.reset();
    return true;
  };
  for (size_t i = 0; i < pairs.size() && written; ++i) {
    Pair& p = pairs[i];
    PatchEntry& e = table.entries[i];
    if (progress) progress(p.path, i, pairs.size(), 0);
    auto told = [&](double fraction) {
      if (progress) progress(p.path, i, pairs.size(), fraction);
    };
    FileFacts old_facts, new_facts;
    if (!p.before.file.empty() && !Facts(p.before.file, false, &old_facts, error)) return false;
    if (!p.now.file.empty() && !Facts(p.now.file, false, &new_facts, error)) return false;
    const bool large = e.operation == Operation::kDelta
                           ? InMemoryNeed(old_facts.size, new_facts.size) > options.memory ||
                                 (old_facts.size >= kBoundedFrom && !old_facts.program &&
                                  !new_facts.program)
                           : e.operation == Operation::kAdd &&
                                 new_facts.size > std::min(options.memory / 4, kLargestInMemory);
    if (large) {
      // Written right away, after the entry before it.
      if (!write_pending()) return false;
      // Read through only when telling the versions apart has not hashed them.
      if (!p.before.Hash(error) || !p.now.Hash(error)) return false;
      summary->old_bytes += old_facts.size;
      summary->new_bytes += new_facts.size;
      e.old_size = old_facts.size;
      e.old_hash = p.before.hash;
      e.new_size = new_facts.size;
      e.new_hash = p.now.hash;
      e.method = deltaeng::Method::kBlocks;
      LargeEntry large_entry;
      large_entry.old_file = p.before.file;
      large_entry.new_file = p.now.file;
      large_entry.spool = options.output + ".~streams";
      large_entry.memory = options.memory;
      large_entry.parallel = parallel;
      large_entry.progress = told;
      const uint64_t start = file.size();
      if (e.operation == Operation::kDelta ? !WriteLargeDelta(large_entry, file.writer(), error)
                                           : !WriteLargeAdd(large_entry, file.writer(), error))
        return false;
      e.data_size = file.size() - start;
      e.data_offset = e.data_size > 0 ? start : 0;
      ++(e.operation == Operation::kDelta ? summary->changed : summary->added);
      continue;
    }
    std::vector<uint8_t> before, after;
    if (!p.before.file.empty() && !ReadWholeFile(p.before.file, &before, error)) return false;
    if (!p.now.file.empty() && !ReadWholeFile(p.now.file, &after, error)) return false;
    summary->old_bytes += before.size();
    summary->new_bytes += after.size();
    if (!p.before.file.empty()) {
      e.old_size = before.size();
      e.old_hash = deltaeng::Xxh64::Of(before.data(), before.size());
    }
    if (!p.now.file.empty()) {
      e.new_size = after.size();
      e.new_hash = deltaeng::Xxh64::Of(after.data(), after.size());
    }
    auto next = std::make_unique<EntryData>();
    next->index = i;
    if (e.operation == Operation::kDelta) {
      next->failure = "out of memory while making the delta of " + p.path;
      const auto delta = std::make_shared<EntryDelta>();
      if (!delta->Choose(before, after, budget, told)) {
        *error = next->failure;
        return false;
      }
      next->make = [delta, &e, parallel](std::vector<uint8_t>* data) {
        return delta->Pack(&e, data, parallel);
      };
      ++summary->changed;
    } else if (e.operation == Operation::kAdd) {
      next->failure = "out of memory while compressing " + p.path;
      next->make = [after = std::move(after), &e, parallel](std::vector<uint8_t>* data) {
        return PackAddedFile(after, &e, data, parallel);
      };
      ++summary->added;
    } else {
      ++summary->deleted;
    }
    if (!write_pending()) return false;
    pending = std::move(next);
    EntryData* data = pending.get();
    if (data->make) making.Run([data] { data->made = data->make(&data->bytes); });
  }
  if (written && !write_pending()) return false;
  if (!written) {
    *error = "cannot write the patch" + platform::ErrorSuffix(file.writer().error());
    return false;
  }
  summary->patch_bytes = file.size();
  return file.Finish(deltaeng::EncodePatchHead(table), options.output, error);
}

uint64_t InMemoryNeed(uint64_t old_size, uint64_t new_size) {
  if (old_size > kLargestInMemory || new_size > kLargestInMemory) return UINT64_MAX;
  return 20 * old_size + 4 * new_size;
}

std::string KeyBelowLocalMachine(const std::string& key) {
  for (const char* prefix : {"HKEY_LOCAL_MACHINE\\", "HKLM\\"}) {
    const size_t length = std::char_traits<char>::length(prefix);
    // The length is compared first, so the loop cannot read past the end of a short key. For
    // hklm\Software the second prefix matches with length 5, leaving Software; the backslash
    // belongs to the prefix, so HKLM alone is returned unchanged.
    bool same = key.size() >= length;
    for (size_t i = 0; same && i < length; ++i) {
      char c = key[i];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      same = c == prefix[i];
    }
    if (same) return key.substr(length);
  }
  return key;
}

}  // namespace patchbuild
