/*
 * Checks which conversions in a message text are replaced and which stay as written. Tables of
 * formats cover the path alone and the path with a number; a separate test has a path that looks
 * like a format itself.
 */
#include "updater/message_box.h"

#include <gtest/gtest.h>

namespace updater {
namespace {

TEST(FormatWithPathTest, PlacesThePathAtTheFirstStringConversion) {
  const struct {
    const char* format;
    const char* shown;
  } cases[] = {
      {"%s", "C:\\a b"},
      {"File %s not found.", "File C:\\a b not found."},
      {"100%% of %s", "100% of C:\\a b"},
      {"%s and %s", "C:\\a b and %s"},  // one path only
      {"%d %n %s", "%d %n C:\\a b"},    // other conversions read nothing
      {"no path", "no path"},
      {"ends in %", "ends in %"},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatWithPath(c.format, "C:\\a b"), c.shown) << c.format;
}

TEST(FormatWithPathTest, ThePathIsNotAFormat) {
  // Only the %s between the brackets is replaced; the %% and %s that come from the path are left
  // alone.
  EXPECT_EQ(FormatWithPath("[%s]", "50%% %s"), "[50%% %s]");
}

// In the third case the first %d becomes -3 and %% becomes %, while the second %d and the second
// %s stay.
TEST(FormatWithPathTest, WithANumberTheFirstDecimalConversionTakesIt) {
  const struct {
    const char* format;
    const char* shown;
  } cases[] = {
      {"%s ended with error %d.", "patchcon ended with error -3."},
      {"Erreur %d : %s", "Erreur -3 : patchcon"},  // either order
      {"%d%% %d %s %s", "-3% %d patchcon %s"},
      {"%i %u", "%i %u"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatWithPathAndNumber(c.format, "patchcon", -3), c.shown)
        << c.format;
  }
}

}  // namespace
}  // namespace updater
