// patchcon with the engine, its console closed while it builds a new file:
// it ends with -3 once every file of the game is as it was, on Windows too,
// where the system ends a program as soon as the control handler of a
// close event returns.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "deltaeng/format/xxh64.h"
#include "deltaeng/testing/test_data.h"
#include "platform/conformance/sandbox.h"
#include "platform/console_child.h"
#include "platform/file_system.h"
#include "platform/last_error.h"

namespace deltaeng {
namespace {

using Tree = std::map<std::string, std::string>;

Tree Files(const platform::Sandbox& box, const std::string& folder) {
  Tree tree;
  platform::FindData found;
  platform::FileSystem& files = platform::Files();
  const platform::Handle search = files.FindFirstFile(box.Path(folder) + "\\*", &found);
  if (search == platform::kInvalidHandle) return tree;
  do {
    if (found.name != "." && found.name != "..")
      tree[found.name] = box.ReadText(folder + "\\" + found.name);
  } while (files.FindNextFile(search, &found));
  files.FindClose(search);
  return tree;
}

TEST(PatchconClose, AConsoleClosedWhileItPatchesEndsItWithMinusThreeAndTheGameAsItWas) {
  platform::Sandbox box;
  box.MakeFolder("game");
  const Tree before = {{"readme.txt", "old readme"}, {"keep.dat", "kept"}};
  for (const auto& [name, text] : before) box.WriteText("game\\" + name, text);
  const std::vector<uint8_t> big = RandomBytes(1u << 20, 7);
  PatchTable table;
  table.product = "Game";
  PatchEntry add;
  add.operation = Operation::kAdd;
  add.path = "big.dat";
  add.new_size = big.size();
  add.new_hash = Xxh64::Of(big.data(), big.size());
  PatchEntry remove;
  remove.operation = Operation::kDelete;
  remove.path = "readme.txt";
  remove.old_size = before.at("readme.txt").size();
  remove.old_hash = Xxh64::Of(before.at("readme.txt").data(), remove.old_size);
  table.entries = {add, remove};
  const std::vector<uint8_t> patch = AssemblePatch(table, {big});
  const size_t head = static_cast<size_t>(DataAreaStart(table));

  // The patch comes through a pipe: given its table only, patchcon waits
  // for the data of the new file, which it has begun to build.
  platform::ConsoleChild child;
  platform::ConsoleChild::Options options;
  options.arguments = {"-", box.Path("game")};
  ASSERT_TRUE(child.Start(PATCHCON_PROGRAM, options)) << child.error();
  ASSERT_TRUE(child.WriteInput(std::string(patch.begin(), patch.begin() + head)));
  const std::string building = box.Path("game\\big.dat.~new");
  for (int i = 0; i < 3000 && platform::Files().GetFileAttributes(building) ==
                                  platform::kInvalidFileAttributes;
       ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_NE(platform::Files().GetFileAttributes(building), platform::kInvalidFileAttributes);
  if (!child.SendControlEvent(platform::kCtrlCloseEvent))
    GTEST_SKIP() << "this system cannot send a close event to a child";
  // The handler runs on a thread of its own; then the console's input is
  // gone, and patchcon reads the end of it.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  child.CloseInput();
  uint32_t exit_code = 0;
  ASSERT_TRUE(child.Wait(60, &exit_code));
  EXPECT_EQ(exit_code, platform::ConsoleChild::SeenExitCode(-3));
  EXPECT_TRUE(Files(box, "game") == before);
}

}  // namespace
}  // namespace deltaeng
