#include "updater/web/web_templates.h"

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "strings/messages/language.h"

namespace updater {
namespace {

struct Placement {
  const char* source;  // relative to the package folder
  const char* target;  // relative to the folder the group is placed in
};

// Targets start without a backslash because the language folder passed in already ends with one.
constexpr Placement kNavigationSet[] = {
    {".\\res\\USENGLISH\\navigation.html", "navigation.html"},
    {".\\res\\USENGLISH\\publish.html", "publish.html"},
    {".\\res\\USENGLISH\\NeighborhoodGFX\\iagree.gif",
     "NeighborhoodGFX\\iagree.gif"},
    {".\\res\\USENGLISH\\NeighborhoodGFX\\idisagree.gif",
     "NeighborhoodGFX\\idisagree.gif"},
    {".\\res\\USENGLISH\\NeighborhoodGFX\\vert_line.gif",
     "NeighborhoodGFX\\vert_line.gif"},
    {".\\res\\USENGLISH\\NeighborhoodGFX\\connection_header.gif",
     "NeighborhoodGFX\\connection_header.gif"},
};

// Here each target brings its own leading backslash, since the numbered folder name ends without
// one. The 0_Vale_Lane sources fill all ten numbered folders.
constexpr Placement kScrapbookSet[] = {
    {".\\res\\USENGLISH\\0_Vale_Lane\\scrapbookX.html", "\\scrapbookX.html"},
    {".\\res\\USENGLISH\\0_Vale_Lane\\scrapnav_next_a.gif",
     "\\scrapnav_next_a.gif"},
    {".\\res\\USENGLISH\\0_Vale_Lane\\scrapnav_next_b.gif",
     "\\scrapnav_next_b.gif"},
    {".\\res\\USENGLISH\\0_Vale_Lane\\scrapnav_prev_a.gif",
     "\\scrapnav_prev_a.gif"},
    {".\\res\\USENGLISH\\0_Vale_Lane\\scrapnav_prev_b.gif",
     "\\scrapnav_prev_b.gif"},
};

// Placed from the game folder itself, whatever the current language.
constexpr Placement kThaiTemplate[] = {
    {".\\res\\localization_templates\\ThaiHTML.txt",
     "UserData\\Web Templates\\Localization_Templates\\ThaiHTML.txt"},
};

struct LanguageFolder {
  const char* folder;
  bool navigation;
};

// Each folder name ends in a backslash because file names are appended directly. A code not
// listed, such as 8, shares the English folder with code 1 but skips the navigation set.
LanguageFolder FolderOf(strings::LanguageCode language) {
  switch (language) {
    case 1:
      return {"English\\", true};
    case 2:
      return {"English UK\\", true};
    case 3:
      return {"French\\", true};
    case 4:
      return {"German\\", true};
    case 5:
      return {"Italian\\", true};
    case 6:
      return {"Spanish\\", true};
    case 7:
      return {"Dutch\\", true};
    case 9:
      return {"Swedish\\", true};
    case 14:
      return {"Portuguese\\", true};
    case 15:
      return {"Japanese\\", false};
    case 16:
      return {"Polish\\", false};
    case 17:
      return {"Simplified Chinese\\", false};
    case 18:
      return {"Traditional Chinese\\", false};
    case 19:
      return {"Thai\\", false};
    case 20:
      return {"Korean\\", false};
    default:
      return {"English\\", false};  // Danish, Norwegian, Finnish, ...
  }
}

constexpr char kUsEnglishSources[] = ".\\res\\USENGLISH\\";

// The package's own version of |source| for the current language, in the
// folder named for it ("res\FRENCH\..."), when the package has one; else
// |source|, from the US English tree.
std::string LocalizedSource(const std::string& source) {
  const char* language = strings::LanguageName(strings::currentLanguage);
  const size_t prefix = sizeof kUsEnglishSources - 1;
  if (language == nullptr || source.compare(0, prefix, kUsEnglishSources) != 0)
    return source;
  const std::string localized =
      ".\\res\\" + std::string(language) + "\\" + source.substr(prefix);
  const uint32_t attributes = platform::Files().GetFileAttributes(localized);
  return attributes != platform::kInvalidFileAttributes &&
                 (attributes & platform::kFileAttributeDirectory) == 0
             ? localized
             : source;
}

// Places each file of |group| below |folder| in three passes: clear the
// targets' attributes (a read-only file from an earlier run can then be
// replaced), copy over them, mark them read-only.
template <size_t N>
void PlaceGroup(const Placement (&group)[N], const std::string& folder) {
  platform::FileSystem& files = platform::Files();
  std::string targets[N];
  for (size_t i = 0; i < N; ++i) targets[i] = folder + group[i].target;
  for (const std::string& target : targets)
    files.SetFileAttributes(target, platform::kFileAttributeNormal);
  for (size_t i = 0; i < N; ++i)
    files.CopyFile(LocalizedSource(group[i].source), targets[i], false);
  for (const std::string& target : targets)
    files.SetFileAttributes(target, platform::kFileAttributeReadonly);
}

}  // namespace

bool LocalizeWebTemplates(std::string game_folder) {
  // The empty check must come first, as back() on an empty string is undefined. "C:\Game" becomes
  // "C:\Game\", and a path already ending in a backslash is unchanged.
  if (game_folder.empty() || game_folder.back() != '\\') game_folder += '\\';
  const LanguageFolder language = FolderOf(strings::currentLanguage);
  const std::string language_folder =
      game_folder + "UserData\\Web Templates\\" + language.folder;
  platform::Files().CreateDirectory(language_folder + "NeighborhoodGFX");
  if (language.navigation) PlaceGroup(kNavigationSet, language_folder);
  // Numbers 0 to 9 with five files each make 50 copies, for example
  // French\3_Vale_Lane\scrapbookX.html.
  for (int number = 0; number <= 9; ++number) {
    PlaceGroup(kScrapbookSet,
               language_folder + std::to_string(number) + "_Vale_Lane");
  }
  PlaceGroup(kThaiTemplate, game_folder);
  return true;
}

// Returns 12 paths (6, 5 and 1), each once and regardless of language, even though the scrapbook
// files are copied ten times.
std::vector<std::string> WebTemplateSources() {
  std::vector<std::string> sources;
  for (const Placement& file : kNavigationSet) sources.push_back(file.source);
  for (const Placement& file : kScrapbookSet) sources.push_back(file.source);
  for (const Placement& file : kThaiTemplate) sources.push_back(file.source);
  return sources;
}

}  // namespace updater
