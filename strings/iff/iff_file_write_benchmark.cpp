// Writing a resource file of 10,000 resources of 1 KiB: adding them to a new
// file and closing it, removing every second one and closing it again (the
// close compacts the file), and opening the result. Compaction's speed is
// set beside that of cp copying a file of the same size.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "strings/iff/iff_file.h"
#include "strings/iff/iff_format.h"

namespace strings {
namespace {

// Each index doubles as a resource id, so the count must stay within int16_t: the highest id here
// is 9999.
constexpr int kResources = 10000;
constexpr int kDataSize = 1024;
const uint32_t kType = MakeTypeCode("DATA");

// Any earlier file is removed first, because CreateResourceFile answers kIffCreateExists for a
// name already present. AddResource only enters the blocks in the index, so the resources reach
// the disk when the file is closed.
bool MakeFullFile(const char* name) {
  std::filesystem::remove(name);
  IffFile file;
  const FileName file_name(name);
  if (file.CreateResourceFile(file_name) != kIffOk ||
      file.OpenResourceFile(file_name, true) != kIffOk) {
    return false;
  }
  for (int i = 0; i < kResources; ++i) {
    MemBlock* data = NewBlock(kDataSize);
    BlockData(data)[0] = static_cast<char>(i);
    if (file.AddResource(data, kType, static_cast<int16_t>(i), ResourceName(),
                         true) != kIffOk) {
      return false;
    }
  }
  return file.CloseResourceFile() == kIffOk;
}

// Removes every second resource of |name|, leaving the file open.
bool RemoveEverySecond(IffFile* file, const char* name) {
  if (file->OpenResourceFile(FileName(name), true) != kIffOk) return false;
  for (int i = 0; i < kResources; i += 2) {
    // The resource is fetched first because RemoveResource finds its entry by the data block, not
    // by type and id.
    MemBlock* data = file->GetResource(kType, static_cast<int16_t>(i), nullptr);
    if (data == nullptr || file->RemoveResource(data) != kIffOk) return false;
  }
  return true;
}

void BM_AddResourcesAndClose(benchmark::State& state) {
  for (auto _ : state) {
    if (!MakeFullFile("full.iff")) {
      // SkipWithError does not end the loop by itself, hence the break.
      state.SkipWithError("the file was not written");
      break;
    }
  }
  state.counters["file bytes"] =
      static_cast<double>(std::filesystem::file_size("full.iff"));
}
// Wall time is reported, since waiting for the disk does not show up in CPU time.
BENCHMARK(BM_AddResourcesAndClose)->Unit(benchmark::kMillisecond)->UseRealTime();

// The close compacts the file, so every round needs a fresh copy of the full one; making that copy
// is not timed. Each removal frees 1024 + 76 = 1100 bytes, 5,500,000 in all, far above the 10240
// from which a close compacts.
void BM_RemoveEverySecondAndClose(benchmark::State& state) {
  if (!MakeFullFile("full.iff")) {
    state.SkipWithError("the file was not written");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::copy_file("full.iff", "half.iff",
                               std::filesystem::copy_options::overwrite_existing);
    state.ResumeTiming();
    IffFile file;
    if (!RemoveEverySecond(&file, "half.iff") ||
        file.CloseResourceFile() != kIffOk) {
      state.SkipWithError("the file was not changed");
      break;
    }
  }
  state.counters["file bytes"] =
      static_cast<double>(std::filesystem::file_size("half.iff"));
}
BENCHMARK(BM_RemoveEverySecondAndClose)->Unit(benchmark::kMillisecond)->UseRealTime();

// The close alone, which compacts; bytes are those of the file before.
void BM_CompactingClose(benchmark::State& state) {
  if (!MakeFullFile("full.iff")) {
    state.SkipWithError("the file was not written");
    return;
  }
  // Taken before the removals, so the rate counts the bytes of the whole file and not just the
  // half that stays.
  const auto size = std::filesystem::file_size("full.iff");
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::copy_file("full.iff", "half.iff",
                               std::filesystem::copy_options::overwrite_existing);
    // Opening and removing happen while the clock is stopped; it runs again just before the close.
    IffFile file;
    if (!RemoveEverySecond(&file, "half.iff")) {
      state.SkipWithError("the file was not changed");
      break;
    }
    state.ResumeTiming();
    if (file.CloseResourceFile() != kIffOk) {
      state.SkipWithError("the file was not closed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_CompactingClose)->Unit(benchmark::kMillisecond)->UseRealTime();

// cp of a file of the size that compaction goes through.
void BM_CpOfTheSameSize(benchmark::State& state) {
  if (!MakeFullFile("full.iff")) {
    state.SkipWithError("the file was not written");
    return;
  }
  const auto size = std::filesystem::file_size("full.iff");
  for (auto _ : state) {
    state.PauseTiming();
    // Without this, later rounds would overwrite an existing file instead of creating one.
    std::filesystem::remove("copy.iff");
    state.ResumeTiming();
    // The time includes starting a shell and the cp process, not the copying alone.
    if (std::system("cp full.iff copy.iff") != 0) {
      state.SkipWithError("cp failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_CpOfTheSameSize)->Unit(benchmark::kMillisecond)->UseRealTime();

// The file is prepared once, outside the loop, as opening it read-only leaves it unchanged.
void BM_OpenTheResult(benchmark::State& state) {
  IffFile file;
  if (!MakeFullFile("full.iff") || !RemoveEverySecond(&file, "full.iff") ||
      file.CloseResourceFile() != kIffOk) {
    state.SkipWithError("the file was not written");
    return;
  }
  for (auto _ : state) {
    IffFile reader;
    if (reader.OpenResourceFile(FileName("full.iff"), false) != kIffOk ||
        reader.CountResources(kType) != kResources / 2) {
      state.SkipWithError("the file did not open whole");
      break;
    }
    reader.CloseResourceFile();
  }
}
BENCHMARK(BM_OpenTheResult)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace strings
