#include "updater/script_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace updater {
namespace {

struct CutCase {
  const char* source;
  const char* delimiter;
  const char* result;
  const char* rest;
};

TEST(ScriptTextTest, SplitOffCutsAtTheFirstOccurrence) {
  const CutCase cases[] = {
      {"abc", "", "abc", "abc"},  // empty delimiter: whole copy
      {"abc", "x", "", "abc"},    // not found: nothing consumed
      {"", "[", "", ""},
      {"[name]", "[", "", "name]"},          // found first
      {"a]b]c", "]", "a", "b]c"},            // only the first occurrence
      {"ab'%%X%%'c", "'%%", "ab", "X%%'c"},  // several bytes
      {"line\r\nnext", "\r\n", "line", "next"},
      {"tail\r", "\r\n", "", "tail\r"},  // part of a delimiter is none
      {"end'", "'", "end", ""},          // delimiter at the end
      {"%%%", "%%", "", "%"},            // overlapping candidates
  };
  for (const CutCase& c : cases) {
    ScriptText text(c.source);
    EXPECT_EQ(text.SplitOff(c.delimiter), c.result)
        << c.source << " at " << c.delimiter;
    EXPECT_EQ(text.Rest(), c.rest) << c.source << " at " << c.delimiter;
  }
}

TEST(ScriptTextTest, ZeroBytesAreOrdinaryBytes) {
  ScriptText text(std::string("a\0b]c", 5));
  EXPECT_EQ(text.SplitOff("]"), std::string("a\0b", 3));
  EXPECT_EQ(text.Rest(), "c");
}

// The plain cut, copying the rest at every step.
std::string ReferenceSplitOff(std::string& source,
                              const std::string& delimiter) {
  if (delimiter.empty()) return source;
  const size_t found = source.find(delimiter);
  if (found == std::string::npos) return std::string();
  std::string result = source.substr(0, found);
  source.erase(0, found + delimiter.size());
  return result;
}

// Remembered searches must give what a fresh search gives, however cuts of
// different delimiters interleave.
TEST(ScriptTextTest, InterleavedCutsMatchThePlainCut) {
  const char* delimiters[] = {"[", "]", "'", "'%%", "%%'", "\r\n", "", "%%"};
  const char alphabet[] = "[]'%\r\nab";
  std::mt19937 random(20240601);
  for (int round = 0; round < 300; ++round) {
    std::string source;
    const int length = static_cast<int>(random() % 60);
    for (int i = 0; i < length; ++i) source += alphabet[random() % 8];
    ScriptText text(source);
    std::string reference = source;
    for (int cut = 0; cut < 40; ++cut) {
      const char* delimiter = delimiters[random() % 8];
      ASSERT_EQ(text.SplitOff(delimiter),
                ReferenceSplitOff(reference, delimiter))
          << "source " << source << " cut " << cut;
      ASSERT_EQ(text.Rest(), reference);
    }
  }
}

}  // namespace
}  // namespace updater
