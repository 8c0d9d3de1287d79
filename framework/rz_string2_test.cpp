/*
 * Exercises the string from reference counting and interface queries through copying, byte-exact
 * contents, edits and searches to formatting. Contents() reads by length, so comparisons see
 * embedded NULs that a C-string check would miss. Several tests learn the reference count from the
 * result of AddRef, which itself adds one, so their expected numbers depend on the order of the
 * calls. Release is called only on heap objects, because it ends in delete.
 */
#include "framework/rz_string2.h"

#include <climits>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "framework/igz_file.h"
#include "gtest/gtest.h"

namespace {

std::string Contents(const cIGZString& s) {
  return std::string(s.Chars(), s.Length());
}

// A string that reports its destruction.
class WatchedString : public cRZString2 {
 public:
  explicit WatchedString(bool* destroyed) : destroyed_(destroyed) {}
  // The flag lives in the test, not in the object, so it can still be read after the deletion.
  ~WatchedString() override { *destroyed_ = true; }

 private:
  bool* destroyed_;
};

TEST(cRZString2, ReleaseDestroysAtACountOfOneOrLess) {
  // A new object counts zero references, so a Release without any AddRef deletes it just as the
  // last of one does.
  for (int references : {0, 1}) {
    bool destroyed = false;
    cIGZString* s = new WatchedString(&destroyed);
    for (int i = 0; i < references; ++i) s->AddRef();
    EXPECT_EQ(s->Release(), 0u);
    EXPECT_TRUE(destroyed) << references << " references";
  }
  bool destroyed = false;
  cIGZString* s = new WatchedString(&destroyed);
  EXPECT_EQ(s->AddRef(), 1u);
  EXPECT_EQ(s->AddRef(), 2u);
  EXPECT_EQ(s->AddRef(), 3u);
  EXPECT_EQ(s->Release(), 2u);
  EXPECT_EQ(s->Release(), 1u);
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(s->Release(), 0u);
  EXPECT_TRUE(destroyed);
}

TEST(cRZString2, AnswersToItsOwnAndTheBaseInterfaceOnly) {
  cRZString2 s("path");
  for (uint32_t id : {cIGZString::kInterfaceId, cIGZUnknown::kInterfaceId}) {
    void* out = nullptr;
    ASSERT_TRUE(s.QueryInterface(id, &out)) << id;
    // The query stores a cIGZString pointer as void*, so the expected address is that of the same
    // base, not of the whole object.
    EXPECT_EQ(out, static_cast<cIGZString*>(&s));
  }
  EXPECT_EQ(s.AddRef(), 3u);  // each successful query added one

  int marker = 0;
  // A non-null starting value shows that a refused query leaves the output pointer untouched.
  void* out = &marker;
  EXPECT_FALSE(s.QueryInterface(cIGZFile::kInterfaceId, &out));
  EXPECT_EQ(out, &marker);
  // The count was 3 after the previous AddRef; 4 here proves that the refused query added nothing.
  EXPECT_EQ(s.AddRef(), 4u);
}

TEST(cRZString2, CopiesStartWithoutReferencesAndAssignmentKeepsThem) {
  cRZString2 a("one");
  a.AddRef();
  a.AddRef();
  cRZString2 b(a);
  EXPECT_EQ(b.AddRef(), 1u);
  cRZString2 c("two");
  c = a;
  EXPECT_EQ(Contents(c), "one");
  EXPECT_EQ(c.AddRef(), 1u);
  // Two references were taken at the top, so 3 shows that neither being copied nor being assigned
  // from changed the source's count.
  EXPECT_EQ(a.AddRef(), 3u);
}

TEST(cRZString2, ConstructorsAndAssignmentKeepEveryByte) {
  EXPECT_EQ(cRZString2(static_cast<const char*>(nullptr)).Length(), 0u);
  EXPECT_EQ(Contents(cRZString2("ab\0cd")), "ab");

  cRZString2 nul;
  nul.AssignChars("ab\0cd", 5);
  EXPECT_EQ(nul.Length(), 5u);
  // The cast selects the constructor that takes the interface; without it the copy constructor
  // would run.
  EXPECT_EQ(Contents(cRZString2(static_cast<const cIGZString&>(nul))),
            std::string("ab\0cd", 5));

  cRZString2 s("keep");
  s.AssignCString(nullptr);
  EXPECT_EQ(Contents(s), "keep");
  s.AssignCString("new");
  EXPECT_EQ(Contents(s), "new");
  s.Assign(nul);
  EXPECT_EQ(Contents(s), std::string("ab\0cd", 5));
  s.AssignChars(nullptr, 0);
  EXPECT_EQ(s.Length(), 0u);
}

TEST(cRZString2, TextIsAlwaysTerminated) {
  cRZString2 s("abc");
  EXPECT_EQ(s.CStr(), s.Chars());
  s.Resize(5);
  EXPECT_EQ(Contents(s), std::string("abc\0\0", 5));
  // Index 5 is the terminator behind the five counted bytes, two of which are NULs added by
  // Resize.
  EXPECT_EQ(s.CStr()[5], '\0');
  s.Resize(1);
  EXPECT_STREQ(s.CStr(), "a");
  s.AppendChars("xyz", 2);
  EXPECT_STREQ(s.CStr(), "axy");
}

TEST(cRZString2, EqualsComparesEveryByte) {
  struct Case {
    std::string a, b;
    bool equal;
  } cases[] = {
      {"", "", true},
      {"Path", "Path", true},
      {"Path", "path", false},
      {"Pat", "Path", false},
      {std::string("a\0b", 3), std::string("a\0b", 3), true},
      {std::string("a\0b", 3), std::string("a\0c", 3), false},
      {std::string("a\0b", 3), "a", false},
  };
  for (const Case& c : cases) {
    cRZString2 a, b;
    // Filling by pointer and length keeps the NULs of the cases, which the C-string constructor
    // would cut off.
    a.AssignChars(c.a.data(), static_cast<uint32_t>(c.a.size()));
    b.AssignChars(c.b.data(), static_cast<uint32_t>(c.b.size()));
    EXPECT_EQ(a.Equals(b), c.equal) << c.a << " / " << c.b;
    // Each pair is also compared the other way round, so a shorter string meets a longer one from
    // both sides.
    EXPECT_EQ(b.Equals(a), c.equal) << c.b << " / " << c.a;
  }
}

TEST(cRZString2, EditsFollowTheStandardStringAndRefuseBadPositions) {
  cRZString2 s("abcdef");
  // Each edit starts from the result of the one before, so the order of these lines matters.
  EXPECT_EQ(Contents(s.InsertChars(6, "XY", 2)), "abcdefXY");
  EXPECT_EQ(Contents(s.InsertChars(0, "-", 1)), "-abcdefXY");
  EXPECT_EQ(Contents(s.ReplaceWithCString(1, "123", 2)), "-123cdefXY");
  // A count past the end is cut to what remains: from position 7 only "fXY" is replaced.
  EXPECT_EQ(Contents(s.ReplaceWithCString(7, "!", 100)), "-123cde!");
  EXPECT_EQ(Contents(s.EraseChars(4, 2)), "-123e!");
  EXPECT_EQ(Contents(s.EraseChars(3, 100)), "-12");
  // Position 3 equals the length, which is still valid, so the text is appended.
  EXPECT_EQ(Contents(s.ReplaceWithCString(3, "end", 0)), "-12end");

  // The length is 6, so 7 is the first position refused.
  EXPECT_THROW(s.InsertChars(7, "x", 1), std::out_of_range);
  EXPECT_THROW(s.ReplaceWithCString(7, "x", 1), std::out_of_range);
  EXPECT_THROW(s.EraseChars(7, 1), std::out_of_range);
  EXPECT_EQ(Contents(s), "-12end");
}

TEST(cRZString2, FindsFirstAndLastOccurrences) {
  const uint32_t none = cIGZString::kNotFound;
  struct Case {
    const char* contents;
    const char* text;
    uint32_t start;
    uint32_t first;
    uint32_t last;
  } cases[] = {
      {"a.b.c", ".", 0, 1, none},
      {"a.b.c", ".", 2, 3, 1},
      {"a.b.c", ".", 100, none, 3},
      {"a.b.c", "b.c", 2, 2, 2},
      {"a.b.c", "b.c", 1, 2, none},
      {"a.b.c", "x", 0, none, none},
      // An empty text is found at the start only inside the contents when
      // looking forward, and at most at the length looking back.
      {"ab", "", 3, none, 2},
      {"abc", "", 3, none, 3},
      {"abcde", "", 3, 3, 3},
      {"", "", 0, none, 0},
  };
  for (const Case& c : cases) {
    cRZString2 s(c.contents);
    // Both searches share one start: for "." in "a.b.c" from 2, looking forward finds 3 and
    // looking back finds 1.
    EXPECT_EQ(s.FindCString(c.text, c.start), c.first)
        << c.contents << " " << c.text << " " << c.start;
    EXPECT_EQ(s.FindLastCString(c.text, c.start), c.last)
        << c.contents << " " << c.text << " " << c.start;
  }
}

TEST(cRZString2, FormatsSixtyFourBitIntegersThroughTheLlPrefix) {
  cRZString2 s;
  // The twelve hex digits are padded to 15 on the right, and 42 becomes "+042" padded to 8 on the
  // left. The escaped percent sign must still print "%lld" literally after the prefix has been
  // rewritten.
  s.Format("%lld %llu|%-15llx|%+8.3lld|%%lld|%s", LLONG_MIN, ULLONG_MAX,
           0x1234abcd5678ll, 42ll, "end");
  EXPECT_EQ(Contents(s),
            "-9223372036854775808 18446744073709551615|1234abcd5678   |"
            "    +042|%lld|end");
  EXPECT_EQ(&s.Format("%d", 7), &s);
  EXPECT_EQ(Contents(s), "7");
}

TEST(cRZString2, FormatKeepsOutputUpTo32768BytesWhole) {
  // The lengths sit on both sides of the first buffer's 1,024 bytes and run up to the largest
  // buffer exactly; 5,000 is first held by the one of 8,192.
  for (size_t length : {size_t{1023}, size_t{1024}, size_t{1025},
                        size_t{5000}, size_t{32767}, size_t{32768}}) {
    const std::string text(length, 'x');
    cRZString2 s("old");
    s.Format("%s", text.c_str());
    EXPECT_EQ(Contents(s), text) << length;
  }
}

TEST(cRZString2, FormatGivesAnEmptyStringWhenOutputIsLonger) {
  // One byte over the largest buffer is enough to lose the output, and the old text goes with it.
  for (size_t length : {size_t{32769}, size_t{100000}}) {
    const std::string text(length, 'x');
    cRZString2 s("old");
    s.Format("%s", text.c_str());
    EXPECT_EQ(s.Length(), 0u) << length;
  }
}

}  // namespace
