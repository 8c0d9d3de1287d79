#include "platform/posix/text/iconv_code_pages.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

constexpr char kUtf16[] = "UTF-16LE";  // the byte order of our hosts

struct Named {
  uint32_t code_page;
  const char* name;
};
constexpr Named kCodePages[] = {
    {874, "CP874"},   {932, "CP932"},   {936, "CP936"},   {949, "CP949"},
    {950, "CP950"},   {1250, "CP1250"}, {1251, "CP1251"}, {1253, "CP1253"},
    {1254, "CP1254"}, {1255, "CP1255"}, {1256, "CP1256"}, {1257, "CP1257"},
    {1258, "CP1258"},
};

// An iconv conversion, closed when it goes out of scope.
class Conversion {
 public:
  Conversion(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Conversion() {
    if (ok()) iconv_close(cd_);
  }
  Conversion(const Conversion&) = delete;
  Conversion& operator=(const Conversion&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  // Converts from |*in| on; stops at the end or at an invalid sequence, with
  // |*in| and |*left| telling where. Returns errno of the stop, or 0.
  int Convert(char** in, size_t* left, std::string* out) {
    char buffer[256];
    while (*left > 0) {
      char* to = buffer;
      size_t room = sizeof buffer;
      const size_t result = iconv(cd_, in, left, &to, &room);
      out->append(buffer, to);
      if (result == static_cast<size_t>(-1) && errno != E2BIG) return errno;
    }
    char* to = buffer;
    size_t room = sizeof buffer;
    iconv(cd_, nullptr, nullptr, &to, &room);  // the final shift state
    out->append(buffer, to);
    return 0;
  }

 private:
  iconv_t cd_;
};

}  // namespace

const char* IconvCodePageName(uint32_t code_page) {
  for (const Named& named : kCodePages) {
    if (named.code_page == code_page) return named.name;
  }
  return nullptr;
}

bool IconvToUtf16(const char* name, const std::string& text,
                  bool stop_at_invalid, std::u16string* wide) {
  Conversion conversion(kUtf16, name);
  if (!conversion.ok()) return false;
  std::string copy = text;
  char* in = copy.data();
  size_t left = copy.size();
  std::string bytes;
  while (conversion.Convert(&in, &left, &bytes) != 0) {
    if (stop_at_invalid) return false;
    bytes.append("\xFD\xFF", 2);  // U+FFFD, little-endian
    ++in;
    --left;
  }
  wide->resize(bytes.size() / 2);
  std::memcpy(wide->data(), bytes.data(), wide->size() * 2);
  return true;
}

bool IconvCharacterFromUtf16(const char* name, const char16_t* units,
                             size_t count, std::string* bytes) {
  Conversion conversion(name, kUtf16);
  if (!conversion.ok()) return false;
  std::string in_bytes(reinterpret_cast<const char*>(units), count * 2);
  char* in = in_bytes.data();
  size_t left = in_bytes.size();
  bytes->clear();
  return conversion.Convert(&in, &left, bytes) == 0 && left == 0;
}

}  // namespace platform
