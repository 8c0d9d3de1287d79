#include "platform/posix/files/wildcard.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

struct WildcardCase {
  const char* pattern;
  const char* name;
  bool matches;
};

class Wildcards : public ::testing::TestWithParam<WildcardCase> {};

TEST_P(Wildcards, MatchAsWindowsDoes) {
  EXPECT_EQ(MatchesWildcard(GetParam().pattern, GetParam().name),
            GetParam().matches)
      << GetParam().pattern << " against " << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, Wildcards,
    ::testing::Values(
        WildcardCase{"*", "anything.txt", true},
        WildcardCase{"*", ".", true},
        WildcardCase{"*.*", "noext", true},
        WildcardCase{"*.*", "a.b.c", true},
        WildcardCase{"*.*", ".hidden", true},
        WildcardCase{"a*.*", "abc", true},
        WildcardCase{"a*.*", "bc", false},
        WildcardCase{"*.txt", "Read.TXT", true},
        WildcardCase{"*.txt", "read.txt.bak", false},
        WildcardCase{"*.txt", "txt", false},
        WildcardCase{"?", "a", true},
        WildcardCase{"?", "", false},
        WildcardCase{"?", "ab", false},
        WildcardCase{"a?c", "ABC", true},
        WildcardCase{"a?c", "ac", false},
        WildcardCase{"*a*a*", "banana", true},
        WildcardCase{"*a*a*b", "banana", false},
        WildcardCase{"**", "", true},
        WildcardCase{"", "", true},
        WildcardCase{"", "a", false},
        WildcardCase{"exact.name", "EXACT.NAME", true},
        WildcardCase{"exact.name", "exact.names", false},
        WildcardCase{"\xc9t\xe9.txt", "\xc9t\xe9.txt", true}));

}  // namespace
}  // namespace platform
