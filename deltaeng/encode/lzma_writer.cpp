#include "deltaeng/encode/lzma_writer.h"

#include <cstring>

#include "LzmaEnc.h"
#include "deltaeng/codec/lzma/lzma_allocator.h"

namespace deltaeng {
namespace {

struct InputStream {
  ISeqInStream base;
  const uint8_t* data;
  size_t left;
};

SRes ReadInput(void* p, void* buffer, size_t* size) {
  InputStream* in = static_cast<InputStream*>(p);
  if (*size > in->left) *size = in->left;
  std::memcpy(buffer, in->data, *size);
  in->data += *size;
  in->left -= *size;
  return SZ_OK;
}

struct OutputStream {
  ISeqOutStream base;
  std::vector<uint8_t>* bytes;
};

size_t WriteOutput(void* p, const void* data, size_t size) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  static_cast<OutputStream*>(p)->bytes->insert(static_cast<OutputStream*>(p)->bytes->end(),
                                                bytes, bytes + size);
  return size;
}

}  // namespace

bool PackLzma(const uint8_t* data, size_t size, uint32_t max_dictionary,
              std::vector<uint8_t>* out, LzmaModel model, LzmaEffort effort) {
  out->clear();
  if (size == 0) return true;
  CLzmaEncProps props;
  LzmaEncProps_Init(&props);
  props.level = 9;
  props.dictSize = max_dictionary;
  props.reduceSize = size < UINT32_MAX ? static_cast<UInt32>(size) : UINT32_MAX;
  props.lc = model.lc;
  props.lp = model.lp;
  props.pb = model.pb;
  if (effort == LzmaEffort::kBest) {
    // Matches up to the longest LZMA codes, from a binary tree, parsed for
    // the fewest bits.
    props.fb = 273;
  } else {
    // Greedy parsing of matches from hash chains searched 8 deep.
    props.algo = 0;
    props.fb = effort == LzmaEffort::kRuns ? 273 : 32;
    props.btMode = 0;
    props.mc = 8;
  }
  props.numThreads = 1;
  CLzmaEncHandle encoder = LzmaEnc_Create(&g_lzma_allocator);
  if (encoder == nullptr) return false;
  Byte header[LZMA_PROPS_SIZE];
  SizeT header_size = sizeof header;
  InputStream in = {{ReadInput}, data, size};
  OutputStream output = {{WriteOutput}, out};
  const bool ok = LzmaEnc_SetProps(encoder, &props) == SZ_OK &&
                  LzmaEnc_WriteProperties(encoder, header, &header_size) == SZ_OK;
  if (ok) {
    out->assign(header, header + header_size);
    out->reserve(size / 2 + 64);
  }
  const bool encoded =
      ok && LzmaEnc_Encode(encoder, &output.base, &in.base, nullptr, &g_lzma_allocator,
                           &g_lzma_allocator) == SZ_OK;
  LzmaEnc_Destroy(encoder, &g_lzma_allocator, &g_lzma_allocator);
  if (!encoded) out->clear();
  return encoded;
}

}  // namespace deltaeng
