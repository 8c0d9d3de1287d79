// patchbuild: makes a patch file from an old and a new version of a
// product's files. See --help.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "deltaeng/format/patch_format.h"
#include "platform/console.h"
#include "tools/patchbuild/builder.h"

namespace {

const char kUsage[] =
    "Usage: patchbuild [OPTIONS] OLD... NEW PATCH\n"
    "Writes the patch file PATCH, which brings OLD to NEW: all folders (every\n"
    "file below them) or all single files. With several OLD versions, the patch\n"
    "brings any of them to NEW, and any mix of their files: it holds an entry for\n"
    "each distinct old version of each file, one for versions that are alike.\n"
    "\n"
    "  --product NAME         the product's name, shown when the patch is applied\n"
    "                         (required)\n"
    "  --registry-key KEY     key below HKEY_LOCAL_MACHINE whose value holds the\n"
    "                         install folder (a leading HKEY_LOCAL_MACHINE\\ or\n"
    "                         HKLM\\ is dropped)\n"
    "  --registry-value NAME  that value (default: the key's default value)\n"
    "  --name PATH            for files: the file's path in the install folder\n"
    "                         (default: the name of NEW)\n"
    "  --threads N            work on at most N threads at once (default: one per\n"
    "                         processor core); the patch is the same for any N\n"
    "  --memory SIZE          the memory to work in, e.g. 512M or 4G (default: 2G;\n"
    "                         1G for a 32-bit patchbuild): a file whose delta needs\n"
    "                         more in memory is matched in bounded memory\n"
    "  --quiet                no progress line\n"
    "  --version              the version of patchbuild and of its patch files\n"
    "  --help                 this text\n"
    "Options with a value may also be written --option=VALUE.\n"
    "\n"
    "PATCH may be none of OLD and NEW, nor lie inside any of them.\n"
    "Exit code: 0 written, 1 failed, 2 wrong arguments.\n";

// Returns the exit code for wrong arguments, so that main can end with "return Usage(...)".
int Usage(const std::string& error) {
  std::fprintf(stderr, "patchbuild: %s\n\n%s", error.c_str(), kUsage);
  return 2;
}

// Each unit starts at ten of itself, which keeps at least two digits: 10239 stays "10239 bytes"
// and 10240 becomes "10.0 KiB".
std::string Size(uint64_t bytes) {
  char text[32];
  if (bytes < 10 * 1024)
    std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
  else if (bytes < 10 * 1024 * 1024)
    std::snprintf(text, sizeof text, "%.1f KiB", bytes / 1024.0);
  else
    std::snprintf(text, sizeof text, "%.1f MiB", bytes / 1048576.0);
  return text;
}

// A number of bytes with a suffix K, M or G (KiB, MiB, GiB), from 256 MiB
// on, and at most 2 GiB where the address space has 32 bits.
bool MemorySize(const std::string& text, uint64_t* bytes) {
  char* end = nullptr;
  const unsigned long long n = std::strtoull(text.c_str(), &end, 10);
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  const std::string suffix = end;
  const int shift = suffix == "K" || suffix == "k" ? 10
                    : suffix == "M" || suffix == "m" ? 20
                    : suffix == "G" || suffix == "g" ? 30
                    : suffix.empty() ? 0 : -1;
  if (shift < 0 || n > (uint64_t(1) << 44) >> shift) return false;
  *bytes = uint64_t(n) << shift;
  const uint64_t most = sizeof(void*) >= 8 ? uint64_t(1) << 44 : uint64_t(2) << 30;
  return *bytes >= (uint64_t(256) << 20) && *bytes <= most;
}

}  // namespace

int main(int argc, char** argv) {
  patchbuild::BuildOptions options;
  bool quiet = false;
  std::string threads, memory;
  bool threads_given = false, memory_given = false;
  std::vector<std::string> names;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    // --name=value is --name value.
    const size_t equals = argument.find('=');
    const bool joined = argument.compare(0, 2, "--") == 0 && equals != std::string::npos;
    const std::string joined_value = joined ? argument.substr(equals + 1) : "";
    if (joined) argument.resize(equals);
    std::string* value = nullptr;
    if (argument == "--help" || argument == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (argument == "--version") {
      std::printf("patchbuild 1.0, writing patch files of format version %u\n",
                  static_cast<unsigned>(deltaeng::kPatchVersion));
      return 0;
    } else if (argument == "--quiet") {
      quiet = true;
    } else if (argument == "--product") {
      value = &options.product;
    } else if (argument == "--registry-key") {
      value = &options.registry_key;
    } else if (argument == "--registry-value") {
      value = &options.registry_value;
    } else if (argument == "--name") {
      value = &options.file_name;
    } else if (argument == "--threads") {
      value = &threads;
      threads_given = true;
    } else if (argument == "--memory") {
      value = &memory;
      memory_given = true;
    } else if (argument.size() > 1 && argument[0] == '-') {
      return Usage("unknown option " + argument);
    } else {
      names.push_back(argument);
    }
    if (value == nullptr) {
      if (joined) return Usage(argument + " takes no value");
    } else if (joined) {
      *value = joined_value;
    } else {
      if (++i == argc) return Usage(argument + " needs a value");
      *value = argv[i];
    }
  }
  if (names.size() < 3) return Usage("give OLD, NEW and PATCH");
  if (threads_given) {
    char* end = nullptr;
    const unsigned long n = std::strtoul(threads.c_str(), &end, 10);
    if (threads.empty() || *end != '\0' || threads[0] < '1' || threads[0] > '9' || n > 256)
      return Usage("--threads takes a number from 1 to 256");
    options.threads = static_cast<unsigned>(n);
  }
  if (memory_given && !MemorySize(memory, &options.memory))
    return Usage("--memory takes a size from 256M on, such as 512M or 4G (at most 2G in a "
                 "32-bit patchbuild)");
  if (options.product.empty()) return Usage("--product is required");
  options.old_paths.assign(names.begin(), names.end() - 2);
  options.new_path = names[names.size() - 2];
  options.output = names.back();
  const std::string key = patchbuild::KeyBelowLocalMachine(options.registry_key);
  if (key != options.registry_key) {
    std::fprintf(stderr,
                 "patchbuild: the registry key is taken below HKEY_LOCAL_MACHINE: %s\n",
                 key.c_str());
    options.registry_key = key;
  }

  const bool show = !quiet && platform::Consoles().IsCharacterDevice(2);
  size_t shown = 0;
  auto progress = [&](const std::string& path, size_t index, size_t count,
                      double fraction) {
    if (!show) return;
    char line[512];
    int n = std::snprintf(line, sizeof line, "\r[%zu/%zu] %3d%% %s", index + 1, count,
                          static_cast<int>(fraction * 100), path.c_str());
    if (n < 0) return;
    const size_t length = std::strlen(line);
    std::fprintf(stderr, "%s%*s", line, static_cast<int>(shown > length ? shown - length : 0), "");
    std::fflush(stderr);
    shown = length;
  };
  patchbuild::BuildSummary summary;
  std::string error;
  bool ok = false;
  try {
    ok = patchbuild::BuildPatchFile(options, progress, &summary, &error);
  } catch (const std::bad_alloc&) {  // the patch written so far is gone by now
    error = "there is not enough memory to build the patch";
  }
  if (shown > 0) std::fprintf(stderr, "\r%*s\r", static_cast<int>(shown), "");
  if (!ok) {
    std::fprintf(stderr, "patchbuild: %s\n", error.c_str());
    return 1;
  }
  std::printf("Wrote %s: %zu changed, %zu added, %zu deleted, %zu unchanged; %s for %s "
              "of new files.\n",
              options.output.c_str(), summary.changed, summary.added, summary.deleted,
              summary.unchanged, Size(summary.patch_bytes).c_str(),
              Size(summary.new_bytes).c_str());
  return 0;
}
