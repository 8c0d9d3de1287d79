// A resource file that is being changed must stay readable whenever the
// program stops: a copy of the file taken after any write opens, by a walk,
// with every resource that was completely written. And a write that fails
// leaves a file that opens.
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_system_wrapper.h"
#include "platform/last_error.h"
#include "strings/iff/iff_file.h"
#include "strings/iff/iff_format.h"
#include "strings/iff/testing/iff_image.h"
#include "strings/iff/testing/scratch_folder.h"

namespace strings {
namespace {

const uint32_t kText = MakeTypeCode("TEXT");

// Each resource of the scenario is told apart by its content, |size| bytes
// of one letter.
std::string Content(char letter, int size) { return std::string(size, letter); }

MemBlock* BlockOf(const std::string& bytes) {
  MemBlock* block = NewBlock(static_cast<int32_t>(bytes.size()));
  bytes.copy(BlockData(block), bytes.size());
  return block;
}

// Keeps a copy of "test.iff" after every write or change of length that
// reaches the system, or fails the |fail_at|-th of them (counted from 1).
class WatchedFiles : public platform::FileSystemWrapper {
 public:
  explicit WatchedFiles(const iff_testing::ScratchFolder& folder,
                        int fail_at = 0)
      : FileSystemWrapper(platform::Files()), folder_(folder), fail_at_(fail_at) {}

  bool WriteFile(platform::Handle file, const void* buffer, uint32_t size,
                 uint32_t* written) override {
    if (Fails()) {
      *written = 0;
      return false;
    }
    bool done = FileSystemWrapper::WriteFile(file, buffer, size, written);
    Keep();
    return done;
  }
  bool SetEndOfFile(platform::Handle file) override {
    if (Fails()) return false;
    bool done = FileSystemWrapper::SetEndOfFile(file);
    Keep();
    return done;
  }

  int changes() const { return changes_; }
  const std::vector<std::string>& copies() const { return copies_; }

 private:
  bool Fails() {
    if (++changes_ != fail_at_) return false;
    platform::SetLastError(platform::kErrorDiskFull);
    return true;
  }
  void Keep() { copies_.push_back(folder_.Read("test.iff")); }

  const iff_testing::ScratchFolder& folder_;
  const int fail_at_;
  int changes_ = 0;
  std::vector<std::string> copies_;
};

// The resources of a file as found by opening it: content -> ids.
using Found = std::map<std::string, std::multiset<int>>;

// Opens |bytes| as a file of its own and loads every resource; false when
// it does not open or a listed resource does not load.
bool OpenCopy(const std::string& bytes, Found* found, std::string* problem) {
  std::FILE* out = std::fopen("copy.iff", "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);
  IffFile copy;
  int32_t code = copy.OpenResourceFile(FileName("copy.iff"), false);
  if (code != kIffOk) {
    *problem = "does not open: " + std::to_string(code);
    return false;
  }
  for (uint16_t p = 1; p <= copy.CountResources(kText); ++p) {
    MemBlock* data = copy.GetResourceAt(kText, p, nullptr);
    if (data == nullptr) {
      *problem = "resource " + std::to_string(p) + " does not load";
      return false;
    }
    int16_t id = 0;
    copy.GetResourceId(data, &id);
    (*found)[std::string(BlockData(data), BlockSize(data))].insert(id);
  }
  if (copy.CountTypes() > (copy.CountResources(kText) > 0 ? 1 : 0)) {
    *problem = "a resource of another type";
    return false;
  }
  return true;
}

class IffFaultTest : public ::testing::Test {
 protected:
  // A file with a map, free space, and resources of several sizes; h is
  // larger than the free space before it, which compaction has to handle,
  // and i follows it.
  void WriteStartFile() {
    iff_testing::IffImage image;
    image.Add("TEXT", 1, Content('a', 500));
    image.AddFree(100);
    image.Add("TEXT", 9, Content('h', 8000));
    image.Add("TEXT", 10, Content('i', 300));
    image.Add("TEXT", 2, Content('b', 2000));
    image.Add("TEXT", 3, Content('c', 300));
    image.AddFree(400);
    image.Add("TEXT", 4, Content('d', 20000));
    image.Add("TEXT", 5, Content('e', 100));
    image.AddMap();
    ASSERT_TRUE(image.WriteFile("test.iff"));
  }

  // Changes the file in every way there is and closes it; the close
  // compacts it. Records which added resources were written when their
  // write said so.
  int32_t ChangeAndClose(std::set<std::string>* written) {
    IffFile file;
    if (file.OpenResourceFile(FileName("test.iff"), true) != kIffOk) {
      return file.LastResult();
    }
    // In place: a becomes A.
    MemBlock* a = file.GetResource(kText, 1, nullptr);
    if (a != nullptr) {
      Content('A', 500).copy(BlockData(a), 500);
      file.WriteResource(a);
    }
    MemBlock* f = BlockOf(Content('f', 300));
    file.AddResource(f, kText, 6, ResourceName("f"), true);
    if (file.WriteResource(f) == kIffOk) written->insert(Content('f', 300));
    // Replaced with another size: b becomes B.
    MemBlock* b = BlockOf(Content('B', 1500));
    file.AddResource(b, kText, 2, ResourceName(), true);
    if (file.WriteResource(b) == kIffOk) written->insert(Content('B', 1500));
    file.RemoveResource(file.GetResource(kText, 3, nullptr));
    file.RemoveResource(file.GetResource(kText, 4, nullptr));
    file.SetResourceId(file.GetResource(kText, 5, nullptr), 7);
    // Added only: written by the close.
    file.AddResource(BlockOf(Content('g', 5000)), kText, 8, ResourceName(), true);
    return file.CloseResourceFile();
  }

  iff_testing::ScratchFolder folder;
};

TEST_F(IffFaultTest, EveryCopyTakenWhileChangingOpensWithWhatWasWritten) {
  WriteStartFile();
  WatchedFiles watched(folder);
  std::set<std::string> written;
  int32_t closed;
  {
    platform::ScopedFiles scoped(watched);
    closed = ChangeAndClose(&written);
  }
  ASSERT_EQ(closed, kIffOk);
  ASSERT_GT(watched.copies().size(), 20u);

  // Where each content may be, by id; a, e, h and i are never gone.
  const std::map<std::string, std::set<int>> ids = {
      {Content('a', 500), {1}},     {Content('A', 500), {1}},
      {Content('b', 2000), {2}},    {Content('B', 1500), {2}},
      {Content('c', 300), {3}},     {Content('d', 20000), {4}},
      {Content('e', 100), {5, 7}},  {Content('f', 300), {6}},
      {Content('g', 5000), {8}},    {Content('h', 8000), {9}},
      {Content('i', 300), {10}}};
  std::set<std::string> seen_added;
  for (size_t i = 0; i < watched.copies().size(); ++i) {
    SCOPED_TRACE("copy after change " + std::to_string(i + 1));
    Found found;
    std::string problem;
    ASSERT_TRUE(OpenCopy(watched.copies()[i], &found, &problem)) << problem;
    EXPECT_EQ(found.count(Content('a', 500)) + found.count(Content('A', 500)), 1u);
    EXPECT_EQ(found.count(Content('e', 100)), 1u);
    EXPECT_EQ(found.count(Content('h', 8000)), 1u);
    EXPECT_EQ(found.count(Content('i', 300)), 1u);
    for (const auto& [content, found_ids] : found) {
      auto known = ids.find(content);
      ASSERT_NE(known, ids.end()) << "a resource of unknown content, "
                                  << content.size() << " bytes";
      for (int id : found_ids) EXPECT_EQ(known->second.count(id), 1u) << id;
      // A resource that moves may show twice for a moment, never more.
      EXPECT_LE(found_ids.size(), 2u);
    }
    // Once whole in a copy, an added resource stays in every later one.
    for (const std::string& content : seen_added) {
      EXPECT_EQ(found.count(content), 1u) << content.substr(0, 1) << " was lost";
    }
    for (char added : {'f', 'B', 'g'}) {
      for (const auto& [content, found_ids] : found) {
        if (content[0] == added) seen_added.insert(content);
      }
    }
  }
  Found last;
  std::string problem;
  ASSERT_TRUE(OpenCopy(watched.copies().back(), &last, &problem)) << problem;
  EXPECT_EQ(last, (Found{{Content('A', 500), {1}},
                         {Content('B', 1500), {2}},
                         {Content('e', 100), {7}},
                         {Content('f', 300), {6}},
                         {Content('g', 5000), {8}},
                         {Content('h', 8000), {9}},
                         {Content('i', 300), {10}}}));
  EXPECT_EQ(written.size(), 2u);
}

TEST_F(IffFaultTest, AFailedWriteLeavesAFileThatOpens) {
  WriteStartFile();
  int changes = 0;
  {
    WatchedFiles count(folder);
    platform::ScopedFiles scoped(count);
    std::set<std::string> written;
    ASSERT_EQ(ChangeAndClose(&written), kIffOk);
    changes = count.changes();
  }
  for (int fail_at = 1; fail_at <= changes; ++fail_at) {
    SCOPED_TRACE("change " + std::to_string(fail_at) + " fails");
    WriteStartFile();
    WatchedFiles failing(folder, fail_at);
    std::set<std::string> written;
    int32_t closed;
    {
      platform::ScopedFiles scoped(failing);
      closed = ChangeAndClose(&written);
    }
    Found found;
    std::string problem;
    ASSERT_TRUE(OpenCopy(folder.Read("test.iff"), &found, &problem)) << problem;
    EXPECT_EQ(found.count(Content('a', 500)) + found.count(Content('A', 500)), 1u);
    EXPECT_EQ(found.count(Content('e', 100)), 1u);
    EXPECT_EQ(found.count(Content('h', 8000)), 1u);
    EXPECT_EQ(found.count(Content('i', 300)), 1u);
    for (const std::string& content : written) {
      EXPECT_EQ(found.count(content), 1u) << content.substr(0, 1);
    }
    // A failure in the write-back is the result of the close.
    if (found.count(Content('g', 5000)) == 0) {
      EXPECT_NE(closed, kIffOk);
    }
  }
}

}  // namespace
}  // namespace strings
