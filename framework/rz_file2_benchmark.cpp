// Reading and writing a 64 MiB file in 16-byte pieces through cRZFile2,
// with a 64 KiB buffer and without one, against a single call for the
// whole file.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "framework/rz_file2.h"

namespace {

constexpr uint32_t kFileSize = 64u << 20;
// Divides both the file and the buffer evenly: the file is 4194304 pieces, and a full buffer
// serves 4096 of them.
constexpr uint32_t kPiece = 16;
constexpr uint32_t kBuffer = 64u << 10;
const char kFileName[] = "framework-benchmark.bin";

void MakeFile() {
  cRZFile2 file(kFileName);
  std::vector<char> bytes(kFileSize, 'x');
  // No buffer sizes are set, so the bytes go to the system directly; the destructor closes the
  // file.
  if (!file.Open(cIGZFile::accessWrite, cIGZFile::createAlways, 0) ||
      !file.WriteExactly(bytes.data(), kFileSize)) {
    std::abort();
  }
}

bool ReadWhole(cIGZFile& file) {
  // Static, so that the 64 MiB are allocated once and not in each timed pass.
  static std::vector<char> bytes(kFileSize);
  return file.ReadExactly(bytes.data(), kFileSize);
}

bool ReadPieces(cIGZFile& file) {
  char piece[kPiece];
  uint64_t total = 0;
  for (;;) {
    uint32_t count = kPiece;
    if (!file.Read(piece, count)) return false;
    // The end of the file shows as a successful read of 0 bytes; the total then tells a short file
    // from a whole one.
    if (count == 0) break;
    benchmark::DoNotOptimize(piece);
    total += count;
  }
  return total == kFileSize;
}

bool WriteWhole(cIGZFile& file) {
  static const std::vector<char> bytes(kFileSize, 'y');
  return file.WriteExactly(bytes.data(), kFileSize);
}

bool WritePieces(cIGZFile& file) {
  // 15 characters and the NUL make the 16 bytes of a piece.
  const char piece[kPiece] = "0123456789abcde";
  for (uint32_t done = 0; done < kFileSize; done += kPiece) {
    if (!file.WriteExactly(piece, kPiece)) return false;
  }
  return true;
}

// Runs |transfer| over the whole file; the state's argument is the read
// or write buffer's size.
template <bool (*transfer)(cIGZFile&), bool writing>
void Transfer(benchmark::State& state) {
  // Done before the loop, so its cost is not timed.
  MakeFile();
  const uint32_t buffer = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    cRZFile2 file(kFileName);
    if (!file.Open(writing ? cIGZFile::accessWrite : cIGZFile::accessRead,
                   writing ? cIGZFile::createAlways : cIGZFile::openExisting,
                   0)) {
      state.SkipWithError("cannot open the file");
      break;
    }
    file.SetBufferSizes(writing ? 0 : buffer, writing ? buffer : 0);
    // Close belongs to the timed work: the last piece fills the write buffer exactly, and those 64
    // KiB stay pending until Close writes them.
    if (!transfer(file) || !file.Close()) {
      state.SkipWithError("transfer failed");
      break;
    }
  }
  state.SetBytesProcessed(int64_t{kFileSize} * state.iterations());
  cRZFile2(kFileName).Remove();
}

}  // namespace

BENCHMARK(Transfer<ReadWhole, false>)->Name("ReadWhole")->Arg(0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Transfer<ReadPieces, false>)->Name("ReadPieces")->Arg(kBuffer)
    ->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(Transfer<WriteWhole, true>)->Name("WriteWhole")->Arg(0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Transfer<WritePieces, true>)->Name("WritePieces")->Arg(kBuffer)
    ->Arg(0)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
