// Measures, on files of 64 MiB and 200 MiB with about 1% scattered edits:
// applying one plain delta (made by xdelta3) with our decoder and with
// `xdelta3 -d`, copying the new file with `cp` (with and without `sync`),
// and making a delta with our encoder and with `xdelta3 -e`. Each step runs
// as a child process, so that its time and peak memory are its own.
//
//   deltaeng_apply_benchmark [FOLDER]     FOLDER: scratch space (default .)
//   deltaeng_apply_benchmark apply OLD DELTA OUT
//   deltaeng_apply_benchmark encode OLD NEW DELTA
//
// A measuring tool for Linux only: it starts and times programs itself.
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "deltaeng/apply/seam_files.h"
#include "deltaeng/bytes/block_cache.h"
#include "deltaeng/encode/vcdiff_encoder.h"
#include "deltaeng/methods/vcdiff/vcdiff_decoder.h"
#include "deltaeng/testing/test_data.h"

namespace {

struct Measure {
  double seconds = 0;
  double mib = 0;  // peak resident memory
  bool ok = false;
};

Measure Run(const std::vector<std::string>& command) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    std::vector<char*> argv;
    for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  wait4(child, &status, 0, &usage);
  Measure m;
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  m.mib = usage.ru_maxrss / 1024.0;
  m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return m;
}

Measure Best(const std::vector<std::string>& command, int times = 3) {
  Measure best;
  for (int i = 0; i < times; ++i) {
    Measure m = Run(command);
    if (!m.ok) return m;
    if (i == 0 || m.seconds < best.seconds) best = m;
  }
  return best;
}

void Put(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::vector<uint8_t> Get(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool SameFile(const std::string& a, const std::string& b) { return Get(a) == Get(b); }

std::string Seam(const std::string& linux_path) {
  std::string out = "Z:";
  for (char c : linux_path) out += c == '/' ? '\\' : c;
  return out;
}

// The child that applies a delta through the seam, as the engine does.
int Apply(const std::string& old_path, const std::string& delta_path,
          const std::string& out_path) {
  uint32_t error = 0;
  auto old_file = deltaeng::SeamFileReader::Open(Seam(old_path), &error);
  auto delta = deltaeng::SeamFileReader::Open(Seam(delta_path), &error);
  std::remove(out_path.c_str());
  auto out = deltaeng::SeamFileWriter::Create(Seam(out_path), &error);
  if (!old_file || !delta || !out) return 1;
  deltaeng::CachedReader old_bytes(*old_file);
  const deltaeng::Status status = deltaeng::DecodeVcdiff(*delta, old_bytes, *out);
  if (!out->Close() || !status.ok()) {
    std::fprintf(stderr, "%s\n", status.message.c_str());
    return 1;
  }
  return 0;
}

int Encode(const std::string& old_path, const std::string& new_path,
           const std::string& delta_path) {
  const std::vector<uint8_t> old_bytes = Get(old_path), new_bytes = Get(new_path);
  deltaeng::MemoryWriter delta;
  deltaeng::EncodeVcdiff(old_bytes.data(), old_bytes.size(), new_bytes.data(),
                         new_bytes.size(), delta);
  Put(delta_path, delta.bytes);
  return 0;
}

void Row(const char* what, const Measure& m) {
  std::printf("| %-34s | %7.3f s | %6.1f MiB |%s\n", what, m.seconds, m.mib,
              m.ok ? "" : " FAILED");
}

double FileMiB(const std::string& path) { return Get(path).size() / 1048576.0; }

}  // namespace

int main(int argc, char** argv) {
  const std::string self = argv[0];
  if (argc == 5 && std::string(argv[1]) == "apply") return Apply(argv[2], argv[3], argv[4]);
  if (argc == 5 && std::string(argv[1]) == "encode") return Encode(argv[2], argv[3], argv[4]);
  const std::string folder = argc > 1 ? argv[1] : ".";
  for (size_t mib : {64, 200}) {
    const std::string base = folder + "/bench" + std::to_string(mib);
    const std::string old_path = base + ".old", new_path = base + ".new";
    const std::string delta = base + ".xdelta3.vcdiff", ours = base + ".ours.vcdiff";
    const std::string out = base + ".out";
    {
      const std::vector<uint8_t> old_bytes = deltaeng::RandomBytes(mib << 20, mib);
      Put(old_path, old_bytes);
      Put(new_path, deltaeng::Edited(old_bytes, 0.01, mib + 1));
    }
    std::printf("\n%zu MiB, about 1%% of the bytes edited\n\n", mib);
    std::printf("| %-34s | %9s | %10s |\n|---|---|---|\n", "step", "time", "memory");
    const Measure xe = Best({"xdelta3", "-e", "-f", "-S", "none", "-A", "-n", "-s", old_path,
                             new_path, delta}, 1);
    Row("xdelta3 -e -S none -A -n", xe);
    const Measure oe = Best({self, "encode", old_path, new_path, ours}, 1);
    Row("our encoder", oe);
    std::printf("| %-34s | %9.2f MiB (xdelta3) | %9.2f MiB (ours) |\n", "delta size",
                FileMiB(delta), FileMiB(ours));
    Row("our decoder, xdelta3's delta", Best({self, "apply", old_path, delta, out}));
    if (!SameFile(out, new_path)) std::printf("  our decoder's output differs!\n");
    Row("xdelta3 -d, xdelta3's delta",
        Best({"xdelta3", "-d", "-f", "-s", old_path, delta, out}));
    Row("our decoder, our delta", Best({self, "apply", old_path, ours, out}));
    if (!SameFile(out, new_path)) std::printf("  our decoder's output differs!\n");
    Row("xdelta3 -d, our delta", Best({"xdelta3", "-d", "-f", "-s", old_path, ours, out}));
    if (!SameFile(out, new_path)) std::printf("  xdelta3's output of our delta differs!\n");
    Row("our decoder + sync", Best({"sh", "-c", "\"$0\" apply \"$1\" \"$2\" \"$3\" && sync \"$3\"",
                                    self, old_path, delta, out}));
    Row("cp of the new file", Best({"cp", new_path, out}));
    Row("cp + sync of the new file",
        Best({"sh", "-c", "cp \"$0\" \"$1\" && sync \"$1\"", new_path, out}));
    for (const std::string& f : {old_path, new_path, delta, ours, out}) std::remove(f.c_str());
  }
  return 0;
}
