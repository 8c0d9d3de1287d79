/*
 * Runs a table of command tails through the help check, covering quoting, tabs, the empty tail and
 * words that merely contain a help option.
 */
#include "patchcon/usage.h"

#include <gtest/gtest.h>

namespace patchcon {
namespace {

TEST(UsageTest, AnyWordOfTheTailCanAskForHelp) {
  const struct {
    const char* tail;
    bool help;
  } cases[] = {
      {" --help", true},
      {" -h", true},
      {" /?", true},
      {" update.pat \"C:\\Game\"\t/?", true},
      {" \"-h\"", true},
      {"", false},
      {" update.pat game -yes", false},
      {" -help", false},  // the engine's own option
      {" --helpful /?x", false},
      {" \"C:\\My -h folder\" update.pat", false},
  };
  // The tail is streamed into the failure message, because the cases have no names and the loop
  // goes on after a mismatch.
  for (const auto& c : cases) EXPECT_EQ(c.help, AsksForHelp(c.tail)) << c.tail;
}

}  // namespace
}  // namespace patchcon
