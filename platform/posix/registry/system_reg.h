// Wine's registry file (system.reg for HKEY_LOCAL_MACHINE) as an editable
// document. The format is described in system_reg.md. Parsing keeps every
// line as it was; an edit replaces or adds only the lines of the key and
// value that it changes, so that lines this code does not interpret (options,
// comments, classes, links) are written back unchanged.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A value as the registry keeps it: string types (REG_SZ, REG_EXPAND_SZ,
// REG_MULTI_SZ) hold UTF-16LE bytes, every other type the caller's bytes.
struct RegData {
  uint32_t type = 0;
  std::string bytes;
};

bool operator==(const RegData& a, const RegData& b);

// The types whose data the ANSI calls convert: REG_SZ, REG_EXPAND_SZ and
// REG_MULTI_SZ.
bool IsStringType(uint32_t type);

using RegClock = std::chrono::system_clock;

class SystemReg {
 public:
  // Nothing when |text| is not a well-formed registry file.
  static std::optional<SystemReg> Parse(std::string_view text);
  // The file of a registry without keys.
  static SystemReg Empty();

  // Key paths are below the root, components separated by backslashes and
  // matched without regard to case, as are value names. A key exists when it
  // has a section of its own or a key below it has one.
  bool HasKey(std::u16string_view key) const;
  // The value, or null; an empty name is the key's default value.
  const RegData* FindValue(std::u16string_view key,
                           std::u16string_view name) const;

  // Adds a section for |key| unless the key exists.
  void AddKey(std::u16string_view key, RegClock::time_point now);
  // Sets the value of an existing key and stamps the key with |now|.
  void SetValue(std::u16string_view key, std::u16string_view name,
                const RegData& data, RegClock::time_point now);

  std::string Text() const;

 private:
  struct Entry {
    enum Kind { kLine, kKey, kValue } kind = kLine;
    std::string text;       // as written, continuation lines included
    std::u16string folded;  // key: canonical path; value: name
    std::u16string name;    // value: the name as written
    size_t name_end = 0;    // key: the offset just past its ']'
    RegData data;           // value
  };

  bool ParseLines(std::string_view text);
  // The index of the last value |name| in the sections of |key|, or npos.
  size_t FindValueEntry(const std::u16string& key,
                        const std::u16string& name) const;
  // Appends a section for |key|; returns the index of its key line.
  size_t AppendSection(std::u16string_view key, RegClock::time_point now);
  void Stamp(size_t key_entry, RegClock::time_point now);

  std::vector<Entry> entries_;
  bool final_newline_ = true;
};

// The text of one value line as Wine writes it ("name"=data, @= for the
// default value), hex lists wrapped the way Wine wraps them.
std::string RegValueLine(std::u16string_view name, const RegData& data);

}  // namespace platform
