#include "deltaeng/apply/seam_files.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/conformance/sandbox.h"
#include "platform/file_system.h"
#include "platform/last_error.h"

namespace deltaeng {
namespace {

constexpr uint64_t k4GiB = uint64_t{1} << 32;

// Writes |text| at |offset| of the open |file|, past 4 GiB or not.
void WriteAt(platform::Handle file, uint64_t offset, const std::string& text) {
  int32_t high = static_cast<int32_t>(offset >> 32);
  ASSERT_EQ(platform::Files().SetFilePointer(
                file, static_cast<int32_t>(offset), &high, platform::kFileBegin),
            static_cast<uint32_t>(offset));
  uint32_t written = 0;
  ASSERT_TRUE(platform::Files().WriteFile(
      file, text.data(), static_cast<uint32_t>(text.size()), &written))
      << platform::GetLastError();
}

// A sparse file of more than 4 GiB whose only bytes lie around 4 GiB: one
// run across the 4 GiB mark and one at its end.
TEST(SeamFileReader, ReadsAtOffsetsPast4GiB) {
  platform::Sandbox box;
  const std::string path = box.Path("large.bin");
  const platform::Handle file = platform::Files().CreateFile(
      path, platform::kGenericWrite, 0, platform::kCreateNew,
      platform::kFileAttributeNormal);
  ASSERT_NE(file, platform::kInvalidHandle) << platform::GetLastError();
  WriteAt(file, k4GiB - 2, "EDGE");
  WriteAt(file, k4GiB + 4096, "tail");
  ASSERT_TRUE(platform::Files().CloseHandle(file));

  uint32_t error = 0;
  std::unique_ptr<SeamFileReader> reader = SeamFileReader::Open(path, &error);
  ASSERT_NE(reader, nullptr) << error;
  const uint64_t size = k4GiB + 4100;
  EXPECT_EQ(reader->Size(), size);

  // The last bytes of the file, as they were written.
  const uint64_t start = size - 300000;
  std::string expected(300000, '\0');
  expected.replace(k4GiB - 2 - start, 4, "EDGE");
  expected.replace(k4GiB + 4096 - start, 4, "tail");
  struct Read {
    const char* name;
    uint64_t offset;
    size_t size;
  };
  // Small reads go through the reader's cache, large ones straight to the
  // file.
  for (const Read& read : {Read{"across 4 GiB", k4GiB - 2, 4},
                           Read{"past 4 GiB", k4GiB + 4096, 4},
                           Read{"the end, uncached", start, 300000},
                           Read{"from 4 GiB", k4GiB, 4100}}) {
    std::string bytes(read.size, 'x');
    ASSERT_TRUE(reader->ReadAt(read.offset, &bytes[0], read.size)) << read.name;
    EXPECT_EQ(bytes, expected.substr(read.offset - start, read.size))
        << read.name;
  }
  char byte = 0;
  EXPECT_FALSE(reader->ReadAt(size, &byte, 1)) << "past the end";
}

}  // namespace
}  // namespace deltaeng
