#include "deltaeng/codec/lzma/lzma_properties.h"

namespace deltaeng {

Status CompressedDataDamaged(const std::string& what) {
  return Status::Damaged("the compressed data is damaged: " + what);
}

Status DecodeProperties(const uint8_t* properties, uint32_t max_dictionary, CLzmaProps* props) {
  if (LzmaProps_Decode(props, properties, LZMA_PROPS_SIZE) != SZ_OK)
    return CompressedDataDamaged("a stream has unknown properties");
  if (props->dicSize > max_dictionary)
    return CompressedDataDamaged("a stream needs a dictionary of " +
                                 std::to_string(props->dicSize) + " bytes, more than " +
                                 std::to_string(max_dictionary));
  return Status::Ok();
}

}  // namespace deltaeng
