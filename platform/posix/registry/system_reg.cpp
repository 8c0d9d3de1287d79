#include "platform/posix/registry/system_reg.h"

#include <cinttypes>
#include <cstdio>

#include "platform/posix/registry/reg_text.h"
#include "platform/win32_values.h"

namespace platform {
namespace {

constexpr std::string_view kSignature = "WINE REGISTRY Version 2";
// Seconds from 1601-01-01 (FILETIME's start) to 1970-01-01.
constexpr int64_t kFileTimeEpochSeconds = 11644473600;

std::string_view WithoutCarriageReturn(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

size_t SkipBlanks(std::string_view line, size_t pos) {
  while (pos < line.size() && IsBlank(line[pos])) ++pos;
  return pos;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Up to |max_digits| hex digits (at least one) at |*pos|.
bool ReadHex(std::string_view line, size_t* pos, int max_digits,
             uint32_t* value) {
  int digits = 0;
  *value = 0;
  while (digits < max_digits && *pos < line.size() &&
         HexValue(line[*pos]) >= 0) {
    *value = *value * 16 + HexValue(line[(*pos)++]);
    ++digits;
  }
  return digits > 0;
}

bool StartsWith(std::string_view text, std::string_view prefix, size_t pos) {
  return text.substr(pos, prefix.size()) == prefix;
}

// Components without empty ones, joined by single backslashes.
std::u16string CleanPath(std::u16string_view path) {
  std::u16string clean;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(u'\\', start);
    if (end == std::u16string_view::npos) end = path.size();
    if (end > start) {
      if (!clean.empty()) clean.push_back(u'\\');
      clean.append(path.substr(start, end - start));
    }
    start = end + 1;
  }
  return clean;
}

// A quoted string's data: its UTF-16 units and a terminator.
bool ReadStringData(std::string_view line, size_t pos, RegData* data) {
  if (pos >= line.size() || line[pos] != '"') return false;
  ++pos;
  std::u16string units;
  if (!ReadRegText(line, &pos, '"', &units)) return false;
  units.push_back(0);
  data->bytes = Utf16Bytes(units);
  return SkipBlanks(line, pos) == line.size();
}

// A hex list, which may go on over the following lines after a trailing
// backslash; |*index| is left at the list's last line.
bool ReadHexList(const std::vector<std::string_view>& lines, size_t* index,
                 size_t pos, RegData* data) {
  std::string_view line = WithoutCarriageReturn(lines[*index]);
  for (;;) {
    pos = SkipBlanks(line, pos);
    if (pos == line.size()) return true;
    if (line[pos] == '\\' && SkipBlanks(line, pos + 1) == line.size()) {
      if (++*index == lines.size()) return false;
      line = WithoutCarriageReturn(lines[*index]);
      pos = 0;
      continue;
    }
    uint32_t byte;
    if (!ReadHex(line, &pos, 2, &byte)) return false;
    data->bytes.push_back(static_cast<char>(byte));
    pos = SkipBlanks(line, pos);
    if (pos < line.size() && line[pos] == ',') {
      ++pos;
    } else if (pos < line.size() && line[pos] != '\\') {
      return false;
    }
  }
}

// The data after "=": "text", str(N):"text", dword:N, hex:list, hex(N):list.
bool ReadData(const std::vector<std::string_view>& lines, size_t* index,
              size_t pos, RegData* data) {
  const std::string_view line = WithoutCarriageReturn(lines[*index]);
  if (StartsWith(line, "\"", pos)) {
    data->type = kRegSz;
    return ReadStringData(line, pos, data);
  }
  const bool is_string = StartsWith(line, "str(", pos);
  if (is_string || StartsWith(line, "hex(", pos)) {
    pos += 4;
    if (!ReadHex(line, &pos, 8, &data->type) || !StartsWith(line, "):", pos)) {
      return false;
    }
    pos += 2;
    return is_string ? ReadStringData(line, pos, data)
                     : ReadHexList(lines, index, pos, data);
  }
  if (StartsWith(line, "hex:", pos)) {
    data->type = kRegBinary;
    return ReadHexList(lines, index, pos + 4, data);
  }
  if (StartsWith(line, "dword:", pos)) {
    pos += 6;
    uint32_t value;
    if (!ReadHex(line, &pos, 8, &value) || SkipBlanks(line, pos) != line.size()) {
      return false;
    }
    data->type = kRegDword;
    for (int i = 0; i < 4; ++i) {
      data->bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
    return true;
  }
  return false;
}

std::string KeyStamp(RegClock::time_point now) {
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch());
  return " " + std::to_string(seconds.count());
}

std::string TimeLine(RegClock::time_point now) {
  const auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         now.time_since_epoch())
                         .count() /
                     100;
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "#time=%" PRIx64,
                static_cast<uint64_t>(ticks + kFileTimeEpochSeconds * 10000000));
  return buffer;
}

}  // namespace

bool IsStringType(uint32_t type) {
  return type == kRegSz || type == kRegExpandSz || type == kRegMultiSz;
}

bool operator==(const RegData& a, const RegData& b) {
  return a.type == b.type && a.bytes == b.bytes;
}

std::optional<SystemReg> SystemReg::Parse(std::string_view text) {
  SystemReg reg;
  if (!reg.ParseLines(text)) return std::nullopt;
  return reg;
}

SystemReg SystemReg::Empty() {
  SystemReg reg;
  const std::string header[] = {std::string(kSignature),
                                ";; All keys relative to REGISTRY\\\\Machine",
                                ""};
  for (const std::string& line : header) {
    reg.entries_.push_back(Entry{Entry::kLine, line, {}, {}, 0, {}});
  }
  return reg;
}

bool SystemReg::ParseLines(std::string_view text) {
  final_newline_ = !text.empty() && text.back() == '\n';
  if (final_newline_) text.remove_suffix(1);
  std::vector<std::string_view> lines;
  for (size_t start = 0;;) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  if (WithoutCarriageReturn(lines[0]) != kSignature) return false;
  bool in_key = false;
  for (size_t index = 0; index < lines.size(); ++index) {
    const std::string_view line = WithoutCarriageReturn(lines[index]);
    Entry entry;
    if (index == 0 || SkipBlanks(line, 0) == line.size() || line[0] == ';' ||
        line[0] == '#') {
      entry.kind = Entry::kLine;
    } else if (line[0] == '[') {
      std::u16string path;
      size_t pos = 1;
      if (!ReadRegText(line, &pos, ']', &path)) return false;
      entry.name_end = pos;
      pos = SkipBlanks(line, pos);
      while (pos < line.size() && line[pos] >= '0' && line[pos] <= '9') ++pos;
      if (SkipBlanks(line, pos) != line.size()) return false;
      entry.kind = Entry::kKey;
      entry.folded = FoldCase(CleanPath(path));
      in_key = true;
    } else if (in_key && (line[0] == '"' || line[0] == '@')) {
      size_t pos = 1;
      if (line[0] == '"' && !ReadRegText(line, &pos, '"', &entry.name)) {
        return false;
      }
      if (!StartsWith(line, "=", pos)) return false;
      const size_t first = index;
      if (!ReadData(lines, &index, pos + 1, &entry.data)) return false;
      entry.kind = Entry::kValue;
      entry.folded = FoldCase(entry.name);
      entry.text.assign(lines[first].data(),
                        lines[index].data() + lines[index].size() -
                            lines[first].data());
      entries_.push_back(std::move(entry));
      continue;
    } else {
      return false;
    }
    entry.text = std::string(lines[index]);
    entries_.push_back(std::move(entry));
  }
  return true;
}

bool SystemReg::HasKey(std::u16string_view key) const {
  const std::u16string wanted = FoldCase(CleanPath(key));
  if (wanted.empty()) return true;
  for (const Entry& entry : entries_) {
    if (entry.kind != Entry::kKey) continue;
    if (entry.folded == wanted) return true;
    if (entry.folded.size() > wanted.size() &&
        entry.folded.compare(0, wanted.size(), wanted) == 0 &&
        entry.folded[wanted.size()] == u'\\') {
      return true;
    }
  }
  return false;
}

size_t SystemReg::FindValueEntry(const std::u16string& key,
                                 const std::u16string& name) const {
  size_t found = std::string::npos;
  bool in_key = false;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const Entry& entry = entries_[i];
    if (entry.kind == Entry::kKey) in_key = entry.folded == key;
    if (in_key && entry.kind == Entry::kValue && entry.folded == name) {
      found = i;
    }
  }
  return found;
}

const RegData* SystemReg::FindValue(std::u16string_view key,
                                    std::u16string_view name) const {
  const size_t found =
      FindValueEntry(FoldCase(CleanPath(key)), FoldCase(name));
  return found == std::string::npos ? nullptr : &entries_[found].data;
}

void SystemReg::AddKey(std::u16string_view key, RegClock::time_point now) {
  if (!HasKey(key)) AppendSection(key, now);
}

size_t SystemReg::AppendSection(std::u16string_view key,
                                RegClock::time_point now) {
  Entry section{Entry::kKey, "[", FoldCase(CleanPath(key)), {}, 0, {}};
  WriteRegText(CleanPath(key), '[', ']', &section.text);
  section.text.push_back(']');
  section.name_end = section.text.size();
  section.text += KeyStamp(now);
  if (!entries_.empty() && !entries_.back().text.empty()) {
    entries_.push_back(Entry{Entry::kLine, "", {}, {}, 0, {}});
  }
  entries_.push_back(std::move(section));
  const size_t index = entries_.size() - 1;
  entries_.push_back(Entry{Entry::kLine, TimeLine(now), {}, {}, 0, {}});
  entries_.push_back(Entry{Entry::kLine, "", {}, {}, 0, {}});
  final_newline_ = true;
  return index;
}

void SystemReg::SetValue(std::u16string_view key, std::u16string_view name,
                         const RegData& data, RegClock::time_point now) {
  const std::u16string folded_key = FoldCase(CleanPath(key));
  size_t index = FindValueEntry(folded_key, FoldCase(name));
  if (index != std::string::npos) {
    Entry& entry = entries_[index];
    entry.text = RegValueLine(entry.name, data);
    entry.data = data;
  } else {
    // After the last line that is not blank in the key's last section.
    size_t section = std::string::npos;
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].kind == Entry::kKey && entries_[i].folded == folded_key) {
        section = i;
      }
    }
    // A key implied by a key below it gets a section of its own.
    if (section == std::string::npos) section = AppendSection(key, now);
    index = section + 1;
    for (size_t i = section + 1;
         i < entries_.size() && entries_[i].kind != Entry::kKey; ++i) {
      if (SkipBlanks(entries_[i].text, 0) != entries_[i].text.size()) {
        index = i + 1;
      }
    }
    Entry value{Entry::kValue, RegValueLine(name, data), FoldCase(name),
                std::u16string(name), 0, data};
    entries_.insert(entries_.begin() + index, std::move(value));
  }
  for (size_t i = index + 1; i-- > 0;) {
    if (entries_[i].kind == Entry::kKey) {
      Stamp(i, now);
      break;
    }
  }
}

void SystemReg::Stamp(size_t key_entry, RegClock::time_point now) {
  Entry& key = entries_[key_entry];
  key.text = key.text.substr(0, key.name_end) + KeyStamp(now);
  for (size_t i = key_entry + 1;
       i < entries_.size() && entries_[i].kind != Entry::kKey; ++i) {
    if (entries_[i].kind == Entry::kLine &&
        entries_[i].text.compare(0, 6, "#time=") == 0) {
      entries_[i].text = TimeLine(now);
      return;
    }
  }
  entries_.insert(entries_.begin() + key_entry + 1,
                  Entry{Entry::kLine, TimeLine(now), {}, {}, 0, {}});
}

std::string SystemReg::Text() const {
  std::string text;
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (i > 0) text.push_back('\n');
    text += entries_[i].text;
  }
  if (final_newline_) text.push_back('\n');
  return text;
}

std::string RegValueLine(std::u16string_view name, const RegData& data) {
  std::string line;
  if (name.empty()) {
    line = "@=";
  } else {
    line = "\"";
    WriteRegText(name, '"', '"', &line);
    line += "\"=";
  }
  char buffer[32];
  const std::string& bytes = data.bytes;
  if (IsStringType(data.type) && bytes.size() >= 2 && bytes.size() % 2 == 0 &&
      bytes[bytes.size() - 1] == 0 && bytes[bytes.size() - 2] == 0) {
    if (data.type != kRegSz) {
      std::snprintf(buffer, sizeof buffer, "str(%x):", data.type);
      line += buffer;
    }
    line.push_back('"');
    WriteRegText(Utf16Units(bytes), '"', '"', &line);
    line.push_back('"');
    return line;
  }
  if (data.type == kRegDword && bytes.size() == 4) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
      value = value << 8 | static_cast<uint8_t>(bytes[i]);
    }
    std::snprintf(buffer, sizeof buffer, "dword:%08x", value);
    return line + buffer;
  }
  if (data.type == kRegBinary) {
    line += "hex:";
  } else {
    std::snprintf(buffer, sizeof buffer, "hex(%x):", data.type);
    line += buffer;
  }
  size_t count = line.size();
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(buffer, sizeof buffer, "%02x",
                  static_cast<unsigned>(static_cast<uint8_t>(bytes[i])));
    line += buffer;
    count += 2;
    if (i + 1 < bytes.size()) {
      line.push_back(',');
      if (++count > 76) {
        line += "\\\n  ";
        count = 2;
      }
    }
  }
  return line;
}

}  // namespace platform
