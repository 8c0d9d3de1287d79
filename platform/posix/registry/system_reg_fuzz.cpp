// Arbitrary bytes as a system.reg. A file that parses is written back
// unchanged, and a value set in it, with a name and data taken from the
// input, reads back exactly after the edited file is parsed again.
#include <cstdlib>
#include <string_view>

#include "platform/posix/registry/system_reg.h"
#include "platform/posix/text/cp1252.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using platform::RegData;
  using platform::SystemReg;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::optional<SystemReg> reg = SystemReg::Parse(text);
  if (!reg) return 0;
  if (reg->Text() != text) std::abort();

  const std::string name_bytes(text.substr(0, 8));
  const std::u16string name =
      platform::Cp1252ToUtf16(std::string(name_bytes.c_str()));
  const RegData value{static_cast<uint32_t>(size % 12),
                      std::string(text.substr(0, 64))};
  for (const std::u16string key : {u"A", u"Software\\Fuzz"}) {
    reg->SetValue(key, name, value, platform::RegClock::now());
  }
  const std::optional<SystemReg> again = SystemReg::Parse(reg->Text());
  if (!again) std::abort();
  for (const std::u16string key : {u"a", u"SOFTWARE\\fuzz"}) {
    const RegData* found = again->FindValue(key, name);
    if (found == nullptr || !(*found == value)) std::abort();
  }
  return 0;
}
