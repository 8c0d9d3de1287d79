// Loading a message table of 2,000 messages in 20 languages. The entry
// count of a STR# resource is a signed 16-bit number, so one resource holds
// at most 32,767 entries: the file carries 16 languages of 2,000 messages
// (32,000 entries), and the load fills the other 4 columns with copies.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "strings/iff/testing/iff_image.h"
#include "strings/iff/testing/scratch_folder.h"
#include "strings/iff/testing/str_data.h"
#include "strings/messages/message_file.h"
#include "strings/messages/message_text.h"

namespace strings {
namespace {

constexpr int kMessages = 2000;
constexpr int kLanguagesInFile = 16;
constexpr int kLanguages = 20;

void WriteMessageFile() {
  std::vector<iff_testing::LanguageEntry> entries;
  for (int language = 1; language <= kLanguagesInFile; ++language) {
    for (int message = 1; message <= kMessages; ++message) {
      entries.push_back({static_cast<uint8_t>(language),
                         "Message " + std::to_string(message) +
                             " in language " + std::to_string(language) +
                             ", long enough to be a sentence.",
                         "comment " + std::to_string(message)});
    }
  }
  iff_testing::IffImage image;
  image.Add("STR#", 0, iff_testing::StrLanguages(entries), 0x0010, "Messages");
  image.AddMap();
  image.WriteFile(kMessageFileName);
}

void BM_LoadMessageTable(benchmark::State& state) {
  for (auto _ : state) {
    if (!LoadMessageTable() || messageTable.Count(kLanguages - 1) != kMessages) {
      state.SkipWithError("the table did not load whole");
      break;
    }
  }
}
BENCHMARK(BM_LoadMessageTable)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace strings

int main(int argc, char** argv) {
  iff_testing::ScratchFolder folder;
  strings::WriteMessageFile();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
