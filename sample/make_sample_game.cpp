// Writes the files of the sample game, Brightvale, as versions 1.0 and 1.1
// install them and as version 1.2 has them, the same bytes on every
// machine:
//
//   make_sample_game OUTPUT
//
// OUTPUT (replaced whole) then holds:
//   installed/      the install folder of version 1.1
//   installed-1.0/  the install folder of version 1.0
//   program-1.0/    the program files of 1.0 and of 1.1 that 1.2 changes,
//   program-1.1/
//   program-1.2/    and the same files in 1.2 (the program patch)
//   data-1.0/       the data files of 1.0 and of 1.1 that 1.2 changes or
//   data-1.1/       drops,
//   data-1.2/       and the data files of 1.2 that differ (the data patch)
//   files/          new files that the update copies as they are
//
// 1.0 differs from 1.1 in the main program and the object package only:
// its sound library and intro are those of 1.1, so that one patch from
// both versions holds one entry for each of those files.
//
// Program files look like machine code and data files like packed game
// objects, so that the patches hold the deltas of a real update rather than
// of random noise.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "deltaeng/testing/test_data.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using deltaeng::TestRandom;

constexpr size_t kKiB = 1024;

void Append(Bytes* bytes, const std::string& text) {
  bytes->insert(bytes->end(), text.begin(), text.end());
}

void AppendNumber(Bytes* bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Instruction-like runs: a few dozen opcode patterns with random operands,
// repeating as compiled code does.
void AppendCode(Bytes* bytes, size_t size, TestRandom* random) {
  static const std::vector<Bytes> kOpcodes = {
      {0x55}, {0x8B, 0xEC}, {0x83, 0xEC}, {0x89, 0x45}, {0x8B, 0x45},
      {0xE8}, {0xC3}, {0x6A}, {0x68}, {0x50}, {0x51}, {0x5D}, {0x33, 0xC0},
      {0x85, 0xC0}, {0x74}, {0x75}, {0xEB}, {0x8D, 0x4D}, {0xFF, 0x15},
      {0xC7, 0x45}, {0x3B, 0xC1}, {0x0F, 0x84}, {0x90}, {0xCC}};
  const size_t end = bytes->size() + size;
  while (bytes->size() < end) {
    const Bytes& opcode = kOpcodes[random->Below(kOpcodes.size())];
    bytes->insert(bytes->end(), opcode.begin(), opcode.end());
    const uint64_t operand = random->Next();
    for (uint64_t i = 0, n = random->Below(5); i < n; ++i)
      bytes->push_back(static_cast<uint8_t>(operand >> (8 * i)));
  }
  bytes->resize(end);
}

// A program file: a header that names the program and its version, then
// code. The code of |version| 1.0 and of 1.2 is that of 1.1 with scattered
// edits.
Bytes Program(const std::string& name, const std::string& version, size_t size,
              uint64_t seed) {
  Bytes header;
  Append(&header, "MZ");
  header.resize(64, 0);
  Append(&header, "Brightvale sample program " + name + ", version " + version + "\r\n");
  header.resize(512, 0);

  TestRandom random(seed);
  Bytes code;
  AppendCode(&code, size - header.size(), &random);
  if (version != "1.1") code = deltaeng::Edited(code, 0.01, seed + (version == "1.0" ? 2 : 1));
  header.insert(header.end(), code.begin(), code.end());
  return header;
}

// A package of game objects: a header, then records of a name, a size and
// a body of packed fields. Version 1.2 has a few records changed and some
// added at the end; version 1.0 lacks the last records of 1.1 and has a
// few others of its own.
Bytes Package(const std::string& kind, const std::string& version, size_t size,
              uint64_t seed) {
  TestRandom random(seed);
  std::vector<Bytes> records;
  size_t total = 0;
  for (uint32_t id = 1; total < size; ++id) {
    Bytes record;
    char name[48];
    std::snprintf(name, sizeof name, "%s_%05u", kind.c_str(), id);
    Append(&record, name);
    record.resize(32, 0);
    const size_t body = 256 + random.Below(3 * kKiB);
    AppendNumber(&record, static_cast<uint32_t>(body));
    for (size_t at = 0; at < body; at += 4) {
      // Mostly small numbers and repeated fields, now and then a long one.
      const uint64_t value = random.Next();
      AppendNumber(&record, static_cast<uint32_t>(value % 8 == 0 ? value >> 32 : value % 200));
    }
    total += record.size();
    records.push_back(std::move(record));
  }
  if (version == "1.0") {
    TestRandom changes(seed + 2);
    records.resize(records.size() - 20);
    for (Bytes& record : records) {
      if (changes.Below(30) == 0) record[36 + changes.Below(record.size() - 36)] ^= 0x5A;
    }
  } else if (version != "1.1") {
    TestRandom changes(seed + 1);
    for (Bytes& record : records) {
      if (changes.Below(20) == 0) {
        for (size_t i = 0; i < 8; ++i)
          record[36 + changes.Below(record.size() - 36)] = static_cast<uint8_t>(changes.Next());
      }
    }
    for (int i = 0; i < 12; ++i) records.push_back(records[changes.Below(records.size())]);
  }

  Bytes bytes;
  Append(&bytes, "BVPK");
  Append(&bytes, kind + " " + version);
  bytes.resize(64, 0);
  AppendNumber(&bytes, static_cast<uint32_t>(records.size()));
  for (const Bytes& record : records) bytes.insert(bytes.end(), record.begin(), record.end());
  return bytes;
}

// A file of small pseudo-random records (caches, maps).
Bytes Blob(size_t size, uint64_t seed) {
  TestRandom random(seed);
  Bytes bytes;
  while (bytes.size() < size) AppendNumber(&bytes, static_cast<uint32_t>(random.Below(4096)));
  bytes.resize(size);
  return bytes;
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

bool Write(const fs::path& path, const Bytes& bytes) {
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  file.close();
  if (!file) {
    std::fprintf(stderr, "make_sample_game: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

bool WriteReadOnly(const fs::path& path, const Bytes& bytes) {
  if (!Write(path, bytes)) return false;
  std::error_code error;
  fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove, error);
  return !error;
}

std::string Scrapbook(const std::string& language, int neighbourhood) {
  return "<html>\r\n<head><title>Scrapbook</title></head>\r\n<body>\r\n"
         "<h1>Vale Lane " + std::to_string(neighbourhood) + "</h1>\r\n"
         "<p>Brightvale 1.1 scrapbook (" + language + ").</p>\r\n</body>\r\n</html>\r\n";
}

// The files of |from| that |to| lacks, copied with their permissions: the
// files that 1.0 and 1.1 install alike.
bool CopyTheRest(const fs::path& from, const fs::path& to) {
  std::error_code error;
  for (const auto& entry : fs::recursive_directory_iterator(from, error)) {
    const fs::path target = to / fs::relative(entry.path(), from);
    if (entry.is_directory()) {
      fs::create_directories(target, error);
    } else if (!fs::exists(target)) {
      fs::copy_file(entry.path(), target, error);
    }
    if (error) {
      std::fprintf(stderr, "make_sample_game: cannot copy %s: %s\n", entry.path().c_str(),
                   error.message().c_str());
      return false;
    }
  }
  return !error;
}

bool WriteGame(const fs::path& out) {
  const fs::path game = out / "installed", game_1_0 = out / "installed-1.0";
  bool ok = true;
  // Files that the program patch changes.
  const struct {
    const char* name;
    size_t size;
    uint64_t seed;
    bool other_in_1_0;  // 1.0 has another version of it than 1.1
  } programs[] = {{"Brightvale.exe", 2560 * kKiB, 11, true}, {"Sound.dll", 640 * kKiB, 12, false}};
  for (const auto& program : programs) {
    const Bytes old = Program(program.name, "1.1", program.size, program.seed);
    const Bytes older =
        program.other_in_1_0 ? Program(program.name, "1.0", program.size, program.seed) : old;
    ok = ok && Write(game / program.name, old) && Write(out / "program-1.1" / program.name, old) &&
         Write(game_1_0 / program.name, older) &&
         Write(out / "program-1.0" / program.name, older) &&
         Write(out / "program-1.2" / program.name,
               Program(program.name, "1.2", program.size, program.seed));
  }

  // Files that the data patch changes, drops and adds.
  const Bytes objects = Package("object", "1.1", 3 * kKiB * kKiB, 21);
  const Bytes intro = Blob(768 * kKiB, 22);
  const Bytes older_objects = Package("object", "1.0", 3 * kKiB * kKiB, 21);
  ok = ok && Write(game_1_0 / "Data" / "objects.pkg", older_objects) &&
       Write(out / "data-1.0" / "Data" / "objects.pkg", older_objects) &&
       Write(game_1_0 / "Data" / "intro.pkg", intro) &&
       Write(out / "data-1.0" / "Data" / "intro.pkg", intro);
  ok = ok && Write(game / "Data" / "objects.pkg", objects) &&
       Write(out / "data-1.1" / "Data" / "objects.pkg", objects) &&
       Write(out / "data-1.2" / "Data" / "objects.pkg", Package("object", "1.2", 3 * kKiB * kKiB, 21)) &&
       Write(game / "Data" / "intro.pkg", intro) &&
       Write(out / "data-1.1" / "Data" / "intro.pkg", intro) &&
       Write(out / "data-1.2" / "Data" / "Vale Lane.map", Blob(320 * kKiB, 23));

  // A read-only file, as installers leave some, which the update copies over.
  ok = ok && WriteReadOnly(game / "Data" / "ui.pkg", Package("widget", "1.1", kKiB * kKiB, 31)) &&
       Write(out / "files" / "Data" / "ui.pkg", Package("widget", "1.2", kKiB * kKiB, 31)) &&
       Write(out / "files" / "Expansion" / "lots.pkg", Package("lot", "1.2", 400 * kKiB, 32)) &&
       Write(out / "files" / "Expansion" / "people.pkg", Package("person", "1.2", 300 * kKiB, 33));

  // Caches that the update clears, and the old read-me that it removes.
  ok = ok && Write(game / "Cache" / "settings.cfg", Text("resolution=1024x768\r\nsound=on\r\n")) &&
       Write(game / "Cache" / "shaders1.tmp", Blob(64 * kKiB, 41)) &&
       Write(game / "Cache" / "shaders2.tmp", Blob(48 * kKiB, 42)) &&
       Write(game / "ReadMe_1.1.txt",
             Text("Brightvale 1.1\r\n\r\nThank you for playing Brightvale.\r\n"));

  // Web templates, one folder per language that the game ships.
  const fs::path templates = game / "UserData" / "Web Templates";
  for (const char* language : {"English", "English UK", "French", "German", "Traditional Chinese"}) {
    for (int neighbourhood = 0; neighbourhood < 2; ++neighbourhood) {
      ok = ok && Write(templates / language / (std::to_string(neighbourhood) + "_Vale_Lane") /
                           "scrapbookX.html",
                       Text(Scrapbook(language, neighbourhood)));
    }
  }
  ok = ok && Write(templates / "Localization_Templates" / "EnglishHTML.txt",
                   Text("<html><body>%TEXT%</body></html>\r\n"));
  return ok && CopyTheRest(game, game_1_0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '-') {
    std::fprintf(argc == 2 && std::string(argv[1]) == "--help" ? stdout : stderr,
                 "Usage: make_sample_game OUTPUT\n"
                 "Writes the sample game's files, installed as version 1.0 and 1.1\n"
                 "and as version 1.2 has them, into the folder OUTPUT (replaced whole).\n");
    return argc == 2 && std::string(argv[1]) == "--help" ? 0 : 2;
  }
  const fs::path out = argv[1];
  std::error_code error;
  fs::remove_all(out, error);
  if (error) {
    std::fprintf(stderr, "make_sample_game: cannot remove %s: %s\n", out.c_str(),
                 error.message().c_str());
    return 1;
  }
  return WriteGame(out) ? 0 : 1;
}
