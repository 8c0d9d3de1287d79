// What the programs rely on from HKEY_LOCAL_MACHINE, checked against the
// backend of the build: the real registry on Windows, system.reg of a Wine
// prefix on the stand-in.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/conformance/registry_sandbox.h"

namespace platform {
namespace {

// Copies the whole string, embedded zeros included. Callers that need the terminator stored pass a
// length one past the text: std::string("x", 2) becomes the two bytes 'x' and 0.
std::vector<uint8_t> Bytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

// GoogleTest builds a new fixture for each test, so no test sees keys or values that another one
// left in its sandbox.
class RegistryConformance : public ::testing::Test {
 protected:
  Registry& registry = BackendRegistry();
  RegistrySandbox sandbox;

  // Creates the test's key (with |child| below it) open with |access|.
  RegistryKey Create(const std::string& child = "",
                     uint32_t access = kKeyRead | kKeyWrite) {
    RegistryKey key = 0;
    const std::string path =
        child.empty() ? sandbox.root() : sandbox.root() + "\\" + child;
    // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void. After a
    // failure the test goes on with the key as it stands, 0 unless the backend wrote to it.
    EXPECT_EQ(kErrorSuccess, registry.CreateKey(path, access, &key));
    return key;
  }

  // A failed assertion leaves only this helper, not the test that called it, so the test body
  // still runs its next step.
  void Set(RegistryKey key, const std::string& name, uint32_t type,
           const std::vector<uint8_t>& data) {
    ASSERT_EQ(kErrorSuccess,
              registry.SetValue(key, name, type, data.data(),
                                static_cast<uint32_t>(data.size())));
  }
};

// One row of the round-trip table. The label only names the row in failure messages; an empty name
// addresses the key's default value.
struct StoredValue {
  const char* label;
  std::string name;
  uint32_t type;
  std::vector<uint8_t> data;
};

TEST_F(RegistryConformance, EveryValueTypeReadsBackByteForByte) {
  std::vector<uint8_t> all_bytes;
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never end.
  for (int i = 0; i < 256; ++i) all_bytes.push_back(static_cast<uint8_t>(i));
  // Bytes above 0x7F show whether the backend converts text between encodings on the way. The
  // length 8 leaves out the literal's own terminator, so the zero is added below and 9 bytes are
  // stored.
  std::vector<uint8_t> ansi_text = Bytes(std::string("Caf\xE9 \x80\x9F\xFF", 8));
  ansi_text.push_back(0);
  // The lengths count terminators: "default" is 7 characters stored as 8 bytes, and the list is
  // 3+1+3+1 bytes plus a closing zero, 9 in all. The 3-byte dword must come back as 3 bytes, so
  // the size is not forced to fit the type.
  const StoredValue values[] = {
      {"string", "Text", kRegSz, ansi_text},
      {"default value", "", kRegSz, Bytes(std::string("default", 8))},
      {"expandable string", "Expand", kRegExpandSz,
       Bytes(std::string("%TEMP%\\x", 9))},
      {"string list", "List", kRegMultiSz, Bytes(std::string("one\0two\0\0", 9))},
      {"binary", "Binary", kRegBinary, all_bytes},
      {"dword", "Number", kRegDword, {0x2C, 0x01, 0x00, 0x00}},
      {"dword, all bits", "Minus one", kRegDword, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"dword of 3 bytes", "Short number", kRegDword, {1, 2, 3}},
      {"qword", "Wide", 11, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"none", "Nothing", kRegNone, {0, 0}},
      {"empty binary", "Empty binary", kRegBinary, {}},
      {"name with quote and backslash", "a\"b\\c=d", kRegSz, Bytes(std::string("x", 2))},
  };
  const RegistryKey key = Create();
  for (const StoredValue& value : values) Set(key, value.name, value.type, value.data);
  // Closing and opening again makes the reads go through a new handle, not the one that wrote the
  // values.
  ASSERT_EQ(kErrorSuccess, registry.CloseKey(key));

  RegistryKey reopened = 0;
  ASSERT_EQ(kErrorSuccess, registry.OpenKey(sandbox.root(), kKeyRead, &reopened));
  for (const StoredValue& value : values) {
    SCOPED_TRACE(value.label);
    uint32_t type = 0;
    uint32_t size = 0;
    // A null data pointer asks for the size alone; the call succeeds although nothing is copied.
    ASSERT_EQ(kErrorSuccess,
              registry.QueryValue(reopened, value.name, &type, nullptr, &size));
    EXPECT_EQ(value.data.size(), size);
    // The 8 spare bytes show that the call sets the size to what is stored: for a dword 12 goes in
    // and 4 must come out. They also keep the pointer non-null for the empty value, which would
    // otherwise risk being another size query.
    std::vector<uint8_t> data(value.data.size() + 8, 0xAB);
    size = static_cast<uint32_t>(data.size());
    ASSERT_EQ(kErrorSuccess,
              registry.QueryValue(reopened, value.name, &type, data.data(), &size));
    EXPECT_EQ(value.type, type);
    // Fatal, so that the resize below only cuts off the spare bytes and a wrong size is not mixed
    // up with wrong contents.
    ASSERT_EQ(value.data.size(), size);
    data.resize(size);
    EXPECT_EQ(value.data, data);
  }
  EXPECT_EQ(kErrorSuccess, registry.CloseKey(reopened));
}

TEST_F(RegistryConformance, ValueLargerThanBufferLeavesBufferUntouched) {
  std::vector<uint8_t> text(3000, 'v');
  text.back() = 0;
  const RegistryKey key = Create();
  Set(key, "Large", kRegSz, text);
  std::vector<uint8_t> buffer(2048, 0xAB);
  uint32_t type = 0;
  // The size goes in as the buffer's capacity and comes out as the size of the value: 2048 in,
  // 3000 out. A caller can use that result to allocate enough and ask again.
  uint32_t size = 2048;
  EXPECT_EQ(kErrorMoreData,
            registry.QueryValue(key, "Large", &type, buffer.data(), &size));
  EXPECT_EQ(3000u, size);
  EXPECT_EQ(kRegSz, type);
  // No partial copy is allowed: even the first 2048 bytes, which would fit, must not arrive.
  EXPECT_EQ(std::vector<uint8_t>(2048, 0xAB), buffer);
  registry.CloseKey(key);
}

TEST_F(RegistryConformance, EmptyStringKeepsItsSize) {
  const RegistryKey key = Create();
  // Calls SetValue directly to pass a null pointer for certain; data() of an empty vector may or
  // may not be null.
  ASSERT_EQ(kErrorSuccess, registry.SetValue(key, "Size zero", kRegSz, nullptr, 0));
  Set(key, "Terminator only", kRegSz, {0});
  uint8_t buffer[16];
  std::memset(buffer, 0xAB, sizeof buffer);
  uint32_t type = 0;
  uint32_t size = sizeof buffer;
  EXPECT_EQ(kErrorSuccess,
            registry.QueryValue(key, "Size zero", &type, buffer, &size));
  EXPECT_EQ(0u, size);
  EXPECT_EQ(kRegSz, type);
  // The fill byte is still there, so the query did not add a terminator of its own. A reader of a
  // zero-size string must not count on finding one.
  EXPECT_EQ(0xAB, buffer[0]);
  // The query before set the size to 0, so the capacity has to be restored or the next call would
  // see a buffer without room.
  size = sizeof buffer;
  EXPECT_EQ(kErrorSuccess,
            registry.QueryValue(key, "Terminator only", &type, buffer, &size));
  EXPECT_EQ(1u, size);
  EXPECT_EQ(0, buffer[0]);
  registry.CloseKey(key);
}

TEST_F(RegistryConformance, MissingKeyOrValueIsFileNotFound) {
  RegistryKey key = 0;
  EXPECT_EQ(kErrorFileNotFound,
            registry.OpenKey(sandbox.root() + "\\Missing", kKeyRead, &key));
  key = Create();
  uint32_t size = 0;
  EXPECT_EQ(kErrorFileNotFound,
            registry.QueryValue(key, "Missing", nullptr, nullptr, &size));
  // The empty name means the default value. On a new key it is missing, not present and empty.
  EXPECT_EQ(kErrorFileNotFound,
            registry.QueryValue(key, "", nullptr, nullptr, &size));
  registry.CloseKey(key);
}

TEST_F(RegistryConformance, NamesMatchWithoutRegardToCase) {
  const RegistryKey key = Create("Vendor\\Game");
  Set(key, "Install Path", kRegSz, Bytes(std::string("C:\\Game", 8)));
  registry.CloseKey(key);
  std::string upper = sandbox.root() + "\\VENDOR\\game";
  RegistryKey same = 0;
  ASSERT_EQ(kErrorSuccess, registry.OpenKey(upper, kKeyRead | kKeyWrite, &same));
  // Must replace the value written as "Install Path". If it made a second value instead, the query
  // below could still find C:\Game.
  Set(same, "INSTALL PATH", kRegSz, Bytes(std::string("D:\\Game", 8)));
  char buffer[16] = {};
  uint32_t size = sizeof buffer;
  EXPECT_EQ(kErrorSuccess,
            registry.QueryValue(same, "install path", nullptr,
                                reinterpret_cast<uint8_t*>(buffer), &size));
  EXPECT_STREQ("D:\\Game", buffer);
  registry.CloseKey(same);
}

TEST_F(RegistryConformance, CreateKeyMakesMissingParents) {
  // Only the deepest path is asked for, and its handle is closed at once; the loop then opens each
  // level by itself.
  registry.CloseKey(Create("One\\Two\\Three"));
  // The empty suffix stands for the sandbox root.
  for (const char* path : {"", "\\One", "\\One\\Two", "\\One\\Two\\Three"}) {
    RegistryKey key = 0;
    EXPECT_EQ(kErrorSuccess,
              registry.OpenKey(sandbox.root() + path, kKeyRead, &key))
        << path;
    registry.CloseKey(key);
  }
}

TEST_F(RegistryConformance, RightsOfTheOpenedKeyAreEnforced) {
  registry.CloseKey(Create());
  RegistryKey key = 0;
  ASSERT_EQ(kErrorSuccess, registry.OpenKey(sandbox.root(), kKeyRead, &key));
  const uint8_t data[] = {'x', 0};
  // The key itself can be written, as the second half of the test shows; the refusal comes from
  // the rights this handle was opened with.
  EXPECT_EQ(kErrorAccessDenied, registry.SetValue(key, "Name", kRegSz, data, 2));
  registry.CloseKey(key);
  // This handle has the right to set values and nothing else, so the write succeeds and the query
  // is refused, even though it asks only for a size.
  ASSERT_EQ(kErrorSuccess, registry.OpenKey(sandbox.root(), kKeySetValue, &key));
  EXPECT_EQ(kErrorSuccess, registry.SetValue(key, "Name", kRegSz, data, 2));
  uint32_t size = 0;
  EXPECT_EQ(kErrorAccessDenied,
            registry.QueryValue(key, "Name", nullptr, nullptr, &size));
  registry.CloseKey(key);
}

TEST_F(RegistryConformance, WriteAccessOnReadOnlyKeyIsDenied) {
  const RegistryKey key = Create();
  // Stored before the key turns read-only, so that the read at the end has something to find.
  Set(key, "Kept", kRegDword, {1, 0, 0, 0});
  registry.CloseKey(key);
  ASSERT_TRUE(sandbox.MakeReadOnly());
  RegistryKey opened = 0;
  // Asking for read and write together fails as a whole; the backend must not quietly grant the
  // read part. A program that only needs to read has to ask for kKeyRead alone, as the next call
  // does.
  EXPECT_EQ(kErrorAccessDenied,
            registry.OpenKey(sandbox.root(), kKeyRead | kKeyWrite, &opened));
  ASSERT_EQ(kErrorSuccess, registry.OpenKey(sandbox.root(), kKeyRead, &opened));
  uint8_t data[4] = {};
  uint32_t size = sizeof data;
  EXPECT_EQ(kErrorSuccess, registry.QueryValue(opened, "Kept", nullptr, data, &size));
  EXPECT_EQ(1, data[0]);
  registry.CloseKey(opened);
}

}  // namespace
}  // namespace platform
