#include "deltaeng/format/journal.h"

#include <cstdio>
#include <cstdlib>

#include "deltaeng/format/xxh64.h"

namespace deltaeng {
namespace {

constexpr char kFirstLine[] = "DELTAENG journal 2";
// Version 1 names one patch, with no count before it.
constexpr char kFirstLineOnePatch[] = "DELTAENG journal 1";
constexpr uint64_t kMaxPatches = 999;

std::string Hex(uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

std::string VersionText(const FileVersion& v) {
  return v.present ? std::to_string(v.size) + " " + Hex(v.hash) : "none";
}

// Reads the journal's lines from front to back.
class Lines {
 public:
  explicit Lines(const std::string& text) : text_(text) {}
  size_t at() const { return at_; }
  bool AtEnd() const { return at_ == text_.size(); }

  // The next line when it begins with |key| and a blank: the rest in *value.
  bool Field(const std::string& key, std::string* value) {
    const size_t end = text_.find('\n', at_);
    if (end == std::string::npos || text_.compare(at_, key.size() + 1, key + " ") != 0)
      return false;
    *value = text_.substr(at_ + key.size() + 1, end - at_ - key.size() - 1);
    at_ = end + 1;
    return true;
  }
  bool Line(const std::string& whole) {
    if (text_.compare(at_, whole.size() + 1, whole + "\n") != 0) return false;
    at_ += whole.size() + 1;
    return true;
  }

 private:
  const std::string& text_;
  size_t at_ = 0;
};

// Digits only, in the given base and at most |digits| of them.
bool Number(const std::string& text, int base, size_t digits, uint64_t* value) {
  if (text.empty() || text.size() > digits) return false;
  for (char c : text) {
    const bool digit = c >= '0' && c <= '9';
    if (!digit && !(base == 16 && c >= 'a' && c <= 'f')) return false;
  }
  *value = std::strtoull(text.c_str(), nullptr, base);
  return true;
}

bool Hash(const std::string& text, uint64_t* value) {
  return text.size() == 16 && Number(text, 16, 16, value);
}

bool Version(const std::string& text, FileVersion* v) {
  if (text == "none") return true;
  const size_t blank = text.find(' ');
  v->present = true;
  return blank != std::string::npos && Number(text.substr(0, blank), 10, 10, &v->size) &&
         Hash(text.substr(blank + 1), &v->hash);
}

}  // namespace

std::string EncodeJournal(const Journal& journal) {
  std::string out = std::string(kFirstLine) + "\npatches " +
                    std::to_string(journal.patches.size()) + "\n";
  for (uint64_t patch : journal.patches) out += "patch " + Hex(patch) + "\n";
  out += "files " + std::to_string(journal.files.size()) + "\n";
  for (const JournalFile& f : journal.files) {
    out += "file " + f.path + "\nnew " + f.new_helper + "\nold " + f.old_helper +
           "\nbefore " + VersionText(f.before) + "\nafter " + VersionText(f.after) + "\n";
  }
  return out + "end " + Hex(Xxh64::Of(out.data(), out.size())) + "\n";
}

Status DecodeJournal(const std::string& text, Journal* journal) {
  const Status damaged = Status::Damaged("the journal is damaged");
  *journal = Journal();
  Lines lines(text);
  std::string value;
  uint64_t count = 1;
  if (lines.Line(kFirstLine)) {
    if (!lines.Field("patches", &value) || !Number(value, 10, 3, &count) ||
        count == 0 || count > kMaxPatches)
      return damaged;
  } else if (!lines.Line(kFirstLineOnePatch)) {
    return damaged;
  }
  for (uint64_t i = 0; i < count; ++i) {
    uint64_t patch = 0;
    if (!lines.Field("patch", &value) || !Hash(value, &patch)) return damaged;
    journal->patches.push_back(patch);
  }
  if (!lines.Field("files", &value) || !Number(value, 10, 6, &count)) return damaged;
  for (uint64_t i = 0; i < count; ++i) {
    JournalFile f;
    std::string before, after;
    if (!lines.Field("file", &f.path) || f.path.empty() ||
        !lines.Field("new", &f.new_helper) || !lines.Field("old", &f.old_helper) ||
        !lines.Field("before", &before) || !Version(before, &f.before) ||
        !lines.Field("after", &after) || !Version(after, &f.after))
      return damaged;
    journal->files.push_back(f);
  }
  const size_t hashed = lines.at();
  uint64_t hash = 0;
  if (!lines.Field("end", &value) || !Hash(value, &hash) || !lines.AtEnd() ||
      hash != Xxh64::Of(text.data(), hashed))
    return damaged;
  return Status::Ok();
}

}  // namespace deltaeng
