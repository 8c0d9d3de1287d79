#include "deltaeng/entry_data.h"

#include <algorithm>
#include <vector>

#include "deltaeng/compact_decoder.h"
#include "deltaeng/lzma_reader.h"
#include "deltaeng/vcdiff_decoder.h"

namespace deltaeng {
namespace {

constexpr size_t kPiece = 1024 * 1024;

Status CopyAll(Reader& data, Writer& out) {
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min<uint64_t>(kPiece, data.Size())));
  // Data of 2.5 MiB goes out as pieces of 1, 1 and 0.5 MiB. Empty data gives an empty buffer, and
  // the loop never runs.
  for (uint64_t at = 0; at < data.Size();) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(buffer.size(), data.Size() - at));
    if (!data.ReadAt(at, buffer.data(), n))
      return Status::ReadFailed("the patch file cannot be read");
    if (!out.Write(buffer.data(), n)) return Status::WriteFailed("the new file cannot be written");
    at += n;
  }
  return Status::Ok();
}

Status Unpack(Reader& data, uint64_t size, Writer& out) {
  LzmaReader stream(data, size, kMaxAddDictionary);
  Status status = stream.Start();
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min<uint64_t>(kPiece, size)));
  // The first failure of Start, Read or Write ends the loop and is what the caller gets; Finish
  // runs only after all |size| bytes have been written.
  while (status.ok() && stream.left() > 0) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(buffer.size(), stream.left()));
    status = stream.Read(buffer.data(), n);
    if (status.ok() && !out.Write(buffer.data(), n))
      status = Status::WriteFailed("the new file cannot be written");
  }
  return status.ok() ? stream.Finish() : status;
}

}  // namespace

Status DecodeEntryData(const PatchEntry& entry, Reader& data, Reader& old_file,
                       Writer& out) {
  if (entry.operation == Operation::kDelta) {
    if (entry.method == Method::kCompact)
      return DecodeCompact(data, old_file, entry.new_size, out);
    return DecodeVcdiff(data, old_file, out);
  }
  if (entry.method == Method::kLzma) return Unpack(data, entry.new_size, out);
  return CopyAll(data, out);
}

}  // namespace deltaeng
