#include "tools/patchbuild/large_entries.h"

#include <memory>
#include <vector>

#include "deltaeng/apply/seam_files.h"
#include "deltaeng/codec/lzma/block_stream.h"
#include "deltaeng/encode/bounded_matcher.h"
#include "deltaeng/encode/compact_encoder.h"
#include "deltaeng/methods/compact/compact_format.h"
#include "platform/error_text.h"
#include "platform/file_system.h"
#include "platform/last_error.h"
#include "tools/patchbuild/build_file.h"

namespace patchbuild {
namespace {

constexpr size_t kCopyPiece = 1 << 20;

deltaeng::OpenReader Opener(const std::string& path) {
  return [path]() -> std::unique_ptr<deltaeng::Reader> {
    uint32_t code = 0;
    return BuildFileReader::Open(path, &code);
  };
}

bool Copy(deltaeng::Reader& from, deltaeng::Writer& out) {
  std::vector<uint8_t> piece(kCopyPiece);
  for (uint64_t at = 0; at < from.Size();) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(piece.size(), from.Size() - at));
    if (!from.ReadAt(at, piece.data(), n) || !out.Write(piece.data(), n)) return false;
    at += n;
  }
  return true;
}

// The three streams, each packed into a block stream spooled to a file.
class Spool : public deltaeng::CompactSink {
 public:
  Spool(const std::string& base, const deltaeng::ParallelFor& parallel, size_t batch)
      : base_(base), parallel_(parallel), batch_(batch) {}
  ~Spool() override {
    for (int i = 0; i < deltaeng::compact::kStreams; ++i) {
      writers_[i].reset();
      files_[i].reset();
      if (!paths_[i].empty()) platform::Files().DeleteFile(paths_[i]);
    }
  }

  bool Create(std::string* error) {
    static const char* const kNames[] = {".control", ".difference", ".extra"};
    for (int i = 0; i < deltaeng::compact::kStreams; ++i) {
      uint32_t code = 0;
      const std::string path = base_ + kNames[i];
      platform::Files().DeleteFile(path);  // left by a build that was killed
      files_[i] = deltaeng::SeamFileWriter::Create(path, &code);
      if (!files_[i]) {
        *error = "cannot create " + path + platform::ErrorSuffix(code);
        return false;
      }
      paths_[i] = path;
      writers_[i] = std::make_unique<deltaeng::BlockStreamWriter>(
          deltaeng::CompactStreamModel(i), *files_[i], parallel_, batch_);
    }
    return true;
  }

  bool Append(int stream, const uint8_t* data, size_t size) override {
    return writers_[stream]->Append(data, size);
  }

  // Ends the streams and writes the delta: the header, then each stream.
  bool WriteDelta(deltaeng::Writer& out, std::string* error) {
    deltaeng::compact::Header header;
    for (int i = 0; i < deltaeng::compact::kStreams; ++i) {
      if (!writers_[i]->Finish() || !files_[i]->CloseUnflushed()) {
        *error = "cannot write " + paths_[i] + platform::ErrorSuffix(files_[i]->error());
        return false;
      }
      header.unpacked[i] = writers_[i]->unpacked();
      header.packed[i] = writers_[i]->packed();
    }
    uint8_t bytes[deltaeng::compact::kHeaderSize];
    deltaeng::compact::EncodeHeader(header, bytes);
    if (!out.Write(bytes, sizeof bytes)) return WriteFailed(error);
    for (const std::string& path : paths_) {
      uint32_t code = 0;
      std::unique_ptr<BuildFileReader> spooled = BuildFileReader::Open(path, &code);
      if (!spooled) {
        *error = "cannot open " + path + platform::ErrorSuffix(code);
        return false;
      }
      if (!Copy(*spooled, out)) return WriteFailed(error);
    }
    return true;
  }

 private:
  static bool WriteFailed(std::string* error) {
    *error = "cannot write the patch" + platform::ErrorSuffix(platform::GetLastError());
    return false;
  }

  const std::string base_;
  const deltaeng::ParallelFor& parallel_;
  const size_t batch_;
  std::string paths_[deltaeng::compact::kStreams];
  std::unique_ptr<deltaeng::SeamFileWriter> files_[deltaeng::compact::kStreams];
  std::unique_ptr<deltaeng::BlockStreamWriter> writers_[deltaeng::compact::kStreams];
};

}  // namespace

bool WriteLargeDelta(const LargeEntry& entry, deltaeng::Writer& out, std::string* error) {
  Spool spool(entry.spool, entry.parallel, deltaeng::BoundedBatch(entry.memory));
  if (!spool.Create(error)) return false;
  deltaeng::BoundedMatch options;
  options.memory = entry.memory;
  options.parallel = entry.parallel;
  uint32_t code = 0;
  const std::unique_ptr<BuildFileReader> sized = BuildFileReader::Open(entry.new_file, &code);
  const double size = sized && sized->Size() > 0 ? double(sized->Size()) : 1;
  if (entry.progress)
    options.progress = [&entry, size](uint64_t done) { entry.progress(done / size); };
  if (!deltaeng::MatchBounded(Opener(entry.old_file), Opener(entry.new_file), options, spool)) {
    *error = "cannot read " + entry.old_file + " or " + entry.new_file +
             ", or write the streams of their delta next to the patch";
    return false;
  }
  return spool.WriteDelta(out, error);
}

bool WriteLargeAdd(const LargeEntry& entry, deltaeng::Writer& out, std::string* error) {
  uint32_t code = 0;
  const std::unique_ptr<BuildFileReader> file = BuildFileReader::Open(entry.new_file, &code);
  if (!file) {
    *error = "cannot open " + entry.new_file + platform::ErrorSuffix(code);
    return false;
  }
  const size_t batch = deltaeng::BoundedBatch(entry.memory);
  deltaeng::BlockStreamWriter writer(deltaeng::kLzmaModelGeneral, out, entry.parallel, batch);
  std::vector<uint8_t> piece(batch * deltaeng::blocks::kMaxBlock);
  for (uint64_t at = 0; at < file->Size();) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(piece.size(), file->Size() - at));
    if (!file->ReadAt(at, piece.data(), n)) {
      *error = "cannot read " + entry.new_file + platform::ErrorSuffix(platform::GetLastError());
      return false;
    }
    if (!writer.Append(piece.data(), n)) {
      *error = "out of memory, or the patch cannot be written, while compressing " +
               entry.new_file;
      return false;
    }
    at += n;
    if (entry.progress) entry.progress(double(at) / double(file->Size()));
  }
  if (!writer.Finish()) {
    *error = "out of memory, or the patch cannot be written, while compressing " +
             entry.new_file;
    return false;
  }
  return true;
}

}  // namespace patchbuild
