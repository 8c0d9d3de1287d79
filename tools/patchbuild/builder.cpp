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
#include "tools/patchbuild/build_file.h"
#include "tools/patchbuild/entry_delta.h"
#include "tools/patchbuild/full_path.h"
#include "tools/patchbuild/large_entries.h"
#include "tools/patchbuild/task_group.h"
#include "tools/patchbuild/tree.h"

namespace patchbuild {
namespace {

using deltaeng::Operation;
using deltaeng::PatchEntry;

std::string ErrorText() {
  return platform::ErrorSuffix(platform::GetLastError());
}

bool IsFolder(const std::string& path) {
  const uint32_t attributes = platform::Files().GetFileAttributes(path);
  return attributes != platform::kInvalidFileAttributes &&
         (attributes & platform::kFileAttributeDirectory) != 0;
}

bool Exists(const std::string& path) {
  return platform::Files().GetFileAttributes(path) != platform::kInvalidFileAttributes;
}

std::string LastName(const std::string& path) {
  const size_t at = path.find_last_of("\\/");
  return at == std::string::npos ? path : path.substr(at + 1);
}

// A file of the old tree, the new one, or both.
struct Pair {
  std::string old_file, new_file;  // full paths; empty when absent
  std::string path;                // the entry's path
};

bool PairFiles(const BuildOptions& options, std::vector<Pair>* pairs,
               std::string* error) {
  for (const std::string* path : {&options.old_path, &options.new_path}) {
    if (!Exists(*path)) {
      *error = *path + " does not exist";
      return false;
    }
  }
  const bool old_folder = IsFolder(options.old_path);
  if (old_folder != IsFolder(options.new_path)) {
    *error = "the old and the new version must both be folders or both files";
    return false;
  }
  if (!old_folder) {
    pairs->push_back({options.old_path, options.new_path,
                      options.file_name.empty() ? LastName(options.new_path)
                                                : options.file_name});
    return true;
  }
  std::vector<std::string> old_files, new_files;
  if (!ListFiles(options.old_path, &old_files, error) ||
      !ListFiles(options.new_path, &new_files, error))
    return false;
  // Paired by name without regard to letter case, as Windows names them.
  std::map<std::string, Pair> by_key;
  for (const std::string& f : old_files) {
    Pair& p = by_key[deltaeng::PathKey(f)];
    p.old_file = deltaeng::InstallPath(options.old_path, f);
    p.path = f;
  }
  for (const std::string& f : new_files) {
    Pair& p = by_key[deltaeng::PathKey(f)];
    p.new_file = deltaeng::InstallPath(options.new_path, f);
    p.path = f;
  }
  for (auto& [key, pair] : by_key) {
    const std::string reason = deltaeng::UnsafePathReason(pair.path);
    if (!reason.empty()) {
      *error = "the file " + pair.path + " cannot be named in a patch: " + reason;
      return false;
    }
    pairs->push_back(pair);
  }
  return true;
}

// Writes the patch: room for the table first, then each entry's data, then
// the table over the room kept for it.
class PatchFile {
 public:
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
      temp_.clear();
      *error = "cannot create a file next to " + output + platform::ErrorSuffix(code);
    }
    return writer_ != nullptr;
  }
  deltaeng::SeamFileWriter& writer() { return *writer_; }
  uint64_t size() const { return writer_->size(); }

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
    const bool ok = file != platform::kInvalidHandle &&
                    files.WriteFile(file, head.data(), static_cast<uint32_t>(head.size()),
                                    &written) &&
                    written == head.size();
    if (file != platform::kInvalidHandle && !files.CloseHandle(file)) return Failed(error);
    if (!ok) return Failed(error);
    if (!files.LookUpMoveFileEx() ||
        !files.MoveFileEx(temp_, output, platform::kMoveFileReplaceExisting)) {
      *error = "cannot rename " + temp_ + " to " + output + ErrorText();
      return false;
    }
    temp_.clear();
    return true;
  }

  ~PatchFile() {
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

// Whether two files hold the same bytes, read side by side.
bool SameContents(const std::string& a, const std::string& b, bool* same,
                  std::string* error) {
  uint32_t code = 0;
  std::unique_ptr<BuildFileReader> first = BuildFileReader::Open(a, &code);
  std::unique_ptr<BuildFileReader> second = first ? BuildFileReader::Open(b, &code) : nullptr;
  if (!second) {
    *error = "cannot open " + (first ? b : a) + platform::ErrorSuffix(code);
    return false;
  }
  *same = first->Size() == second->Size();
  if (!*same) return true;
  // Buffers no larger than the files and left uninitialized: most files of
  // a tree are small and unchanged, and zeroing megabytes for each of them
  // would cost more than reading them.
  const size_t chunk = static_cast<size_t>(std::min<uint64_t>(1 << 20, first->Size()));
  const std::unique_ptr<uint8_t[]> x(new uint8_t[chunk]), y(new uint8_t[chunk]);
  for (uint64_t at = 0; *same && at < first->Size(); at += chunk) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(chunk, first->Size() - at));
    if (!first->ReadAt(at, x.get(), n) || !second->ReadAt(at, y.get(), n)) {
      *error = "cannot read " + a + " or " + b + ErrorText();
      return false;
    }
    *same = std::equal(x.get(), x.get() + n, y.get());
  }
  return true;
}

// The data of an entry, made beside the matching of the next entry and
// written, in the entries' order, once it is done.
struct EntryData {
  size_t index = 0;
  std::function<bool(std::vector<uint8_t>*)> make;  // false when out of memory
  std::string failure;                             // the error then
  std::vector<uint8_t> bytes;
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

// The size of a file, and its hash when asked, read through.
struct FileFacts {
  uint64_t size = 0, hash = 0;
};

bool Facts(const std::string& path, bool hash, FileFacts* facts, std::string* error) {
  uint32_t code = 0;
  std::unique_ptr<BuildFileReader> file = BuildFileReader::Open(path, &code);
  if (!file) {
    *error = "cannot open " + path + platform::ErrorSuffix(code);
    return false;
  }
  facts->size = file->Size();
  if (hash && !deltaeng::HashFile(*file, &facts->hash)) {
    *error = "cannot read " + path + ErrorText();
    return false;
  }
  return true;
}

// Files held whole in memory stay below 2 GiB, as the suffix array needs.
constexpr uint64_t kLargestInMemory = deltaeng::kMaxFileSize;

// Version 3 where an entry needs it, else version 2.
uint16_t PatchVersion(const deltaeng::PatchTable& table) {
  for (const PatchEntry& e : table.entries) {
    if (e.method == deltaeng::Method::kBlocks || e.old_size > deltaeng::kMaxFileSize ||
        e.new_size > deltaeng::kMaxFileSize)
      return deltaeng::kPatchVersionBlocks;
  }
  return deltaeng::kPatchVersion;
}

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
  const std::string* inputs[] = {&options.old_path, &options.new_path};
  for (const std::string* input : inputs) {
    if (!IsSameOrBelow(options.output, *input)) continue;
    const std::string version = input == inputs[0] ? "old" : "new";
    // Below each other both ways: the same path.
    *error = IsSameOrBelow(*input, options.output)
                 ? "the patch " + options.output + " would overwrite the " + version +
                       " version; give the patch another name"
                 : "the patch " + options.output + " lies inside the folder of the " +
                       version + " version, " + *input + "; write it elsewhere";
    return false;
  }
  std::vector<Pair> all, pairs;
  if (!PairFiles(options, &all, error)) return false;
  // Unchanged files get no entry. They are found first, so that the table's
  // size, which depends only on the paths, is known before the data that
  // follows it is written.
  deltaeng::PatchTable table;
  table.product = options.product;
  table.registry_key = options.registry_key;
  table.registry_value = options.registry_value;
  for (const Pair& p : all) {
    bool same = false;
    if (!p.old_file.empty() && !p.new_file.empty() &&
        !SameContents(p.old_file, p.new_file, &same, error))
      return false;
    if (same) {
      ++summary->unchanged;
      continue;
    }
    PatchEntry e;
    e.path = p.path;
    e.operation = p.old_file.empty()   ? Operation::kAdd
                  : p.new_file.empty() ? Operation::kDelete
                                       : Operation::kDelta;
    table.entries.push_back(e);
    pairs.push_back(p);
  }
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
    const Pair& p = pairs[i];
    PatchEntry& e = table.entries[i];
    if (progress) progress(p.path, i, pairs.size(), 0);
    auto told = [&](double fraction) {
      if (progress) progress(p.path, i, pairs.size(), fraction);
    };
    FileFacts old_facts, new_facts;
    if (!p.old_file.empty() && !Facts(p.old_file, false, &old_facts, error)) return false;
    if (!p.new_file.empty() && !Facts(p.new_file, false, &new_facts, error)) return false;
    const bool large = e.operation == Operation::kDelta
                           ? InMemoryNeed(old_facts.size, new_facts.size) > options.memory
                           : e.operation == Operation::kAdd &&
                                 new_facts.size > std::min(options.memory / 4, kLargestInMemory);
    if (large) {
      // Written right away, after the entry before it.
      if (!write_pending()) return false;
      if ((!p.old_file.empty() && !Facts(p.old_file, true, &old_facts, error)) ||
          (!p.new_file.empty() && !Facts(p.new_file, true, &new_facts, error)))
        return false;
      summary->old_bytes += old_facts.size;
      summary->new_bytes += new_facts.size;
      e.old_size = old_facts.size;
      e.old_hash = old_facts.hash;
      e.new_size = new_facts.size;
      e.new_hash = new_facts.hash;
      e.method = deltaeng::Method::kBlocks;
      LargeEntry large_entry;
      large_entry.old_file = p.old_file;
      large_entry.new_file = p.new_file;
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
    if (!p.old_file.empty() && !ReadWholeFile(p.old_file, &before, error)) return false;
    if (!p.new_file.empty() && !ReadWholeFile(p.new_file, &after, error)) return false;
    summary->old_bytes += before.size();
    summary->new_bytes += after.size();
    if (!p.old_file.empty()) {
      e.old_size = before.size();
      e.old_hash = deltaeng::Xxh64::Of(before.data(), before.size());
    }
    if (!p.new_file.empty()) {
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
  return file.Finish(deltaeng::EncodePatchHead(table, PatchVersion(table)), options.output,
                     error);
}

uint64_t InMemoryNeed(uint64_t old_size, uint64_t new_size) {
  if (old_size > kLargestInMemory || new_size > kLargestInMemory) return UINT64_MAX;
  return 20 * old_size + 4 * new_size;
}

std::string KeyBelowLocalMachine(const std::string& key) {
  for (const char* prefix : {"HKEY_LOCAL_MACHINE\\", "HKLM\\"}) {
    const size_t length = std::char_traits<char>::length(prefix);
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
