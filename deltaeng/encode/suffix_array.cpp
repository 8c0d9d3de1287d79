#include "deltaeng/encode/suffix_array.h"

namespace deltaeng {
namespace {

// Suffix types: S when the suffix is smaller than the one after it, L when
// it is larger. The empty suffix at the end counts as the smallest, of
// type S; it is never stored in the array.
class Types {
 public:
  template <typename Symbol>
  Types(const Symbol* text, int32_t n) : s_(size_t(n) / 64 + 1) {
    bool next = false;  // the last suffix is of type L
    for (int32_t i = n - 2; i >= 0; --i) {
      next = text[i] < text[i + 1] || (text[i] == text[i + 1] && next);
      if (next) s_[size_t(i) / 64] |= uint64_t(1) << (i % 64);
    }
  }
  bool S(int32_t i) const { return (s_[size_t(i) / 64] >> (i % 64)) & 1; }
  // A leftmost S: of type S after one of type L. The end counts as one.
  bool Lms(int32_t i) const { return i > 0 && S(i) && !S(i - 1); }
  // Asks for the type of |i| to be brought into the cache.
  void Prefetch(int32_t i) const { __builtin_prefetch(&s_[size_t(i) / 64]); }

 private:
  std::vector<uint64_t> s_;  // a bit each, set for type S
};

template <typename Symbol>
void BucketBounds(const Symbol* text, int32_t n, int32_t alphabet, bool ends,
                  std::vector<int32_t>* bucket) {
  bucket->assign(alphabet, 0);
  for (int32_t i = 0; i < n; ++i) ++(*bucket)[text[i]];
  int32_t sum = 0;
  for (int32_t c = 0; c < alphabet; ++c) {
    sum += (*bucket)[c];
    (*bucket)[c] = ends ? sum : sum - (*bucket)[c];
  }
}

// From the sorted LMS suffixes placed at their buckets' ends, sorts the L
// suffixes and then the S ones.
template <typename Symbol>
void Induce(const Symbol* text, int32_t* sa, int32_t n, int32_t alphabet,
            const Types& types, std::vector<int32_t>& bucket) {
  BucketBounds(text, n, alphabet, false, &bucket);
  // The empty suffix comes first; the last suffix, of type L, after it.
  sa[bucket[text[n - 1]]++] = n - 1;
  // The suffixes read a few steps ahead are asked for early: the reads
  // land all over the text and its types, and would otherwise each wait
  // for memory. (What is ahead may still change; that only makes a
  // request useless.)
  constexpr int32_t kAhead = 32;
  for (int32_t i = 0; i < n; ++i) {
    if (i + kAhead < n && sa[i + kAhead] > 0) {
      __builtin_prefetch(&text[sa[i + kAhead] - 1]);
      types.Prefetch(sa[i + kAhead] - 1);
    }
    const int32_t j = sa[i] - 1;
    if (sa[i] > 0 && !types.S(j)) sa[bucket[text[j]]++] = j;
  }
  BucketBounds(text, n, alphabet, true, &bucket);
  for (int32_t i = n - 1; i >= 0; --i) {
    if (i >= kAhead && sa[i - kAhead] > 0) {
      __builtin_prefetch(&text[sa[i - kAhead] - 1]);
      types.Prefetch(sa[i - kAhead] - 1);
    }
    const int32_t j = sa[i] - 1;
    if (sa[i] > 0 && types.S(j)) sa[--bucket[text[j]]] = j;
  }
}

// Whether the LMS substrings at |a| and |b| (up to the next LMS position,
// included) are equal. One that reaches the end is unlike any other.
template <typename Symbol>
bool SameLmsSubstring(const Symbol* text, int32_t n, const Types& types, int32_t a,
                      int32_t b) {
  for (int32_t d = 0;; ++d) {
    if (a + d == n || b + d == n) return false;
    if (text[a + d] != text[b + d] || types.S(a + d) != types.S(b + d)) return false;
    if (d > 0 && (types.Lms(a + d) || types.Lms(b + d)))
      return types.Lms(a + d) && types.Lms(b + d);
  }
}

template <typename Symbol>
void Sort(const Symbol* text, int32_t* sa, int32_t n, int32_t alphabet) {
  if (n == 0) return;
  if (n == 1) {
    sa[0] = 0;
    return;
  }
  const Types types(text, n);
  std::vector<int32_t> bucket;

  // 1. Sorts the LMS substrings: LMS positions at their buckets' ends,
  // then induced.
  for (int32_t i = 0; i < n; ++i) sa[i] = -1;
  BucketBounds(text, n, alphabet, true, &bucket);
  for (int32_t i = 1; i < n; ++i)
    if (types.Lms(i)) sa[--bucket[text[i]]] = i;
  Induce(text, sa, n, alphabet, types, bucket);

  // 2. Names each LMS substring by its rank; equal ones share a name. The
  // sorted positions go to the front, the names (at half their position,
  // as no two LMS positions are neighbours) behind them.
  int32_t count = 0;
  for (int32_t i = 0; i < n; ++i)
    if (types.Lms(sa[i])) sa[count++] = sa[i];
  for (int32_t i = count; i < n; ++i) sa[i] = -1;
  int32_t names = 0, previous = -1;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t at = sa[i];
    if (previous < 0 || !SameLmsSubstring(text, n, types, at, previous)) ++names;
    previous = at;
    sa[count + at / 2] = names - 1;
  }
  for (int32_t i = n - 1, j = n - 1; i >= count; --i)
    if (sa[i] >= 0) sa[j--] = sa[i];

  // 3. Sorts the LMS suffixes: by the names directly when they differ,
  // else by sorting the string of names, which lies at the array's end.
  int32_t* reduced = sa + n - count;
  if (names < count) {
    Sort(reduced, sa, count, names);
  } else {
    for (int32_t i = 0; i < count; ++i) sa[reduced[i]] = i;
  }
  for (int32_t i = 1, j = 0; i < n; ++i)
    if (types.Lms(i)) reduced[j++] = i;
  for (int32_t i = 0; i < count; ++i) sa[i] = reduced[sa[i]];
  for (int32_t i = count; i < n; ++i) sa[i] = -1;

  // 4. Places them at their buckets' ends, in order, and induces the rest.
  BucketBounds(text, n, alphabet, true, &bucket);
  for (int32_t i = count - 1; i >= 0; --i) {
    const int32_t j = sa[i];
    sa[i] = -1;
    sa[--bucket[text[j]]] = j;
  }
  Induce(text, sa, n, alphabet, types, bucket);
}

}  // namespace

std::vector<int32_t> BuildSuffixArray(const uint8_t* data, size_t size) {
  std::vector<int32_t> sa(size);
  Sort(data, sa.data(), static_cast<int32_t>(size), 256);
  return sa;
}

}  // namespace deltaeng
