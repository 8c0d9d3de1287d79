#include "deltaeng/format/patch_format.h"

#include "deltaeng/format/xxh64.h"

namespace deltaeng {
namespace {

void PutInteger(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i, value >>= 8)
    out.push_back(static_cast<char>(value & 0xFF));
}

void PutString(std::string& out, const std::string& text) {
  PutInteger(out, text.size(), 2);
  out += text;
}

std::string EncodeTable(const PatchTable& table, uint16_t version) {
  std::string out;
  PutString(out, table.product);
  PutString(out, table.registry_key);
  PutString(out, table.registry_value);
  PutInteger(out, table.entries.size(), 4);
  for (const PatchEntry& e : table.entries) {
    out.push_back(static_cast<char>(e.operation));
    if (version != kPatchVersionPlain) {
      out.push_back(static_cast<char>(e.method));
      out.push_back(static_cast<char>(e.transform));
    }
    PutString(out, e.path);
    for (uint64_t value : {e.old_size, e.old_hash, e.new_size, e.new_hash,
                           e.data_offset, e.data_size})
      PutInteger(out, value, 8);
  }
  return out;
}

}  // namespace

FileVersion OldVersion(const PatchEntry& e) {
  if (e.operation == Operation::kAdd) return {};
  return {true, e.old_size, e.old_hash};
}

FileVersion NewVersion(const PatchEntry& e) {
  if (e.operation == Operation::kDelete) return {};
  return {true, e.new_size, e.new_hash};
}

std::string EncodePatchHead(const PatchTable& table, uint16_t version) {
  const std::string body = EncodeTable(table, version);
  std::string out(kPatchMagic, sizeof kPatchMagic);
  PutInteger(out, version, 2);
  PutInteger(out, 0, 2);
  PutInteger(out, body.size(), 4);
  out += body;
  PutInteger(out, Xxh64::Of(out.data(), out.size()), 8);
  return out;
}

uint64_t DataAreaStart(const PatchTable& table, uint16_t version) {
  return EncodePatchHead(table, version).size();
}

}  // namespace deltaeng
