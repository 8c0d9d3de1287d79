#include "deltaeng/decode/entry_data.h"

#include <algorithm>

#include "deltaeng/bytes/block_cache.h"
#include "deltaeng/bytes/reused_memory.h"
#include "deltaeng/codec/lzma/block_stream_reader.h"
#include "deltaeng/codec/lzma/lzma_reader.h"
#include "deltaeng/methods/compact/compact_decoder.h"
#include "deltaeng/methods/vcdiff/vcdiff_decoder.h"
#include "deltaeng/transforms/x86/x86_branches.h"
#include "deltaeng/transforms/x86/x86_references.h"

namespace deltaeng {
namespace {

constexpr size_t kPiece = 1024 * 1024;

Status CopyAll(Reader& data, Writer& out) {
  const size_t piece = static_cast<size_t>(std::min<uint64_t>(kPiece, data.Size()));
  ReusedBytes buffer(piece);
  for (uint64_t at = 0; at < data.Size();) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(piece, data.Size() - at));
    if (!data.ReadAt(at, buffer.data(), n))
      return Status::ReadFailed("the patch file cannot be read");
    if (!out.Write(buffer.data(), n)) return Status::WriteFailed("the new file cannot be written");
    at += n;
  }
  return Status::Ok();
}

Status Unpack(UnpackedStream& stream, Writer& out) {
  Status status = stream.Start();
  const size_t piece = static_cast<size_t>(std::min<uint64_t>(kPiece, stream.left()));
  ReusedBytes buffer(piece);
  while (status.ok() && stream.left() > 0) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(piece, stream.left()));
    status = stream.Read(buffer.data(), n);
    if (status.ok() && !out.Write(buffer.data(), n))
      status = Status::WriteFailed("the new file cannot be written");
  }
  return status.ok() ? stream.Finish() : status;
}

Status DecodeDelta(const PatchEntry& entry, Reader& delta, Reader& old_file, Writer& out) {
  if (entry.method == Method::kCompact || entry.method == Method::kBlocks)
    return DecodeCompact(delta, old_file, entry.new_size, out, entry.method);
  return DecodeVcdiff(delta, old_file, out);
}

// The code ranges first, then the delta between the transformed files: the
// old file is transformed block by block as the cache loads it, and the new
// one restored block by block as it is written.
Status DecodeX86Delta(const PatchEntry& entry, Reader& data, Reader& old_file, Writer& out) {
  CodeRanges old_code, new_code;
  uint64_t head = 0;
  Status status =
      ReadCodeRanges(data, old_file.Size(), entry.new_size, &old_code, &new_code, &head);
  if (!status.ok()) return status;
  SliceReader delta(data, head, data.Size() - head);
  const X86Filter filter([&old_code](uint64_t offset, uint8_t* bytes, size_t size) {
    TransformX86Branches(old_code, offset, bytes, size, BranchDirection::kToAbsolute);
  });
  CachedReader transformed(old_file, &filter);
  X86RestoringWriter restoring(out, std::move(new_code), entry.new_size);
  return DecodeDelta(entry, delta, transformed, restoring);
}

// The reference map first, then the delta from the adjusted old file,
// adjusted block by block as the cache loads it, to the new one.
Status DecodeMappedDelta(const PatchEntry& entry, Reader& data, Reader& old_file, Writer& out) {
  ReferenceMap map;
  uint64_t head = 0;
  Status status = ReadReferenceMap(data, old_file.Size(), &map, &head);
  if (!status.ok()) return status;
  SliceReader delta(data, head, data.Size() - head);
  const X86Filter filter([&map](uint64_t offset, uint8_t* bytes, size_t size) {
    AdjustX86References(map, offset, bytes, size);
  });
  CachedReader adjusted(old_file, &filter);
  return DecodeDelta(entry, delta, adjusted, out);
}

}  // namespace

Status DecodeEntryData(const PatchEntry& entry, Reader& data, Reader& old_file,
                       Writer& out) {
  if (entry.operation == Operation::kDelta) {
    if (entry.transform == Transform::kX86Branches)
      return DecodeX86Delta(entry, data, old_file, out);
    if (entry.transform == Transform::kX86References)
      return DecodeMappedDelta(entry, data, old_file, out);
    CachedReader cached(old_file);
    return DecodeDelta(entry, data, cached, out);
  }
  if (entry.method == Method::kLzma) {
    LzmaReader stream(data, entry.new_size, kMaxAddDictionary);
    return Unpack(stream, out);
  }
  if (entry.method == Method::kBlocks) {
    BlockStreamReader stream(data, entry.new_size);
    return Unpack(stream, out);
  }
  return CopyAll(data, out);
}

}  // namespace deltaeng
